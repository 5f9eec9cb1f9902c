/*
 * Draws effect instances by turning each design's shapes into quads and meshes on a DrawList.
 * Submit works out the age, builds an EffectFrame holding colours, opacity, transform and random
 * salt, and passes it to DrawEffectShapes, which picks a draw function per shape kind. Nothing is
 * simulated from frame to frame: each position and flicker is computed afresh from the age and
 * hashed seeds. Beams are made of a parent renderer and child pieces; a piece reads its parent's
 * fade and clash state and draws itself through DrawPiece. SetDesign has to supply a design before
 * anything shows, and NoteClash must keep being called for a clash to stay visible.
 */
#include "effects/EffectRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "effects/EffectComponents.h"
#include "effects/EffectHash.h"
#include "effects/EffectTextures.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/DrawList.h"

namespace kestrix {

using engine::Color;
using engine::Color32;
using engine::DrawList;
using engine::Matrix2D;
using engine::Vector2;
using engine::Vertex;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDeg = kPi / 180.0f;
// The middle of the white texture, so that untextured meshes show just their vertex colours.
const Vector2 kWhiteUv{0.5f, 0.5f};

using fxhash::Hash;

// Maps four inputs to a repeatable number from 0 up to but not including 1. The hashes are nested
// with a different constant per input, so swapping two inputs gives another number. Keeping the
// top 24 bits and dividing by 2^24 fits a float exactly, so nothing rounds up to 1. Most callers
// pass a small fixed number as one input to keep their draws apart; changing such a number changes
// the look of existing effects.
float Unit(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    uint32_t h = Hash(a ^ Hash((b + 0x9e3779b9u) ^ Hash((c + 0x85ebca6bu) ^ Hash(d + 0xc2b2ae35u))));
    return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}

Vector2 Dir(float degrees) { return {std::cos(degrees * kDeg), std::sin(degrees * kDeg)}; }

// Turns a colour round the hue circle, keeping its lightness and saturation (HSV).
Color TurnHue(Color c, float degrees) {
    // Works with the hue as a number from 0 to 6, one unit per 60 degrees. Pure red has h = 0;
    // turned by 60 degrees it gets h = 1, x = 1 and lands in case 1 with red and green both full,
    // which is yellow.
    const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    const float chroma = mx - mn;
    // A grey has no hue to turn, and the divisions below would divide by a chroma of zero.
    if (chroma <= 1e-4f) return c;
    float h = 0.0f;
    if (mx == c.r) {
        h = std::fmod((c.g - c.b) / chroma + 6.0f, 6.0f);
    } else if (mx == c.g) {
        h = (c.b - c.r) / chroma + 2.0f;
    } else {
        h = (c.r - c.g) / chroma + 4.0f;
    }
    // Adding 6 before the wrap keeps the value from going negative for turns down to -360 degrees,
    // since fmod keeps the sign of its input.
    h = std::fmod(h + degrees / 60.0f + 6.0f, 6.0f);
    const float x = chroma * (1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f));
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(h)) {
        case 0: r = chroma, g = x; break;
        case 1: r = x, g = chroma; break;
        case 2: g = chroma, b = x; break;
        case 3: g = x, b = chroma; break;
        case 4: r = x, b = chroma; break;
        default: r = chroma, b = x; break;
    }
    // Adding the smallest channel back restores the lightness and saturation that were set aside
    // with it.
    return {r + mn, g + mn, b + mn, c.a};
}

Color Pick(const EffectFrame& f, EffectColorKey key) { return key == EffectColorKey::Core ? f.core : f.rim; }

// Multiplies into the colour's own alpha rather than replacing it. With alpha 0 the red, green and
// blue remain, so an edge fades out without shifting towards black.
Color32 Shade(Color c, float alpha) {
    c.a *= alpha;
    return engine::ToColor32(c);
}

// Rings and dust on the ground are seen edge-on: a template much wider than
// tall squashes its rings to its own proportions.
float RingSquash(const EffectDesign& d) {
    // A 10 by 3 template squashes its rings to 0.3 of their height, while a 10 by 8 one keeps them
    // round. The floor of 0.1 keeps a very flat template from collapsing its rings into a line.
    if (d.size.x > 0.0f && d.size.y < 0.6f * d.size.x) return std::max(0.1f, d.size.y / d.size.x);
    return 1.0f;
}

uint32_t ShapeSeed(const EffectFrame& f, size_t index) {
    // Mixing in the index gives two identical shapes of one effect different patterns, while the
    // salt sets one instance apart from another.
    return Hash(f.salt ^ Hash(static_cast<uint32_t>(index) * 0x27d4eb2du));
}

void DrawGlow(const EffectFrame& f, const EffectShape& s, uint32_t seed, EffectTextures& tex, DrawList& list) {
    float a = s.alpha * f.alpha;
    // An aura's glow swings between 0.7 and 1 times its opacity, 2.3 times a second. The hashed
    // phase keeps several glows from pulsing in step.
    if (f.design->aura) a *= 0.85f + 0.15f * std::sin(f.age * 2.0f * kPi * 2.3f + Unit(seed, 1, 0, 0) * 6.283f);
    if (a <= 0.0f) return;
    Vector2 half{s.radius * s.stretch.x, s.radius * s.stretch.y};
    const Vector2 c = s.offset;
    // Corners run from top left clockwise, with y pointing up. A radius of 2 with stretch (2, 1)
    // gives a quad 8 wide and 4 tall before the transform.
    std::array<Vector2, 4> q{f.toWorld.TransformPoint({c.x - half.x, c.y + half.y}),
                             f.toWorld.TransformPoint({c.x + half.x, c.y + half.y}),
                             f.toWorld.TransformPoint({c.x + half.x, c.y - half.y}),
                             f.toWorld.TransformPoint({c.x - half.x, c.y - half.y})};
    Color col = Pick(f, s.color);
    col.a *= a;
    list.AddQuad(tex.Glow(s.falloff), q, {}, col, f.blend, f.key);
}

