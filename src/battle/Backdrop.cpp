/*
 * Turns a map's backdrop JSON into one coloured mesh per layer, then builds and moves the objects
 * that show them. ParseBackdrop reads the JSON into the Doc structs, whose KxCheckRecord functions
 * clamp numbers and drop bad colours and points before any geometry is made. Each layer's
 * gradient, shapes and particles are appended in that order, through a MeshBuilder, to the layer's
 * own vertex and index lists. BuildBackdrop makes one child object per layer, and its
 * BackdropParallax offsets the whole mesh every frame from the camera position and the elapsed
 * time, so particles move only with their layer.
 */
#include "battle/Backdrop.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/Records.h"

namespace kestrix {

using engine::Color;
using engine::Vector2;
using engine::Vertex;

namespace {

// Screen-fixed layers are built for the widest view the battle camera uses.
constexpr float kViewHeight = 2.0f * 175.0f;
constexpr float kViewWidth = kViewHeight * engine::Camera::aspect();

// Appends to vertex and index lists it holds by reference, so those lists must outlive it. Quad
// and Disc check Room themselves and add nothing when the mesh is full; code that calls Add
// directly has to check first, because a 16-bit index would wrap round and name an earlier vertex.
struct MeshBuilder {
    std::vector<Vertex>& v;
    std::vector<uint16_t>& i;
    bool Room(size_t more) const { return v.size() + more < 65535; }
    uint16_t Add(Vector2 p, Color c) {
        // Every vertex has the same texture coordinate, so any variation within a mesh comes from
        // the vertex colours alone.
        v.push_back({p, engine::ToColor32(c), {0.5f, 0.5f}});
        return static_cast<uint16_t>(v.size() - 1);
    }
    void Tri(uint16_t a, uint16_t b, uint16_t c) {
        i.push_back(a);
        i.push_back(b);
        i.push_back(c);
    }
    // The two upper corners take one colour and the two lower ones the other, so interpolation
    // across the triangles gives a vertical gradient. Equal colours give a flat rectangle.
    void Quad(Vector2 min, Vector2 max, Color top, Color bottom) {
        if (!Room(4)) return;
        uint16_t a = Add({min.x, max.y}, top), b = Add({max.x, max.y}, top);
        uint16_t c = Add({max.x, min.y}, bottom), d = Add({min.x, min.y}, bottom);
        Tri(a, b, c);
        Tri(a, c, d);
    }
    // A fan from the centre to the rim, using segments + 2 vertices: the rim's starting point is
    // added again at the end, which closes the circle without a special last triangle. With 12
    // segments that is 14 vertices and 12 triangles. An outer colour of zero alpha gives a soft
    // edge.
    void Disc(Vector2 center, float radius, Color inner, Color outer, int segments = 24) {
        if (!Room(static_cast<size_t>(segments) + 2)) return;
        uint16_t mid = Add(center, inner);
        uint16_t first = 0, prev = 0;
        for (int s = 0; s <= segments; ++s) {
            float a = static_cast<float>(s) / static_cast<float>(segments) * 6.2831853f;
            uint16_t cur = Add({center.x + std::cos(a) * radius, center.y + std::sin(a) * radius}, outer);
            if (s == 0) {
                first = cur;
            } else {
                Tri(mid, prev, cur);
            }
            prev = cur;
        }
        (void)first;
    }
};

Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, c.a * a}; }

// A small deterministic generator so a map looks the same in every run and world.
struct Lcg {
    uint32_t s;
    float Next() {
        // Unsigned overflow is intended here: the state is kept modulo 2^32.
        s = s * 1664525u + 1013904223u;
        // The upper 24 bits divided by 2^24 give a value from 0 up to but not including 1. A float
        // holds 24 bits exactly, so no result rounds up to 1.
        return static_cast<float>(s >> 8) / 16777216.0f;
    }
};

