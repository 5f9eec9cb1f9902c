/*
 * Turns a JSON effect document into an EffectDesign and answers how far an effect of a given age
 * has faded, grown and progressed. FindEffectDesign hands a path to the asset cache, whose loader
 * calls ParseEffectDesign. That reads the JSON into an EffectDoc, a looser mirror of the design
 * made of optionals, strings and raw JSON, and the KxCheckRecord overloads hold the rules its
 * values must meet. Only after the strict read succeeds are values copied over, with ToShape
 * picking the fields each shape kind needs. The copying code relies on those checks and does not
 * repeat them.
 */
#include "effects/EffectDesign.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/resources/AssetCache.h"
#include "engine/resources/MathRecords.h"
#include "engine/resources/Records.h"
#include "engine/resources/Resources.h"

namespace kestrix {

using nlohmann::json;

// Takes the smaller of the fade-in and fade-out ramps, so the two may overlap on a short effect.
// With fadeIn 0.2, fadeOut 0.5 and lifetime 2, age 0.1 gives 0.5, age 1 gives 1 and age 1.75 gives
// 0.5. Past the lifetime the fade-out ramp turns negative and the clamp makes it 0. Without a
// lifetime there is no end to count back from, so fadeOut is ignored.
float EffectDesign::AlphaAt(float age) const {
    float a = 1.0f;
    if (fadeIn > 0.0f) a = std::min(a, std::max(age, 0.0f) / fadeIn);
    if (lifetime > 0.0f && fadeOut > 0.0f) a = std::min(a, (lifetime - age) / fadeOut);
    return engine::Mathf::Clamp01(a);
}

float EffectDesign::ProgressAt(float age) const {
    // A lifetime of 0 falls back to the open-ended time, which also keeps the division below from
    // dividing by zero.
    float span = lifetime > 0.0f ? lifetime : kOpenEndedScaleTime;
    return engine::Mathf::Clamp01(age / span);
}

// Scales along an eased curve: halfway through, t goes from 0.5 to 0.75, so a scale from 1 to 2
// already stands at 1.75. The clamp in ProgressAt holds the result at scaleTo from then on.
float EffectDesign::ScaleAt(float age) const {
    float t = ProgressAt(age);
    // Eases out: sparks pop open fast and settle.
    t = 1.0f - (1.0f - t) * (1.0f - t);
    return scaleFrom + (scaleTo - scaleFrom) * t;
}

bool EffectDesign::HasKind(EffectShapeKind kind) const { return FirstOf(kind) != nullptr; }

// The pointer leads into the shapes vector, so it holds only as long as that vector is neither
// changed nor destroyed.
const EffectShape* EffectDesign::FirstOf(EffectShapeKind kind) const {
    for (const EffectShape& s : shapes) {
        if (s.kind == kind) return &s;
    }
    return nullptr;
}

namespace {

// The document form of a look: what content/Effects/<Name>.json holds, read
// strictly (any problem refuses the look) and then turned into an EffectDesign.

enum class EffectTint : uint8_t { KiColor, None };
enum class EffectBlend : uint8_t { Additive, Normal };

// Far beyond any authored look, small enough that sizes times scales stay finite.
constexpr float kMaxEffectMagnitude = 100000.0f;

struct EffectShapeDoc {
    // Optional so that a document without a kind can be told from one that names the first
    // enumerator; the check refuses the former.
    std::optional<EffectShapeKind> kind;
    EffectColorKey color = EffectColorKey::Rim;
    float alpha = 1.0f;
    engine::Vector2 offset{0, 0};
    float radius = 0.0f;
    float falloff = 2.0f;
    engine::Vector2 stretch{1, 1};
    float thickness = 1.0f;
    float growTo = 0.0f;
    int segments = 32;
    float arc = 360.0f;
    int points = 0;
    float innerRadius = 0.0f;
    float outerRadius = 0.0f;
    float rotationJitter = 0.0f;
    int count = 0;
    float length = 0.0f;
    float width = 0.0f;
    float angle = 0.0f;
    float spread = 0.0f;
    float taper = 1.0f;
    float height = 0.0f;
    int tongues = 0;
    float flickerHz = 0.0f;
    int layers = 1;
    ParticleEmit emit = ParticleEmit::Burst;
    EffectRange lifetime;
    EffectRange speed;
    EffectRange size;
    float direction = 0.0f;
    float gravity = 0.0f;
    engine::Vector2 area{0, 0};
    // Signed here, unsigned in EffectShape; the check's range of 0 to the largest int32 lets
    // ToShape cast it without changing the value.
    int32_t seed = 0;
    BeamPieceKind piece = BeamPieceKind::Middle;
    int pixelWidth = 0;
    int pixelHeight = 0;
    float coreFraction = 0.4f;
    std::string cap;
    EffectColorKey coreColor = EffectColorKey::Core;
    EffectColorKey sheathColor = EffectColorKey::Rim;
};

struct EffectFadeDoc {
    float in = 0.0f;
    float out = 0.0f;
};

struct EffectScaleDoc {
    float from = 1.0f;
    float to = 1.0f;
};

struct EffectColorsDoc {
    std::string core = "#ffffff";
    std::string rim = "#ffffff";
};

struct EffectSettingsDoc {
    float pieceScaleY = 1.0f;
    float fadeTime = 0.25f;
    float spawnInterval = 0.05f;
    float alpha = 0.55f;
    // Kept as raw JSON because ParseEffectDesign only asks whether it is an object.
    std::optional<nlohmann::json> pieces;
};

struct EffectDoc {
    std::string role;
    EffectTint tint = EffectTint::None;
    EffectBlend blend = EffectBlend::Additive;
    int sortingOrder = 0;
    float lifetime = 0.0f;
    EffectFadeDoc fade;
    EffectScaleDoc scale;
    engine::Vector2 size{10, 10};
    EffectColorsDoc colors;
    // Optional so that a missing list is told from an empty one: the check refuses a missing list,
    // while an empty one passes and gives a design that draws no shapes.
    std::optional<std::vector<EffectShapeDoc>> shapes;
    std::optional<nlohmann::json> pieces;
    EffectSettingsDoc settings;
};

}  // namespace

KX_RECORD_ENUM(EffectShapeKind, {EffectShapeKind::RadialGlow, "radial_glow"}, {EffectShapeKind::Particles, "particles"},
               {EffectShapeKind::Ring, "ring"}, {EffectShapeKind::StarBurst, "star_burst"},
               {EffectShapeKind::Streak, "streak"}, {EffectShapeKind::FlameSheet, "flame_sheet"},
               {EffectShapeKind::BeamPiece, "beam_piece"})
KX_RECORD_ENUM(EffectColorKey, {EffectColorKey::Core, "core"}, {EffectColorKey::Rim, "rim"})
KX_RECORD_ENUM(ParticleEmit, {ParticleEmit::Burst, "burst"}, {ParticleEmit::Continuous, "continuous"},
               {ParticleEmit::Inward, "inward"})
KX_RECORD_ENUM(BeamPieceKind, {BeamPieceKind::Start, "start"}, {BeamPieceKind::Middle, "middle"},
               {BeamPieceKind::End, "end"})
KX_RECORD_ENUM(EffectTint, {EffectTint::KiColor, "kiColor"}, {EffectTint::None, "none"})
KX_RECORD_ENUM(EffectBlend, {EffectBlend::Additive, "additive"}, {EffectBlend::Normal, "normal"})
KX_RECORD(EffectRange, min, max)

namespace {

KX_RECORD(EffectShapeDoc, kind, color, alpha, offset, radius, falloff, stretch, thickness, growTo, segments, arc,
          points, innerRadius, outerRadius, rotationJitter, count, length, width, angle, spread, taper, height, tongues,
          flickerHz, layers, emit, lifetime, speed, size, direction, gravity, area, seed, piece, pixelWidth,
          pixelHeight, coreFraction, cap, coreColor, sheathColor)
KX_RECORD(EffectFadeDoc, in, out)
KX_RECORD(EffectScaleDoc, from, to)
KX_RECORD(EffectColorsDoc, core, rim)
KX_RECORD(EffectSettingsDoc, pieceScaleY, fadeTime, spawnInterval, alpha, pieces)
KX_RECORD(EffectDoc, role, tint, blend, sortingOrder, lifetime, fade, scale, size, colors, shapes, pieces, settings)

bool Sane(float v) { return std::isfinite(v) && std::fabs(v) <= kMaxEffectMagnitude; }

// Every float of a record (and of its vectors) finite and of sane size.
template <class R>
void RequireSaneNumbers(const R& r, engine::RecordCheck& check) {
    // The branches are picked at compile time by field type, so a new float or Vector2 field
    // listed in a record is covered without further code. Integers, enums, strings and nested
    // records pass through untouched here; the nested ones have checks of their own.
    KxVisitRecord(r, [&](const char* name, const auto& field) {
        using F = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<F, float>) {
            check.Require(Sane(field), name, "must be a finite number within +-100000");
        } else if constexpr (std::is_same_v<F, engine::Vector2>) {
            check.Require(Sane(field.x) && Sane(field.y), name, "must hold finite numbers within +-100000");
        }
    });
}

// Written as "greater than" so that NaN, which fails every ordered comparison, is refused along
// with zero and negatives.
void Positive(engine::RecordCheck& check, float v, const char* field) {
    check.Require(v > 0.0f, field, "must be positive");
}

}  // namespace