// Draws a ring as a strip of three-vertex columns, coloured along the middle and clear at both
// edges, which gives it a soft outline. Its radius moves in one of three ways, chosen by whether
// the design has a lifetime and by how far the ring has to grow.
void DrawRing(const EffectFrame& f, const EffectShape& s, uint32_t seed, DrawList& list) {
    const EffectDesign& d = *f.design;
    float a = s.alpha * f.alpha;
    float radius = s.radius;
    float thickness = s.thickness;
    // growTo is the final radius, not an amount to add, so the span is negative for a ring that
    // shrinks.
    const float span = s.growTo - s.radius;
    // A ring with a lifetime grows once. From radius 1 to growTo 3, halfway through the lifetime,
    // e is 0.75 and the radius 2.5, with the thickness down to 0.75 of its start.
    if (d.lifetime > 0.0f) {
        float p = d.ProgressAt(f.age);
        float e = 1.0f - (1.0f - p) * (1.0f - p);
        radius += span * e;
        thickness *= 1.0f - 0.5f * p;
    } else if (std::fabs(span) < 0.25f * std::max(s.radius, 1.0f)) {
        // A small change breathes.
        float w = 0.5f - 0.5f * std::cos(2.0f * kPi * f.age / EffectDesign::kOpenEndedRingPeriod);
        // w goes from 0 to 1 and back within each period, so the ring returns to its own radius
        // without a jump.
        radius += span * w;
    } else {
        // A big one pulses outwards again and again, fading as it goes.
        float p = std::fmod(f.age, EffectDesign::kOpenEndedRingPeriod) / EffectDesign::kOpenEndedRingPeriod;
        radius += span * (1.0f - (1.0f - p) * (1.0f - p));
        // Reaching zero opacity at the end of each period hides the jump back to the starting
        // radius.
        a *= 1.0f - p;
    }
    if (a <= 0.0f || radius <= 0.0f) return;
    const float squash = RingSquash(d);
    const bool full = s.arc >= 359.9f;
    // Few segments read as a cracked or plated ring: each one drawn apart.
    const bool broken = s.segments <= 16;
    // A count of 17 to 31 is raised to 32, because a ring meant to look whole would show its
    // corners.
    const int segments = broken ? s.segments : std::max(s.segments, 32);
    const float arc = full ? 360.0f : s.arc;
    // A full ring starts at a random angle, so the gaps of broken rings differ between instances.
    // A partial arc is centred on the +x axis: 90 degrees runs from -45 to 45.
    const float start = full ? Unit(seed, 2, 0, 0) * 360.0f : -arc * 0.5f;
    const float step = arc / static_cast<float>(segments);
    // Stopping at 0 makes a ring that is thicker than its radius fill in to the centre instead of
    // folding through it.
    const float inner = std::max(0.0f, radius - thickness * 0.5f), outer = radius + thickness * 0.5f;
    const Color col = Pick(f, s.color);
    const Color32 mid = Shade(col, a), edge = Shade(col, 0.0f);
    auto put = [&](Vertex* v, float degrees) {
        Vector2 u = Dir(degrees);
        v[0] = {f.toWorld.TransformPoint({u.x * inner, u.y * inner * squash}), edge, kWhiteUv};
        v[1] = {f.toWorld.TransformPoint({u.x * radius, u.y * radius * squash}), mid, kWhiteUv};
        v[2] = {f.toWorld.TransformPoint({u.x * outer, u.y * outer * squash}), edge, kWhiteUv};
    };
    auto band = [](uint16_t* i, uint16_t a0, uint16_t b0) {
        // Two quads between columns a0 (3 vertices) and b0.
        const uint16_t q[12] = {a0,
                                b0,
                                static_cast<uint16_t>(b0 + 1),
                                a0,
                                static_cast<uint16_t>(b0 + 1),
                                static_cast<uint16_t>(a0 + 1),
                                static_cast<uint16_t>(a0 + 1),
                                static_cast<uint16_t>(b0 + 1),
                                static_cast<uint16_t>(b0 + 2),
                                static_cast<uint16_t>(a0 + 1),
                                static_cast<uint16_t>(b0 + 2),
                                static_cast<uint16_t>(a0 + 2)};
        std::copy(q, q + 12, i);
    };
    // Each plate owns six vertices and covers 76% of its step, with 12% left free at either side.
    // Six segments of a full ring have 60-degree steps, so plates are 45.6 degrees long with 14.4
    // degrees between them.
    if (broken) {
        engine::MeshSpan m = list.BeginMesh(engine::kWhiteTexture, static_cast<uint32_t>(segments) * 6,
                                            static_cast<uint32_t>(segments) * 12, f.blend, f.key);
        // The mesh may be refused, so this test has to come before the first write to its
        // vertices.
        if (!m.valid()) return;
        for (int k = 0; k < segments; ++k) {
            float a0 = start + step * static_cast<float>(k) + step * 0.12f;
            float a1 = a0 + step * 0.76f;
            put(m.vertices + k * 6, a0);
            put(m.vertices + k * 6 + 3, a1);
            band(m.indices + k * 12, static_cast<uint16_t>(k * 6), static_cast<uint16_t>(k * 6 + 3));
        }
        return;
    }
    // One column more than segments: on a full ring the last column lies on the first, which
    // closes it without wrapping the indices. At the cap of 64 segments that is 195 vertices, well
    // within 16-bit indices.
    const int columns = segments + 1;
    engine::MeshSpan m = list.BeginMesh(engine::kWhiteTexture, static_cast<uint32_t>(columns) * 3,
                                        static_cast<uint32_t>(segments) * 12, f.blend, f.key);
    if (!m.valid()) return;
    for (int k = 0; k < columns; ++k) put(m.vertices + k * 3, start + step * static_cast<float>(k));
    for (int k = 0; k < segments; ++k)
        band(m.indices + k * 12, static_cast<uint16_t>(k * 3), static_cast<uint16_t>(k * 3 + 3));
}

