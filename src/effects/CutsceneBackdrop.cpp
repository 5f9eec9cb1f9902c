/*
 * Draws the close-up in world space around the main camera: a dark gradient with a vignette, then
 * speed lines and a glow aimed at the fighter. Both renderers read opacity from the camera rig at
 * each Submit and multiply their colours by it, so they keep no fade state of their own. The lines
 * take their variety from a hash of time slot and line number, which leaves the game's random
 * source untouched.
 */
#include "effects/CutsceneBackdrop.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "effects/CameraFxHandle.h"
#include "effects/EffectHash.h"
#include "effects/EffectTextures.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"

namespace kestrix {

using engine::Color;
using engine::Vector2;
using engine::Vertex;

namespace {

constexpr float kPi = 3.14159265358979f;

using fxhash::Hash;

// The shift leaves 24 bits, which a float holds exactly, so the result is at least 0 and stays
// below 1. The second argument picks independent values for the same id.
float Unit(uint32_t a, uint32_t b) {
    return static_cast<float>(Hash(a * 0x9e3779b1u ^ Hash(b)) >> 8) * (1.0f / 16777216.0f);
}

// The visible world rectangle, grown so a shaken (rolled) view stays covered.
bool ViewRect(Vector2& centre, Vector2& half) {
    // Without a main camera the outputs stay unwritten, so callers must stop on false.
    const engine::Camera* cam = engine::Camera::main();
    if (cam == nullptr) return false;
    centre = cam->transform()->position().XY();
    half = Vector2{cam->halfWidth(), cam->orthographicSize()} * 1.12f;
    return true;
}

}  // namespace

CutsceneBackdrop::CutsceneBackdrop() {
    SetSortingLayer(engine::SortingLayer::Default);
    SetSortingOrder(0);
}

void CutsceneBackdrop::Submit(engine::DrawList& list) {
    const CameraFxHandle* handle = rig.Get();
    // A lost rig counts as opacity zero, so nothing is drawn.
    const float a = handle != nullptr ? engine::Mathf::Clamp01(handle->cutsceneBgAlpha) : 0.0f;
    if (a <= 0.0f) return;
    Vector2 c, h;
    if (!ViewRect(c, h)) return;
    const engine::SortKey key = MakeSortKey();
    // Night-blue at the top to black at the bottom, mostly hiding the arena.
    engine::MeshSpan m = list.BeginMesh(engine::kWhiteTexture, 4, 6, engine::BlendMode::Normal, key);
    if (m.valid()) {
        const engine::Color32 top = engine::ToColor32({0.05f, 0.04f, 0.10f, 0.86f * a});
        const engine::Color32 bottom = engine::ToColor32({0.0f, 0.0f, 0.02f, 0.93f * a});
        // Every corner samples the middle of the white texture, leaving the vertex colours alone
        // to make the gradient.
        m.vertices[0] = {{c.x - h.x, c.y + h.y}, top, {0.5f, 0.5f}};
        m.vertices[1] = {{c.x + h.x, c.y + h.y}, top, {0.5f, 0.5f}};
        m.vertices[2] = {{c.x + h.x, c.y - h.y}, bottom, {0.5f, 0.5f}};
        m.vertices[3] = {{c.x - h.x, c.y - h.y}, bottom, {0.5f, 0.5f}};
        const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
        std::copy(idx, idx + 6, m.indices);
    }
    // Darker corners pull the eye to the middle.
    EffectTextures& tex = engine::World::Current()->Service<EffectTextures>();
    // The vignette uses the true view size, not the enlarged one, so its dark corners land on the
    // screen's corners. ViewRect has already shown that the main camera exists.
    const Vector2 v = Vector2{engine::Camera::main()->halfWidth(), engine::Camera::main()->orthographicSize()};
    std::array<Vector2, 4> q{Vector2{c.x - v.x, c.y + v.y}, Vector2{c.x + v.x, c.y + v.y},
                             Vector2{c.x + v.x, c.y - v.y}, Vector2{c.x - v.x, c.y - v.y}};
    list.AddQuad(tex.Vignette(), q, {}, Color{0, 0, 0, a}, engine::BlendMode::Normal, key);
}

CutsceneDecoration::CutsceneDecoration() {
    // Over the backdrop, under the fighters.
    SetSortingLayer(engine::SortingLayer::Default);
    SetSortingOrder(1);
}

void CutsceneDecoration::OnEnable() { shownAt_ = engine::Time::timeAsDouble(); }

void CutsceneDecoration::Submit(engine::DrawList& list) {
    const CameraFxHandle* handle = rig.Get();
    if (handle == nullptr) return;
    const float a = engine::Mathf::Clamp01(handle->cutsceneBgAlpha);
    if (a <= 0.0f) return;
    const engine::Transform* target = handle->cutsceneTarget.Get();
    Vector2 c, h;
    if (!ViewRect(c, h)) return;
    const Vector2 at = target != nullptr ? target->position().XY() + Vector2{0.0f, 10.0f} : c;
    // The subtraction is done in double before narrowing, so the animation stays smooth however
    // long the game has run.
    const float t = static_cast<float>(engine::Time::timeAsDouble() - shownAt_);
    Color ki = handle->cutsceneColor;
    const engine::SortKey key = MakeSortKey();

    // Speed lines: re-rolled a dozen times a second, rushing in towards the fighter.
    constexpr int kLines = 28;
    // The whole part picks the set of lines and the fraction is its progress: t = 0.30 gives 3.6,
    // so slot 3 at phase 0.6. Negative time is clamped because converting it to unsigned would be
    // undefined.
    const uint32_t slot = static_cast<uint32_t>(std::max(0.0f, t) * 12.0f);
    const float phase = std::fmod(std::max(0.0f, t) * 12.0f, 1.0f);
    const float reach = std::sqrt(h.x * h.x + h.y * h.y);
    engine::MeshSpan m =
        list.BeginMesh(engine::kWhiteTexture, kLines * 3, kLines * 3, engine::BlendMode::Additive, key);
    if (m.valid()) {
        for (int k = 0; k < kLines; ++k) {
            // The line number stays below 131, so neighbouring slots never share an id.
            const uint32_t id = slot * 131u + static_cast<uint32_t>(k);
            // Each line stays within its own 1/28 of the circle, about 12.9 degrees, so the jitter
            // cannot bunch them all on one side.
            float angle = (static_cast<float>(k) + Unit(id, 1)) / kLines * 2.0f * kPi;
            // The outer end starts at 0.75 to 1.1 of the distance to the corner and loses a
            // quarter over the slot. The inner end is a fraction of it, so the whole line moves
            // inwards.
            float outer = reach * (0.75f + 0.35f * Unit(id, 2)) * (1.0f - 0.25f * phase);
            float inner = outer * (0.35f + 0.3f * Unit(id, 3));
            float width = 1.2f + 2.8f * Unit(id, 4);
            Vector2 d{std::cos(angle), std::sin(angle)};
            Vector2 side{-d.y, d.x};
            Color line = engine::Lerp(ki, Color::White(), 0.35f * Unit(id, 5));
            line.a = a * (0.25f + 0.35f * Unit(id, 6));
            Color clear = line;
            clear.a = 0.0f;
            Vertex* v = m.vertices + k * 3;
            // Each line is one triangle, wide and coloured at the outer end, fading to a clear
            // point near the fighter.
            v[0] = {at + d * outer + side * width, engine::ToColor32(line), {0.5f, 0.5f}};
            v[1] = {at + d * outer - side * width, engine::ToColor32(line), {0.5f, 0.5f}};
            v[2] = {at + d * inner, engine::ToColor32(clear), {0.5f, 0.5f}};
            uint16_t* i = m.indices + k * 3;
            i[0] = static_cast<uint16_t>(k * 3);
            i[1] = static_cast<uint16_t>(k * 3 + 1);
            i[2] = static_cast<uint16_t>(k * 3 + 2);
        }
    }
    // A ring of the fighter's ki drawing in on it, every half second.
    EffectTextures& tex = engine::World::Current()->Service<EffectTextures>();
    const float p = std::fmod(std::max(0.0f, t), 0.5f) / 0.5f;
    // The radius shrinks from 82 to 12 as the glow brightens from nothing: at 0.25 s it is 47 at
    // half strength, so each restart begins unseen.
    const float r = 70.0f * (1.0f - p) + 12.0f;
    Color glow = ki;
    glow.a = a * 0.35f * p;
    list.AddSprite(tex.Glow(1.2f), at, {r * 2.0f, r * 2.0f}, 0.0f, {}, glow, engine::BlendMode::Additive, key);
}

}  // namespace kestrix