// Far beyond any authored map, small enough that the mesh stays finite.
constexpr float kMaxCoordinate = 100000.0f;
// Each particle is up to four discs of 14 vertices (copies for wrapping both ways); more could not fit one mesh.
constexpr int kMaxBackdropParticles = 65535 / 56;

bool Sane(float v) { return std::isfinite(v) && std::fabs(v) <= kMaxCoordinate; }

}  // namespace

// A point written as [x, y] or {"x": .., "y": ..}.
struct BackdropPoint {
    float x = 0.0f;
    float y = 0.0f;
    [[nodiscard]] Vector2 v() const { return {x, y}; }
};
enum class BackdropLayerKind : uint8_t { SkyGradient, Silhouettes, Particles, Ground };
enum class BackdropShapeType : uint8_t { Rect, Heightfield, Polygon, Disc };
enum class BackdropSpace : uint8_t { World, ScreenFraction };
enum class BackdropBlend : uint8_t { Normal, Additive };

KX_RECORD(BackdropPoint, x, y)
KX_RECORD_ENUM(BackdropLayerKind, {BackdropLayerKind::SkyGradient, "sky_gradient"},
               {BackdropLayerKind::Silhouettes, "silhouettes"}, {BackdropLayerKind::Particles, "particles"},
               {BackdropLayerKind::Ground, "ground"})
KX_RECORD_ENUM(BackdropShapeType, {BackdropShapeType::Rect, "rect"}, {BackdropShapeType::Heightfield, "heightfield"},
               {BackdropShapeType::Polygon, "polygon"}, {BackdropShapeType::Disc, "disc"})
KX_RECORD_ENUM(BackdropSpace, {BackdropSpace::World, "world"}, {BackdropSpace::ScreenFraction, "screen_fraction"})
KX_RECORD_ENUM(BackdropBlend, {BackdropBlend::Normal, "normal"}, {BackdropBlend::Additive, "additive"})

}  // namespace kestrix

KX_RECORD_ARRAY_FORM(kestrix::BackdropPoint)