// Draws a star as a fan round one bright centre vertex, with tips and valleys taking turns on the
// outline. Eight points need 1 + 16 vertices and 16 triangles, or 48 indices.
void DrawStar(const EffectFrame& f, const EffectShape& s, uint32_t seed, DrawList& list) {
    float a = s.alpha * f.alpha;
    if (a <= 0.0f) return;
    const int n = s.points;
    engine::MeshSpan m = list.BeginMesh(engine::kWhiteTexture, 1 + 2 * static_cast<uint32_t>(n),
                                        6 * static_cast<uint32_t>(n), f.blend, f.key);
    if (!m.valid()) return;
    const Color col = Pick(f, s.color);
    // Turns the whole star by up to rotationJitter degrees either way, the same for all of its
    // rays.
    const float base = (Unit(seed, 3, 0, 0) - 0.5f) * 2.0f * s.rotationJitter;
    const float step = 360.0f / static_cast<float>(n);
    m.vertices[0] = {f.toWorld.TransformPoint({0, 0}), Shade(col, a), kWhiteUv};
    for (int k = 0; k < n; ++k) {
        // A tip strays by at most 15% of a step, while the valleys sit half a step away, so a ray
        // cannot cross its neighbouring valley. With 8 points that is 6.75 degrees of a 45-degree
        // step.
        float wobble = (Unit(seed, 4, static_cast<uint32_t>(k), 0) - 0.5f) * step * 0.3f;
        float tipAngle = base + step * static_cast<float>(k) + wobble;
        float reach = s.outerRadius * (0.7f + 0.3f * Unit(seed, 5, static_cast<uint32_t>(k), 0));
        Vector2 tip = Dir(tipAngle) * reach;
        Vector2 valley = Dir(base + step * (static_cast<float>(k) + 0.5f)) * s.innerRadius;
        m.vertices[1 + 2 * k] = {f.toWorld.TransformPoint(tip), Shade(col, a * 0.2f), kWhiteUv};
        m.vertices[2 + 2 * k] = {f.toWorld.TransformPoint(valley), Shade(col, a * 0.12f), kWhiteUv};
    }
    const uint16_t ring = static_cast<uint16_t>(2 * n);
    for (int k = 0; k < 2 * n; ++k) {
        uint16_t* i = m.indices + k * 3;
        i[0] = 0;
        i[1] = static_cast<uint16_t>(1 + k);
        // The modulo joins the last valley to the first tip: for k = 2n - 1 the index comes back
        // to 1.
        i[2] = static_cast<uint16_t>(1 + (k + 1) % ring);
    }
}