void KxCheckRecord(EffectRange& r, engine::RecordCheck& check) {
    RequireSaneNumbers(r, check);
    // Equal ends are allowed and give a fixed value. A NaN end passes this test, but the number
    // check above has already reported it.
    check.Require(!(r.max < r.min), "max", "is below min");
}

namespace {

// Tests just the fields that the given kind uses, beyond the finite-number check that covers every
// float. These limits are what the draw functions lean on when they divide by counts or fill fixed
// arrays, so loosening one means looking at the matching draw function too.
void KxCheckRecord(EffectShapeDoc& s, engine::RecordCheck& check) {
    RequireSaneNumbers(s, check);
    check.Require(s.kind.has_value(), "kind", "is missing");
    // The switch below dereferences kind, so a shape without one has to stop here.
    if (!s.kind) return;
    switch (*s.kind) {
        case EffectShapeKind::RadialGlow:
            Positive(check, s.radius, "radius");
            Positive(check, s.falloff, "falloff");
            break;
        case EffectShapeKind::Ring:
            check.Clamp("segments", s.segments, 3, kMaxRingSegments);
            Positive(check, s.thickness, "thickness");
            check.Require(s.arc > 0.0f && s.arc <= 360.0f, "arc", "must be in (0, 360]");
            break;
        case EffectShapeKind::StarBurst:
            // The star divides the full circle by this number, so it must not be zero.
            check.Clamp("points", s.points, 2, kMaxStarPoints);
            Positive(check, s.outerRadius, "outerRadius");
            // An inner radius of 0 is fine: the valleys between the rays then meet at the centre.
            check.Require(s.innerRadius >= 0.0f && s.innerRadius <= s.outerRadius, "innerRadius",
                          "must be 0..outerRadius");
            break;
        case EffectShapeKind::Streak:
            check.Clamp("count", s.count, 1, kMaxStreaks);
            Positive(check, s.length, "length");
            Positive(check, s.width, "width");
            // The tip's half width is width / 2 * (1 - taper), so 0 keeps the streak even, 1
            // brings it to a point, and more than 1 would make its sides cross.
            check.Clamp("taper", s.taper, 0.0f, 1.0f);
            break;
        case EffectShapeKind::FlameSheet:
            // The flame drawing numbers its tongues as layer * 64 + tongue, which stays unique
            // only while a layer has at most 64 of them.
            check.Clamp("tongues", s.tongues, 1, kMaxFlameTongues);
            check.Clamp("layers", s.layers, 1, kMaxFlameLayers);
            Positive(check, s.width, "width");
            Positive(check, s.height, "height");
            break;
        case EffectShapeKind::Particles:
            // The upper bound is the size of the fixed array that DrawParticles collects live
            // particles in.
            check.Clamp("count", s.count, 1, kMaxEffectParticles);
            check.Clamp("seed", s.seed, 0, 0x7fffffff);
            // Testing min is enough, since the range's own check already demands that max is not
            // below it.
            check.Require(s.lifetime.min > 0.0f, "lifetime", "must be positive");
            check.Require(s.size.min > 0.0f, "size", "must be positive");
            break;
        case EffectShapeKind::BeamPiece:
            check.Clamp("pixelWidth", s.pixelWidth, 1, 4096);
            check.Clamp("pixelHeight", s.pixelHeight, 1, 4096);
            check.Require(s.coreFraction > 0.0f && s.coreFraction < 1.0f, "coreFraction", "must be in (0, 1)");
            return;  // drawn from its own colours, alpha unused
    }
    check.Clamp("alpha", s.alpha, 0.0f, 1.0f);
}

void KxCheckRecord(EffectFadeDoc& f, engine::RecordCheck& check) {
    RequireSaneNumbers(f, check);
    check.Require(f.in >= 0.0f, "in", "must not be negative");
    check.Require(f.out >= 0.0f, "out", "must not be negative");
}

void KxCheckRecord(EffectScaleDoc& s, engine::RecordCheck& check) { RequireSaneNumbers(s, check); }

void KxCheckRecord(EffectColorsDoc& c, engine::RecordCheck& check) {
    // Scratch space: only the success of the parse counts here. The text is kept and parsed again
    // when the design is filled in.
    engine::Color parsed;
    check.Require(engine::Color::FromHex(c.core.c_str(), parsed), "core", "is not a colour");
    check.Require(engine::Color::FromHex(c.rim.c_str(), parsed), "rim", "is not a colour");
}

void KxCheckRecord(EffectSettingsDoc& s, engine::RecordCheck& check) { RequireSaneNumbers(s, check); }

void KxCheckRecord(EffectDoc& d, engine::RecordCheck& check) {
    RequireSaneNumbers(d, check);
    check.Clamp("sortingOrder", d.sortingOrder, -100, 100);
    check.Require(d.lifetime >= 0.0f, "lifetime", "must not be negative");
    // Once this has passed, ParseEffectDesign may dereference shapes without testing it.
    check.Require(d.shapes.has_value(), "shapes", "is missing");
}

// Only the fields of the shape's kind are taken, the rest keep EffectShape's defaults.
EffectShape ToShape(const EffectShapeDoc& s) {
    EffectShape out;
    // Dereferenced without a test, so a shape may come here only after its record has passed
    // KxCheckRecord.
    out.kind = *s.kind;
    switch (out.kind) {
        case EffectShapeKind::RadialGlow:
            out.radius = s.radius;
            out.falloff = s.falloff;
            out.offset = s.offset;
            out.stretch = s.stretch;
            break;
        case EffectShapeKind::Ring:
            out.radius = s.radius;
            out.thickness = s.thickness;
            out.growTo = s.growTo;
            out.segments = s.segments;
            out.arc = s.arc;
            break;
        case EffectShapeKind::StarBurst:
            out.points = s.points;
            out.innerRadius = s.innerRadius;
            out.outerRadius = s.outerRadius;
            out.rotationJitter = s.rotationJitter;
            break;
        case EffectShapeKind::Streak:
            out.count = s.count;
            out.length = s.length;
            out.width = s.width;
            out.angle = s.angle;
            out.spread = s.spread;
            out.taper = s.taper;
            out.offset = s.offset;
            break;
        case EffectShapeKind::FlameSheet:
            out.width = s.width;
            out.height = s.height;
            out.tongues = s.tongues;
            out.flickerHz = s.flickerHz;
            out.layers = s.layers;
            out.offset = s.offset;
            break;
        case EffectShapeKind::Particles:
            out.count = s.count;
            out.emit = s.emit;
            // The document's "lifetime" becomes "life" on the shape, the life of one particle as
            // opposed to the lifetime of the whole effect.
            out.life = s.lifetime;
            out.speed = s.speed;
            out.size = s.size;
            out.direction = s.direction;
            out.spread = s.spread;
            out.gravity = s.gravity;
            out.area = s.area;
            out.seed = static_cast<uint32_t>(s.seed);
            break;
        case EffectShapeKind::BeamPiece:
            out.piece = s.piece;
            out.pixelWidth = s.pixelWidth;
            out.pixelHeight = s.pixelHeight;
            out.coreFraction = s.coreFraction;
            out.coreColor = s.coreColor;
            out.sheathColor = s.sheathColor;
            // Leaves before the shared colour and alpha below, because a beam piece takes its
            // colours from coreColor and sheathColor.
            return out;
    }
    out.color = s.color;
    out.alpha = s.alpha;
    return out;
}

}  // namespace