namespace kestrix {

// A point that is not finite or is far out is refused (read as missing).
void KxCheckRecord(BackdropPoint& p, engine::RecordCheck& check) {
    check.Require(Sane(p.x), "x", "must be a finite number within +-100000");
    check.Require(Sane(p.y), "y", "must be a finite number within +-100000");
}

namespace {

// A colour named by hex; a bad one logs and is treated as missing.
void CheckColor(std::optional<std::string>& color, engine::RecordCheck& check) {
    Color parsed;
    // A missing colour is allowed and passes without a message.
    if (!color || Color::FromHex(color->c_str(), parsed)) return;
    check.Require(false, "color", "is not a colour");
    // Cleared so that ColorOr later takes its fallback, just as for a colour that was never given.
    color.reset();
}

Color ColorOr(const std::optional<std::string>& color, Color fallback) {
    Color c;
    return color && Color::FromHex(color->c_str(), c) ? c : fallback;
}

// A float out of bounds logs and is brought back inside them (a NaN to the lower).
void Bound(engine::RecordCheck& check, const char* field, float& v, float lo, float hi) {
    check.Clamp(field, v, lo, hi);
}

// A point that failed its check is dropped, so it counts as missing.
void DropBad(std::optional<BackdropPoint>& p) {
    if (p && !(Sane(p->x) && Sane(p->y))) p.reset();
}

struct BackdropStopDoc {
    std::optional<float> t;
    std::optional<std::string> color;
};

// One struct serves all shape types, and AddShape reads only the fields its type needs. The radius
// and glow are world units, or fractions of the view height for a disc in ScreenFraction space;
// the other types ignore the space field.
struct BackdropShapeDoc {
    std::optional<BackdropShapeType> type;
    std::optional<std::string> color;
    float alpha = 1.0f;
    std::optional<BackdropPoint> min;
    std::optional<BackdropPoint> max;
    std::optional<BackdropPoint> center;
    // Entries are optional one by one, so a single bad point drops out without losing the rest of
    // the outline.
    std::optional<std::vector<std::optional<BackdropPoint>>> points;
    float baseY = 0.0f;
    float radius = 0.1f;
    float glow = 0.0f;
    BackdropSpace space = BackdropSpace::World;
};

struct BackdropAreaDoc {
    BackdropPoint min{-500, -200};
    BackdropPoint max{500, 300};
};

// Diameters, not radii: AddParticles halves the drawn size before making the disc.
struct BackdropSizeDoc {
    float min = 2.0f;
    float max = 4.0f;
};

struct BackdropParticlesDoc {
    BackdropAreaDoc area;
    std::optional<std::string> color;
    float alpha = 1.0f;
    int count = 0;
    BackdropSizeDoc size;
    // Only the low 32 bits reach the generator, so seeds that differ by a multiple of 2^32 give
    // the same pattern.
    int64_t seed = 1;
    BackdropPoint velocity;
    bool wrap = false;
};

struct BackdropLayerDoc {
    std::string name = "layer";
    std::optional<BackdropLayerKind> kind;
    BackdropPoint cameraFollow;
    BackdropPoint drift;
    int sortingOrder = 0;
    BackdropBlend blend = BackdropBlend::Normal;
    std::optional<std::string> color;
    float alpha = 1.0f;
    std::vector<BackdropStopDoc> stops;
    std::vector<std::optional<BackdropShapeDoc>> shapes;
    std::optional<BackdropParticlesDoc> particles;
};

struct BackdropDoc {
    // A layer that is not an object is logged and left out.
    std::optional<std::vector<std::optional<BackdropLayerDoc>>> layers;
};

KX_RECORD(BackdropStopDoc, t, color)
KX_RECORD(BackdropShapeDoc, type, color, alpha, min, max, center, points, baseY, radius, glow, space)
KX_RECORD(BackdropAreaDoc, min, max)
KX_RECORD(BackdropSizeDoc, min, max)
KX_RECORD(BackdropParticlesDoc, area, color, alpha, count, size, seed, velocity, wrap)
KX_RECORD(BackdropLayerDoc, name, kind, cameraFollow, drift, sortingOrder, blend, color, alpha, stops, shapes,
          particles)
KX_RECORD(BackdropDoc, layers)

void KxCheckRecord(BackdropStopDoc& s, engine::RecordCheck& check) {
    if (s.t) Bound(check, "t", *s.t, 0.0f, 1.0f);
    CheckColor(s.color, check);
}

void KxCheckRecord(BackdropShapeDoc& s, engine::RecordCheck& check) {
    CheckColor(s.color, check);
    // Missing parts are named here; a bad one was named when it was read.
    if (s.type == BackdropShapeType::Rect) check.Require(s.min && s.max, "min", "and 'max' are needed by a rect");
    if (s.type == BackdropShapeType::Polygon || s.type == BackdropShapeType::Disc)
        check.Require(s.center.has_value(), "center", "is needed by a polygon or disc");
    Bound(check, "alpha", s.alpha, 0.0f, 1.0f);
    Bound(check, "baseY", s.baseY, -kMaxCoordinate, kMaxCoordinate);
    Bound(check, "radius", s.radius, 0.0f, kMaxCoordinate);
    Bound(check, "glow", s.glow, 0.0f, kMaxCoordinate);
    // Points are dropped only after the Require calls above. Dropped earlier, a bad point would be
    // reported a second time as missing.
    DropBad(s.min);
    DropBad(s.max);
    DropBad(s.center);
    if (s.points) {
        for (auto& p : *s.points) DropBad(p);
    }
}

void KxCheckRecord(BackdropSizeDoc& s, engine::RecordCheck& check) {
    Bound(check, "min", s.min, 0.0f, kMaxCoordinate);
    Bound(check, "max", s.max, 0.0f, kMaxCoordinate);
}

void KxCheckRecord(BackdropParticlesDoc& p, engine::RecordCheck& check) {
    CheckColor(p.color, check);
    Bound(check, "alpha", p.alpha, 0.0f, 1.0f);
    // The limit comes to 65535 / 56 = 1170 particles, or 65520 vertices when all four copies are
    // built.
    check.Clamp("count", p.count, 0, kMaxBackdropParticles);
    // A refused point keeps its place as the default, which a bad area must not become.
    if (!(Sane(p.area.min.x) && Sane(p.area.min.y))) p.area.min = BackdropAreaDoc{}.min;
    if (!(Sane(p.area.max.x) && Sane(p.area.max.y))) p.area.max = BackdropAreaDoc{}.max;
    if (!(Sane(p.velocity.x) && Sane(p.velocity.y))) p.velocity = {};
}

void KxCheckRecord(BackdropLayerDoc& l, engine::RecordCheck& check) {
    CheckColor(l.color, check);
    Bound(check, "alpha", l.alpha, 0.0f, 1.0f);
    if (!(Sane(l.cameraFollow.x) && Sane(l.cameraFollow.y))) l.cameraFollow = {};
    if (!(Sane(l.drift.x) && Sane(l.drift.y))) l.drift = {};
}

// Appends one shape, or nothing when a part it needs is missing. The layer's colour already
// includes the layer's alpha, but it is only the fallback: in a layer of alpha 0.5, an uncoloured
// shape of alpha 0.5 ends at 0.25, while one with its own opaque colour ends at 0.5.
void AddShape(MeshBuilder& mb, const BackdropShapeDoc& shape, Color layerColor) {
    if (!shape.type) return;  // an unknown type was logged when read
    Color color = WithAlpha(ColorOr(shape.color, layerColor), shape.alpha);
    switch (*shape.type) {
        case BackdropShapeType::Rect:
            if (shape.min && shape.max) mb.Quad(shape.min->v(), shape.max->v(), color, color);
            break;
        case BackdropShapeType::Heightfield: {
            if (!shape.points) return;
            Vector2 prev;
            bool havePrev = false;
            for (const auto& p : *shape.points) {
                // A dropped point leaves no gap: its two neighbours are joined directly.
                if (!p) continue;
                Vector2 cur = p->v();
                if (havePrev && mb.Room(4)) {
                    // Each pair of neighbouring points gets its own quad down to baseY, with no
                    // shared vertices, so n usable points cost 4 * (n - 1) vertices.
                    uint16_t a = mb.Add(prev, color), b = mb.Add(cur, color);
                    uint16_t c = mb.Add({cur.x, shape.baseY}, color), d = mb.Add({prev.x, shape.baseY}, color);
                    mb.Tri(a, b, c);
                    mb.Tri(a, c, d);
                }
                prev = cur;
                havePrev = true;
            }
            break;
        }
        case BackdropShapeType::Polygon: {
            // Room is checked once for the centre and every listed point. Skipped points only make
            // the real number smaller, so the bare Add calls below stay within it.
            if (!shape.center || !shape.points || shape.points->size() < 2 || !mb.Room(shape.points->size() + 1))
                return;
            // The polygon is a fan around its centre, so the outline comes out right only if each
            // edge can be seen from that centre.
            uint16_t mid = mb.Add(shape.center->v(), color);
            uint16_t first = 0, prev = 0;
            bool started = false;
            for (const auto& p : *shape.points) {
                if (!p) continue;
                uint16_t idx = mb.Add(p->v(), color);
                if (!started) {
                    first = idx;
                    started = true;
                } else {
                    mb.Tri(mid, prev, idx);
                }
                prev = idx;
            }
            // Joins the last point back to the first. Four points give three triangles in the loop
            // and this fourth one.
            if (started) mb.Tri(mid, prev, first);
            break;
        }
        case BackdropShapeType::Disc: {
            if (!shape.center) return;
            Vector2 c = shape.center->v();
            float radius = shape.radius;
            float glow = shape.glow;
            if (shape.space == BackdropSpace::ScreenFraction) {
                // Fractions run from the top left with y downwards, while the mesh is centred with
                // y upwards: (0.5, 0.5) becomes the origin and (0, 0) the upper left corner at y =
                // 175. A radius of 0.1 becomes 35.
                c = {(c.x - 0.5f) * kViewWidth, (0.5f - c.y) * kViewHeight};
                radius *= kViewHeight;
                glow *= kViewHeight;
            }
            // The glow goes in before the disc so that the disc's triangles follow it and draw
            // over it. It starts at 35% of the colour's alpha in the middle and fades to nothing
            // at radius + glow.
            if (glow > 0.0f) mb.Disc(c, radius + glow, WithAlpha(color, 0.35f), WithAlpha(color, 0.0f));
            mb.Disc(c, radius, color, color);
            break;
        }
    }
}

// Bakes all particles into the layer's mesh and hands their motion to the layer. Their fallback
// colour is white, so neither the layer's colour nor its alpha affects them.
void AddParticles(MeshBuilder& mb, const BackdropParticlesDoc& p, BackdropLayerDescription& layer) {
    Vector2 min = p.area.min.v(), max = p.area.max.v();
    Color color = WithAlpha(ColorOr(p.color, Color::White()), p.alpha);
    float sizeMin = p.size.min, sizeMax = p.size.max;
    Lcg rng{static_cast<uint32_t>(p.seed)};
    float width = max.x - min.x;
    float height = max.y - min.y;
    // Rising or falling particles wrap upwards too, or they would leave the view for good.
    const bool vertical = p.wrap && p.velocity.y != 0.0f;
    // Copies side by side (and one row below) so a drifting layer wraps without a gap.
    for (int row = 0; row < (vertical ? 2 : 1); ++row) {
        for (int copy = 0; copy < 2; ++copy) {
            // Each copy restarts from the same generator state, so all copies hold identical
            // particles. Sharing one running generator would make them differ, and particles would
            // jump whenever the layer wraps.
            Lcg r = rng;
            for (int n = 0; n < p.count; ++n) {
                // Copies lie to the left and below because LateUpdate keeps wrapped offsets at
                // zero or above. With a width of 1000, a particle at x = 100 has a twin at -900;
                // as the offset nears 1000 the twin reaches 100, just where the first stands once
                // the offset returns to 0. The braces also fix the order of the draws, x before y.
                Vector2 c{min.x + r.Next() * width - copy * width, min.y + r.Next() * height - row * height};
                float size = sizeMin + r.Next() * (sizeMax - sizeMin);
                mb.Disc(c, size * 0.5f, color, WithAlpha(color, 0.0f), 12);
            }
        }
    }
    // The velocity is added to the drift of the whole layer, so shapes in the same layer move and
    // wrap along with the particles.
    layer.drift = layer.drift + p.velocity.v();
    if (p.wrap) layer.wrapWidth = width;
    if (vertical) layer.wrapHeight = height;
}

}  // namespace

// Returns one description per readable layer, in the order listed, or an empty one with a warning
// when there is no layer list.
BackdropDescription ParseBackdrop(const nlohmann::json& backdrop, const std::string& context) {
    BackdropDescription out;
    BackdropDoc doc;
    (void)engine::ParseRecord(backdrop, doc, context + ".backdrop");
    if (!doc.layers) {
        engine::Log::Warning("%s: backdrop has no layers", context.c_str());
        return out;
    }
    for (const auto& entry : *doc.layers) {
        if (!entry) continue;
        const BackdropLayerDoc& l = *entry;
        BackdropLayerDescription layer;
        layer.name = l.name;
        layer.cameraFollow = l.cameraFollow.v();
        layer.drift = l.drift.v();
        layer.sortingOrder = l.sortingOrder;
        layer.blend = l.blend == BackdropBlend::Additive ? engine::BlendMode::Additive : engine::BlendMode::Normal;
        // Everything in the layer goes into this one mesh and shares its vertex limit; parts that
        // no longer fit are left out. Later parts draw over earlier ones.
        MeshBuilder mb{layer.vertices, layer.indices};
        Color layerColor = WithAlpha(ColorOr(l.color, Color::White()), l.alpha);
        // This is the only place where the kind matters: shapes and particles below are built for
        // a layer of any kind, or of none.
        if (l.kind == BackdropLayerKind::SkyGradient && l.stops.size() >= 2) {
            // Bands between the stops, top (t = 0) to bottom, over the whole view.
            for (size_t s = 0; s + 1 < l.stops.size(); ++s) {
                // Stops are used in the order listed, without sorting. Two stops without t make
                // one band over the full height; t from 0.25 to 0.5 covers y from 87.5 down to 0.
                float t0 = l.stops[s].t.value_or(0.0f), t1 = l.stops[s + 1].t.value_or(1.0f);
                Color c0 = ColorOr(l.stops[s].color, layerColor);
                Color c1 = ColorOr(l.stops[s + 1].color, layerColor);
                mb.Quad({-kViewWidth / 2, kViewHeight / 2 - t1 * kViewHeight},
                        {kViewWidth / 2, kViewHeight / 2 - t0 * kViewHeight}, c0, c1);
            }
        }
        for (const auto& shape : l.shapes) {
            if (shape) AddShape(mb, *shape, layerColor);
        }
        if (l.particles) AddParticles(mb, *l.particles, layer);
        out.layers.push_back(std::move(layer));
    }
    return out;
}

// Both the map root and the description must be non-null, as they are used unchecked.
void BuildBackdrop(engine::GameObject* mapRoot, const std::shared_ptr<const BackdropDescription>& description) {
    engine::GameObject* backdrop = engine::GameObject::Create("Backdrop");
    backdrop->transform()->SetParent(mapRoot->transform(), false);
    for (const auto& layer : description->layers) {
        engine::GameObject* go = engine::GameObject::Create(layer.name);
        go->transform()->SetParent(backdrop->transform(), false);
        auto* mesh = go->AddComponent<engine::MeshRenderer>();
        mesh->SetMesh(layer.vertices, layer.indices);
        mesh->SetSortingLayer(engine::SortingLayer::Background);
        mesh->SetSortingOrder(layer.sortingOrder);
        mesh->SetBlend(layer.blend);
        auto* parallax = go->AddComponent<BackdropParallax>();
        parallax->cameraFollow = layer.cameraFollow;
        parallax->drift = layer.drift;
        parallax->wrapWidth = layer.wrapWidth;
        parallax->wrapHeight = layer.wrapHeight;
    }
}

// Works out the position afresh from total time instead of adding a step per frame, so rounding
// errors do not build up and any other change to the local position is overwritten.
void BackdropParallax::LateUpdate() {
    engine::Vector3 cam{0, 0, 0};
    // Without a main camera the layer is placed as if the camera stood at the origin.
    if (engine::Camera* main = engine::Camera::main()) cam = main->transform()->position();
    float t = engine::Time::time();
    float dx = drift.x * t;
    if (wrapWidth > 0.0f) {
        dx = std::fmod(dx, wrapWidth);
        // fmod keeps the sign of its first argument, so a leftward drift needs this shift: -300
        // with a width of 200 gives -100, then 100. The result stays in the range that the copies
        // to the left can cover.
        if (dx < 0.0f) dx += wrapWidth;
    }
    float dy = drift.y * t;
    if (wrapHeight > 0.0f) {
        dy = std::fmod(dy, wrapHeight);
        if (dy < 0.0f) dy += wrapHeight;
    }
    // A follow factor of 1 moves the layer with the camera, so it seems fixed on screen; 0 leaves
    // it fixed in the map, and values between make it look farther away.
    transform()->SetLocalPosition({cam.x * cameraFollow.x + dx, cam.y * cameraFollow.y + dy, 0.0f});
}

}  // namespace kestrix