// Draws thin rays in one of two layouts. A spread of nearly a full circle scatters them round the
// origin with hashed angles; a smaller spread lays them out as an even fan with no randomness.
void DrawStreaks(const EffectFrame& f, const EffectShape& s, uint32_t seed, DrawList& list) {
    const EffectDesign& d = *f.design;
    float a = s.alpha * f.alpha;
    if (a <= 0.0f) return;
    const int n = s.count;
    const bool around = s.spread >= 359.0f;
    // Open-ended crackle re-rolls its streaks a few times a second.
    const uint32_t slot = d.lifetime > 0.0f ? 0u : static_cast<uint32_t>(std::max(0.0f, f.age) / 0.12f);
    const float p = d.ProgressAt(f.age);
    engine::MeshSpan m = list.BeginMesh(engine::kWhiteTexture, 6 * static_cast<uint32_t>(n),
                                        12 * static_cast<uint32_t>(n), f.blend, f.key);
    if (!m.valid()) return;
    const Color col = Pick(f, s.color);
    for (int k = 0; k < n; ++k) {
        const uint32_t kk = static_cast<uint32_t>(k);
        float angle;
        float from = 0.0f;
        float alpha = a;
        if (around) {
            float step = 360.0f / static_cast<float>(n);
            // Each streak keeps within 30% of a step of its even place, so streaks do not bunch
            // up: 12 of them stand 30 degrees apart and stray by up to 9. The slot is part of the
            // hash, so open-ended effects get new angles whenever it advances.
            angle = s.angle + step * static_cast<float>(k) + (Unit(seed, 6, kk, slot) - 0.5f) * step * 0.6f;
            if (d.lifetime > 0.0f) {
                // The starting point moves from 0.3 to 1.1 streak lengths out over the lifetime.
                from = s.length * (0.3f + 0.8f * p);  // flung outwards
            } else {
                from = s.length * Unit(seed, 7, kk, slot);
                alpha *= 0.4f + 0.6f * Unit(seed, 8, kk, slot);
            }
        } else {
            // Three streaks with angle 90 and spread 60 point to 60, 90 and 120 degrees. A single
            // streak takes the angle itself, as n - 1 would be a zero divisor.
            angle = n > 1 ? s.angle + s.spread * (static_cast<float>(k) / static_cast<float>(n - 1) - 0.5f) : s.angle;
        }
        Vector2 dir = Dir(angle);
        Vector2 side{-dir.y, dir.x};
        Vector2 p0 = s.offset + dir * from;
        Vector2 p1 = p0 + dir * s.length;
        float w0 = s.width * 0.5f, w1 = s.width * 0.5f * (1.0f - s.taper);
        Color32 c0 = Shade(col, alpha), clear = Shade(col, 0.0f);
        Vertex* v = m.vertices + k * 6;
        // Of the six vertices only the middle one at the root is coloured. The streak therefore
        // fades towards its sides and along its length without needing a texture.
        v[0] = {f.toWorld.TransformPoint(p0 + side * w0), clear, kWhiteUv};
        v[1] = {f.toWorld.TransformPoint(p0), c0, kWhiteUv};
        v[2] = {f.toWorld.TransformPoint(p0 - side * w0), clear, kWhiteUv};
        v[3] = {f.toWorld.TransformPoint(p1 + side * w1), clear, kWhiteUv};
        v[4] = {f.toWorld.TransformPoint(p1), clear, kWhiteUv};
        v[5] = {f.toWorld.TransformPoint(p1 - side * w1), clear, kWhiteUv};
        // The two quads of a streak share the spine from vertex 1 to vertex 4, so the sides blend
        // evenly from it.
        const uint16_t b = static_cast<uint16_t>(k * 6);
        const uint16_t idx[12] = {b,
                                  static_cast<uint16_t>(b + 3),
                                  static_cast<uint16_t>(b + 4),
                                  b,
                                  static_cast<uint16_t>(b + 4),
                                  static_cast<uint16_t>(b + 1),
                                  static_cast<uint16_t>(b + 1),
                                  static_cast<uint16_t>(b + 4),
                                  static_cast<uint16_t>(b + 5),
                                  static_cast<uint16_t>(b + 1),
                                  static_cast<uint16_t>(b + 5),
                                  static_cast<uint16_t>(b + 2)};
        std::copy(idx, idx + 12, m.indices + k * 12);
    }
}

// Builds a sheet of fire from rows of overlapping textured quads, layer by layer from the
// outermost in. Every motion is a sine of the age with hashed rates and phases, so no state is
// kept between frames.
void DrawFlames(const EffectFrame& f, const EffectShape& s, uint32_t seed, EffectTextures& tex, DrawList& list) {
    float a = s.alpha * f.alpha;
    if (a <= 0.0f) return;
    const engine::TextureHandle tongue = tex.Tongue();
    // The floor keeps the fire moving even when the design sets no flicker rate.
    const float hz = std::max(s.flickerHz, 0.1f);
    const float t = f.age;
    // The offset marks the middle of the sheet, so the flames stand half a height below it.
    const float baseY = s.offset.y - s.height * 0.5f;
    for (int l = 0; l < s.layers; ++l) {
        // Outer layers wide and ki-coloured, inner ones shorter and whiter.
        const float depth = s.layers > 1 ? static_cast<float>(l) / static_cast<float>(s.layers - 1) : 0.0f;
        const float ls = 1.0f - 0.3f * depth;
        const Color col = engine::Lerp(Pick(f, s.color), f.core, 0.45f * depth);
        const float layerAlpha = a * (0.6f + 0.25f * depth);
        const float width = s.width * ls;
        // Wide, overlapping tongues make one sheet of fire rather than spikes.
        const float tw = width / static_cast<float>(s.tongues) * 2.8f;
        for (int j = 0; j < s.tongues; ++j) {
            // Spacing layers 64 apart gives every tongue its own hash inputs.
            const uint32_t key = static_cast<uint32_t>(l * 64 + j);
            // Tongues are spread evenly, pulled in at the ends because each is so wide. With width
            // 10 and 5 tongues, tw is 5.6 and the centres run from -3.6 to 3.6. A lone tongue
            // stands in the middle, which also avoids dividing by zero.
            float x = s.tongues > 1
                          ? (static_cast<float>(j) / static_cast<float>(s.tongues - 1) - 0.5f) * (width - tw * 0.5f)
                          : 0.0f;
            float edge = std::min(1.0f, std::fabs(x) / (width * 0.5f));
            // 1 at the middle of the sheet, falling smoothly to 0 at its edge, so the flames are
            // tallest in the centre.
            float bell = 0.5f + 0.5f * std::cos(kPi * edge);
            float r1 = Unit(seed, 9, key, 0), r2 = Unit(seed, 10, key, 0), r3 = Unit(seed, 11, key, 0);
            // r1 varies the rate by up to 20% per tongue, so neighbours drift apart instead of
            // flickering in step.
            float n1 = std::sin(2.0f * kPi * hz * t * (0.8f + 0.4f * r1) + r2 * 6.283f);
            float n2 = std::sin(2.0f * kPi * hz * 1.7f * t + r3 * 6.283f);
            // The flicker factor stays between 0.68 and 1 and the bell factor between 0.72 and 1,
            // so a tongue never rises above its layer's height.
            float h = s.height * ls * (0.72f + 0.28f * bell) * (0.84f + 0.11f * n1 + 0.05f * n2);
            // Tips lick sideways; the outer tongues lean out.
            float sway = tw * (0.4f * std::sin(2.0f * kPi * hz * 0.45f * t + r1 * 6.283f) + 0.5f * x / (width * 0.5f));
            float y0 = baseY - h * 0.1f, y1 = baseY + h;
            // The offset is added only now because the bell and the lean measured x from the
            // middle of the sheet; adding it sooner would make a shifted sheet lopsided.
            x += s.offset.x;
            // Sway is applied to the two top corners alone, so the tongue bends while its foot
            // stays put.
            std::array<Vector2, 4> q{f.toWorld.TransformPoint({x - tw * 0.5f + sway, y1}),
                                     f.toWorld.TransformPoint({x + tw * 0.5f + sway, y1}),
                                     f.toWorld.TransformPoint({x + tw * 0.5f, y0}),
                                     f.toWorld.TransformPoint({x - tw * 0.5f, y0})};
            Color c = col;
            c.a *= layerAlpha * (0.75f + 0.25f * n2);
            list.AddQuad(tongue, q, {}, c, f.blend, f.key);
        }
    }
}