bool ParseEffectDesign(const json& j, std::string_view path, EffectDesign& out, std::string& error) {
    error.clear();
    // Starts from defaults so that nothing of an earlier look survives in a reused object. After a
    // refused read, out holds just these defaults and its path.
    out = EffectDesign{};
    out.path = std::string(path);
    EffectDoc doc;
    if (!engine::ParseRecordStrict(j, doc, path, &error)) {
        // Makes sure that a false return comes with some text, even if the reader gave none.
        if (error.empty()) error = out.path + ": not a look";
        return false;
    }
    out.role = doc.role;
    // An exact, case-sensitive match; this flag makes the glows of the design pulse in DrawGlow.
    out.aura = doc.role == "aura";
    out.tintKiColor = doc.tint == EffectTint::KiColor;
    out.blend = doc.blend == EffectBlend::Normal ? engine::BlendMode::Normal : engine::BlendMode::Additive;
    out.sortingOrder = doc.sortingOrder;
    out.lifetime = doc.lifetime;
    out.fadeIn = doc.fade.in;
    out.fadeOut = doc.fade.out;
    out.scaleFrom = doc.scale.from;
    out.scaleTo = doc.scale.to;
    out.size = doc.size;
    (void)engine::Color::FromHex(doc.colors.core.c_str(), out.core);
    (void)engine::Color::FromHex(doc.colors.rim.c_str(), out.rim);
    out.shapes.reserve(doc.shapes->size());
    // Document order is kept on purpose: shapes are submitted in this order, and a shape's index
    // also feeds the seed of its random pattern. Reordering shapes in a document therefore changes
    // both the layering and the patterns.
    for (const EffectShapeDoc& s : *doc.shapes) out.shapes.push_back(ToShape(s));
    // Pieces may be given at the top level or under settings, and either one marks the design as a
    // beam. Only their presence is recorded, and a value that is not an object, such as an array,
    // does not count.
    out.hasPieces =
        (doc.pieces && doc.pieces->is_object()) || (doc.settings.pieces && doc.settings.pieces->is_object());
    out.pieceScaleY = doc.settings.pieceScaleY;
    out.ghostFadeTime = doc.settings.fadeTime;
    out.ghostInterval = doc.settings.spawnInterval;
    out.ghostAlpha = doc.settings.alpha;
    return true;
}

const EffectDesign* FindEffectDesign(std::string_view path) {
    // A refusal is kept too, so a broken template logs once, not every spawn;
    // the reader has already logged each problem with its field.
    return engine::AssetCache::LoadPinned<EffectDesign>(path,
                                                        [&](const json& doc) -> engine::AssetCache::Ptr<EffectDesign> {
                                                            // A fresh object for each load, shared with the
                                                            // cache on success and dropped on failure, so a
                                                            // half-filled design is not handed out.
                                                            auto parsed = std::make_shared<EffectDesign>();
                                                            std::string error;
                                                            if (ParseEffectDesign(doc, path, *parsed, error))
                                                                return parsed;
                                                            return nullptr;
                                                        });
}

}  // namespace kestrix