struct Particle {
    Vector2 position;
    float size = 0.0f;
    float alpha = 0.0f;
};

// Particle `i` of a shape at `age`: continuous emitters restart each slot
// every slot lifetime, a burst lives once. Pure function of its inputs.
bool SampleParticle(const EffectShape& s, uint32_t seed, int i, float age, Particle& out) {
    const uint32_t ii = static_cast<uint32_t>(i);
    // The cycle is left out of this hash so that a particle keeps one life length through all its
    // restarts; the floor(local / life) below depends on that. The small minimum prevents a
    // division by zero.
    const float life = std::max(s.life.At(Unit(seed, ii, 0xffffu, 0)), 1e-3f);
    float local = age;
    uint32_t cycle = 0;
    if (s.emit != ParticleEmit::Burst) {
        // Starts are staggered evenly over a life. With a life of 1 and 4 particles, particle 1
        // waits 0.25; at age 2.5 its local time is 2.25, which makes k = 2, cycle = 3 and leaves
        // 0.25 within the current life.
        float delay = life * static_cast<float>(i) / static_cast<float>(std::max(1, s.count));
        local = age - delay;
        if (local < 0.0f) return false;
        float k = std::floor(local / life);
        local -= k * life;
        // Bursts keep cycle 0 and repeating emitters count from 1. As the cycle feeds the draws
        // below, each restart gets a new place, direction and size.
        cycle = static_cast<uint32_t>(k) + 1u;
    } else if (age < 0.0f || age >= life) {
        return false;
    }
    const float p = local / life;
    const float size = s.size.At(Unit(seed, ii, cycle, 6));
    if (s.emit == ParticleEmit::Inward) {
        float angle = s.direction + (Unit(seed, ii, cycle, 4) - 0.5f) * s.spread;
        float reach = 0.6f + 0.4f * Unit(seed, ii, cycle, 2);
        // The distance goes from reach down to 0, slowly at first and then faster, as if pulled to
        // the centre. Speed and gravity play no part in this mode.
        float r = reach * (1.0f - std::pow(p, 1.4f));
        Vector2 d = Dir(angle);
        out.position = {d.x * r * s.area.x * 0.5f, d.y * r * s.area.y * 0.5f};
        out.size = size * (0.6f + 0.4f * (1.0f - p));
        // Fades in over the first 30% of the life and out over the last 15%, so a particle neither
        // pops up at the rim nor vanishes abruptly in the centre.
        out.alpha = s.alpha * std::min(1.0f, p / 0.3f) * std::min(1.0f, (1.0f - p) / 0.15f);
        return true;
    }
    Vector2 start{(Unit(seed, ii, cycle, 2) - 0.5f) * s.area.x, (Unit(seed, ii, cycle, 3) - 0.5f) * s.area.y};
    float angle = s.direction + (Unit(seed, ii, cycle, 4) - 0.5f) * s.spread;
    float speed = s.speed.At(Unit(seed, ii, cycle, 5));
    Vector2 v = Dir(angle) * speed;
    // The closed form of constant acceleration, which gives the same path at any frame rate.
    // Positive gravity pulls towards +y, so something that should fall needs a negative value.
    out.position = start + v * local + Vector2{0.0f, 0.5f * s.gravity * local * local};
    // A burst shows at full strength from its first moment; repeating emitters ease in over 15% of
    // the life to hide the restart.
    float fadeIn = s.emit == ParticleEmit::Burst ? 1.0f : std::min(1.0f, p / 0.15f);
    out.alpha = s.alpha * fadeIn * std::min(1.0f, (1.0f - p) / 0.5f);
    out.size = size;
    return true;
}

void DrawParticles(const EffectFrame& f, const EffectShape& s, uint32_t seed, EffectTextures& tex, DrawList& list) {
    const float a = f.alpha;
    if (a <= 0.0f) return;
    std::array<Particle, kMaxEffectParticles> live;
    int n = 0;
    // Mixes the authored seed with the instance's, so changing either one gives a different spray.
    const uint32_t pseed = Hash(s.seed * 0x9e3779b1u ^ seed);
    for (int i = 0; i < s.count && i < kMaxEffectParticles; ++i) {
        Particle p;
        // Live particles are packed together first, because the mesh below has to be requested
        // with an exact count.
        if (SampleParticle(s, pseed, i, f.age, p) && p.alpha * a > 0.0f) live[static_cast<size_t>(n++)] = p;
    }
    if (n == 0) return;
    // Sparks shrink as they cool; dust and smoke spread out.
    const bool glowing = f.blend == engine::BlendMode::Additive;
    engine::MeshSpan m =
        list.BeginMesh(tex.Dot(), 4 * static_cast<uint32_t>(n), 6 * static_cast<uint32_t>(n), f.blend, f.key);
    if (!m.valid()) return;
    const Color col = Pick(f, s.color);
    for (int k = 0; k < n; ++k) {
        const Particle& p = live[static_cast<size_t>(k)];
        float fade = p.alpha;  // 0..alpha
        // Dividing by the shape's alpha turns the fade into 0..1 whatever the authored opacity.
        // Over that fade a glowing particle goes from full size down to half, and any other grows
        // from 1 to 1.8 times its size.
        float grow = glowing ? 0.5f + 0.5f * (fade / std::max(s.alpha, 1e-3f))
                             : 1.0f + 0.8f * (1.0f - fade / std::max(s.alpha, 1e-3f));
        float h = p.size * 0.6f * grow;
        Color32 c = Shade(col, p.alpha * a);
        Vertex* v = m.vertices + k * 4;
        v[0] = {f.toWorld.TransformPoint(p.position + Vector2{-h, h}), c, {0, 0}};
        v[1] = {f.toWorld.TransformPoint(p.position + Vector2{h, h}), c, {1, 0}};
        v[2] = {f.toWorld.TransformPoint(p.position + Vector2{h, -h}), c, {1, 1}};
        v[3] = {f.toWorld.TransformPoint(p.position + Vector2{-h, -h}), c, {0, 1}};
        const uint16_t b = static_cast<uint16_t>(k * 4);
        uint16_t* i = m.indices + k * 6;
        i[0] = b;
        i[1] = static_cast<uint16_t>(b + 1);
        i[2] = static_cast<uint16_t>(b + 2);
        i[3] = b;
        i[4] = static_cast<uint16_t>(b + 2);
        i[5] = static_cast<uint16_t>(b + 3);
    }
}

}  // namespace

void DrawEffectShapes(const EffectFrame& frame, EffectTextures& textures, DrawList& list) {
    // Tested once for all shapes; the draw functions below use the design without checking it.
    if (frame.design == nullptr || frame.alpha <= 0.0f) return;
    const std::vector<EffectShape>& shapes = frame.design->shapes;
    for (size_t i = 0; i < shapes.size(); ++i) {
        const EffectShape& s = shapes[i];
        const uint32_t seed = ShapeSeed(frame, i);
        switch (s.kind) {
            case EffectShapeKind::RadialGlow: DrawGlow(frame, s, seed, textures, list); break;
            case EffectShapeKind::Ring: DrawRing(frame, s, seed, list); break;
            case EffectShapeKind::StarBurst: DrawStar(frame, s, seed, list); break;
            case EffectShapeKind::Streak: DrawStreaks(frame, s, seed, list); break;
            case EffectShapeKind::FlameSheet: DrawFlames(frame, s, seed, textures, list); break;
            case EffectShapeKind::Particles: DrawParticles(frame, s, seed, textures, list); break;
            case EffectShapeKind::BeamPiece: break;  // drawn by the piece's renderer
        }
    }
}

// ---- EffectRenderer ----

bool EffectRenderer::SetDesign(std::string_view path) {
    // A failed lookup passes null on, which clears the current design as well, so the renderer
    // then draws nothing.
    SetDesign(FindEffectDesign(path));
    return design_ != nullptr;
}

// Stores a plain pointer to the design and another into its shapes, so the design must outlive its
// use here. Everything derived from the old design is replaced before the early return, leaving no
// stale piece behind when null is set.
void EffectRenderer::SetDesign(const EffectDesign* design) {
    design_ = design;
    piece_ = design != nullptr ? design->FirstOf(EffectShapeKind::BeamPiece) : nullptr;
    clashDesign_ = design != nullptr && design->hasPieces ? FindEffectDesign("Effects/BeamClashSpark") : nullptr;
    // Makes the next Submit of a beam look for its head again.
    headSearched_ = false;
    if (design == nullptr) return;
    // Behind the body when the order is negative (auras), over everything else otherwise.
    if (design->sortingOrder < 0) {
        SetSortingLayer(engine::SortingLayer::Fighters);
    } else {
        SetSortingLayer(engine::SortingLayer::Effects);
    }
    SetSortingOrder(design->sortingOrder);
}

// Starts a new life each time the object is enabled: the age returns to 0, any earlier clash lies
// far in the past, and the new serial changes the salt so that a reused object shows a fresh
// pattern.
void EffectRenderer::OnEnable() {
    spawnTime_ = engine::Time::timeAsDouble();
    clashTime_ = -1e9;
    ++serial_;
}

// Subtracts as doubles and narrows afterwards, so small ages stay exact even when the clock has
// run for a long time.
float EffectRenderer::Age() const { return static_cast<float>(engine::Time::timeAsDouble() - spawnTime_); }

// Has to be called again and again while two beams press, as a clash counts as showing for only
// 0.15 seconds after the last call.
void EffectRenderer::NoteClash(float ownSpeed, float otherSpeed, Color otherColor, bool yieldsColor) {
    double now = engine::Time::timeAsDouble();
    // Only a gap of more than 0.2 seconds begins a new clash. A shorter one keeps clashStart_, so
    // the spark bursts carry on in their rhythm.
    if (now - clashTime_ > 0.2) clashStart_ = now;
    clashTime_ = now;
    const float own = std::max(ownSpeed, 0.0f), other = std::max(otherSpeed, 0.0f);
    const float larger = std::max(own, other);
    // The lead lies between -1 and 1, relative to the faster side: 6 against 4 gives 0.33, and the
    // other beam gets -0.33. Two resting beams give 0 rather than a division by zero.
    clashLead_ = larger > 0.0f ? (own - other) / larger : 0.0f;
    clashOther_ = otherColor;
    clashYields_ = yieldsColor;
}

bool EffectRenderer::clashShowing() const { return engine::Time::timeAsDouble() - clashTime_ < 0.15; }

float EffectRenderer::clashLead() const { return clashShowing() ? clashLead_ : 0.0f; }

float EffectRenderer::ClashThickness() const {
    // A few pushes ahead (a lead of a third) already draws the beam at its thickest.
    return 1.0f + kClashSwell * std::clamp(clashLead() * 3.0f, -1.0f, 1.0f);
}

Color EffectRenderer::ClashRim(Color rim) const {
    // Only the beam that yields changes colour. If both turned by the same amount, they would
    // still look alike.
    if (!clashShowing() || !clashYields_) return rim;
    // The distance between two colours is their largest difference in any one channel.
    const float apart = std::max(
        {std::fabs(rim.r - clashOther_.r), std::fabs(rim.g - clashOther_.g), std::fabs(rim.b - clashOther_.b)});
    return apart < kAlikeColors ? TurnHue(rim, kYieldHueTurn) : rim;
}

EffectRenderer* EffectRenderer::ParentRenderer() const {
    engine::Transform* parent = transform()->parent();
    return parent != nullptr ? parent->gameObject()->GetComponent<EffectRenderer>() : nullptr;
}

float EffectRenderer::CurrentAlpha() const {
    if (design_ == nullptr) return 0.0f;
    float a = design_->AlphaAt(Age());
    // A piece also takes on its beam's opacity, so the parts fade together with the whole. Other
    // children keep to their own fade.
    if (piece_ != nullptr) {
        if (const EffectRenderer* beam = ParentRenderer()) a *= beam->CurrentAlpha();
    }
    return a;
}

// Gathers everything the draw functions need for one moment. It uses design_ untested, so the
// caller must have ruled out null.
EffectFrame EffectRenderer::MakeFrame(float age) const {
    EffectFrame f;
    f.design = design_;
    f.age = age;
    f.blend = design_->blend;
    f.key = MakeSortKey();
    f.core = design_->core;
    f.rim = design_->rim;
    const EffectLook* look = GetComponent<EffectLook>();
    if (look == nullptr) {
        // A piece without a look of its own uses its parent's, so one look on the beam colours all
        // of its parts.
        if (engine::Transform* parent = transform()->parent()) look = parent->gameObject()->GetComponent<EffectLook>();
    }
    float tintAlpha = 1.0f;
    bool flip = false;
    if (look != nullptr) {
        // Takes over only the hue and keeps the rim's authored alpha; the look's alpha goes into
        // the opacity of the whole effect through tintAlpha, whether or not the design is tinted.
        if (design_->tintKiColor) f.rim = {look->color.r, look->color.g, look->color.b, f.rim.a};
        tintAlpha = look->color.a;
        flip = look->flipX;
    }
    if (design_->tintKiColor) {
        // Clash state lives on the beam, so a beam asks itself and a piece asks its parent. Any
        // other effect gets null and is left alone.
        const EffectRenderer* beam = design_->hasPieces ? this : (piece_ != nullptr ? ParentRenderer() : nullptr);
        if (beam != nullptr && beam->clashShowing()) {
            // Pressed together, each core takes some of its sheath's colour so the two read apart.
            f.rim = beam->ClashRim(f.rim);
            // Comes after the rim has been settled, so the core leans towards the colour that is
            // really drawn. Both ends of the blend share the core's alpha, which therefore stays
            // as it was.
            f.core = engine::Lerp(f.core, {f.rim.r, f.rim.g, f.rim.b, f.core.a}, 0.3f);
        }
    }
    f.alpha = CurrentAlpha() * tintAlpha;
    float s = design_->ScaleAt(age);
    // A negative x scale mirrors the drawing for a flipped look without touching the object's own
    // transform.
    f.toWorld = transform()->localToWorldMatrix() * Matrix2D::TRS({0, 0}, 0.0f, {flip ? -s : s, s});
    // Depends on the instance and its enable count but not on the age, so a pattern holds still
    // from frame to frame.
    f.salt = Hash(GetInstanceID() * 0x9e3779b1u ^ Hash(serial_));
    return f;
}

// Draws one part of a beam as a sheath with a core on top, then the piece's remaining shapes. The
// outer layer goes in first so that the core ends up over it.
void EffectRenderer::DrawPiece(const EffectShape& piece, DrawList& list, EffectTextures& textures,
                               const EffectFrame& frame) {
    const EffectDesign& d = *design_;
    engine::Transform* t = transform();
    const engine::Vector3 ls = t->localScale();
    // The middle's x scale is its number of repeats; its y scale is the piece size.
    const float unit = std::fabs(ls.y) > 1e-4f ? std::fabs(ls.y) : 1.0f;
    float tallY = 1.0f;
    // In a clash the beam that pushes harder swells and the other thins.
    if (const EffectRenderer* beam = ParentRenderer(); beam != nullptr && beam->design() != nullptr)
        tallY = beam->design()->pieceScaleY * beam->ClashThickness();
    // A living beam shimmers in thickness.
    tallY *= 1.0f + 0.05f * std::sin(frame.age * 2.0f * kPi * 7.0f);
    // Built by hand because the object's own matrix would also stretch the picture by the middle's
    // repeat count. Here both axes use the piece size, and only the height gets the swelling and
    // shimmer.
    Matrix2D local = Matrix2D::TRS(t->localPosition().XY(), t->localEulerZ(), {unit, unit * tallY});
    engine::Transform* parent = t->parent();
    Matrix2D m = parent != nullptr ? parent->localToWorldMatrix() * local : local;
    const float w = d.size.x, h = d.size.y;
    const Color sheath = Pick(frame, piece.sheathColor), core = Pick(frame, piece.coreColor);
    Color cs = sheath, cc = core;
    cs.a *= frame.alpha;
    cc.a *= frame.alpha;
    const engine::TextureHandle outer = textures.BeamLayer(piece, false), inner = textures.BeamLayer(piece, true);
    // Reset on every draw so that a start, an end or an empty middle reports no tiles.
    middleTiles_ = 0.0f;
    switch (piece.piece) {
        case BeamPieceKind::Start:
            list.AddQuad(outer, m, {0, -h * 0.5f, w, h}, {}, cs, frame.blend, frame.key);
            list.AddQuad(inner, m, {0, -h * 0.5f, w, h}, {}, cc, frame.blend, frame.key);
            break;
        // The end piece reaches back from its origin and the start piece forward from its own, so
        // both origins lie at the outer tips of the beam.
        case BeamPieceKind::End:
            list.AddQuad(outer, m, {-w, -h * 0.5f, w, h}, {}, cs, frame.blend, frame.key);
            list.AddQuad(inner, m, {-w, -h * 0.5f, w, h}, {}, cc, frame.blend, frame.key);
            break;
        case BeamPieceKind::Middle: {
            const float tiles = ls.x;
            // Written this way round so that NaN is skipped along with zero and negative lengths.
            if (!(tiles > 0.0f)) break;
            middleTiles_ = tiles;
            // The energy flows towards the head.
            const Vector2 flow{-frame.age * 4.0f, 0.0f};
            // The quad grows with the repeats instead of stretching the texture: with w = 2 and 3
            // tiles it is 6 long and shows the picture three times.
            list.AddTiled(outer, m, {0, -h * 0.5f, w * tiles, h}, {}, {tiles, 1.0f}, flow, cs, frame.blend, frame.key);
            list.AddTiled(inner, m, {0, -h * 0.5f, w * tiles, h}, {}, {tiles, 1.0f}, flow, cc, frame.blend, frame.key);
            break;
        }
    }
    // The piece's other shapes (glows, rays) sit at its origin: the hands or the head.
    EffectFrame rest = frame;
    // Replaces the frame's transform, so these shapes swell with the piece and the effect's own
    // scale curve and flip do not reach them.
    rest.toWorld = m;
    DrawEffectShapes(rest, textures, list);
}

void EffectRenderer::Submit(DrawList& list) {
    if (design_ == nullptr) return;
    const float age = Age();
    EffectFrame frame = MakeFrame(age);
    // An invisible effect stops here, before the texture service is looked up or a head is
    // searched for.
    if (frame.alpha <= 0.0f) return;
    EffectTextures& textures = engine::World::Current()->Service<EffectTextures>();
    if (piece_ != nullptr) {
        DrawPiece(*piece_, list, textures, frame);
        return;
    }
    if (design_->hasPieces) {
        // A beam's own shapes and its clash sparks sit at its head.
        if (!headSearched_) {
            // Set before the result is known, so a beam without an "endPoint" child is searched
            // only once per design.
            headSearched_ = true;
            head_ = transform()->Find("endPoint");
        }
        // Without a head the frame keeps the transform from MakeFrame, and the shapes are drawn at
        // the beam's origin.
        if (engine::Transform* head = head_.Get()) {
            const Vector2 at = head->localPosition().XY();
            frame.toWorld = transform()->localToWorldMatrix() * Matrix2D::TRS(at, 0.0f, {1, 1});
        }
    }
    DrawEffectShapes(frame, textures, list);
    if (clashDesign_ != nullptr && clashShowing()) {
        // A fresh burst every 0.1 s while the beams press: three overlap at any moment.
        constexpr double kEvery = 0.1;
        const double now = engine::Time::timeAsDouble();
        const double since = now - clashStart_;
        // At 0.25 seconds into the clash the wave is 2, and the bursts born at 0.2, 0.1 and 0 have
        // ages 0.05, 0.15 and 0.25. At 0.05 seconds only the first exists, and the break skips
        // births before the clash.
        const double wave = std::floor(since / kEvery);
        for (int k = 0; k < 3; ++k) {
            const double born = (wave - k) * kEvery;
            if (born < 0.0) break;
            EffectFrame spark = frame;
            spark.design = clashDesign_;
            spark.age = static_cast<float>(since - born);
            // Sparks follow their own fade and are not dimmed by a beam that is itself fading.
            spark.alpha = clashDesign_->AlphaAt(spark.age) * (frame.alpha > 0.0f ? 1.0f : 0.0f);
            spark.blend = clashDesign_->blend;
            // Salted by the wave number rather than by k, so a burst keeps its pattern while it
            // moves from the newest place to the oldest.
            spark.salt = Hash(frame.salt ^ static_cast<uint32_t>(wave - k));
            float s = clashDesign_->ScaleAt(spark.age);
            // Scaled about the head, since the frame's transform was moved there above.
            spark.toWorld = frame.toWorld * Matrix2D::TRS({0, 0}, 0.0f, {s, s});
            if (clashDesign_->tintKiColor) spark.rim = frame.rim;
            DrawEffectShapes(spark, textures, list);
        }
    }
}

}  // namespace kestrix
