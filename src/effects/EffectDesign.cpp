#include "effects/EffectDesign.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/resources/AssetCache.h"
#include "engine/resources/Resources.h"

namespace kestrix {

using nlohmann::json;

float EffectDesign::AlphaAt(float age) const {
    float a = 1.0f;
    if (fadeIn > 0.0f) a = std::min(a, std::max(age, 0.0f) / fadeIn);
    if (lifetime > 0.0f && fadeOut > 0.0f) a = std::min(a, (lifetime - age) / fadeOut);
    return engine::Mathf::Clamp01(a);
}

float EffectDesign::ProgressAt(float age) const {
    float span = lifetime > 0.0f ? lifetime : kOpenEndedScaleTime;
    return engine::Mathf::Clamp01(age / span);
}

float EffectDesign::ScaleAt(float age) const {
    float t = ProgressAt(age);
    // Eases out: sparks pop open fast and settle.
    t = 1.0f - (1.0f - t) * (1.0f - t);
    return scaleFrom + (scaleTo - scaleFrom) * t;
}

bool EffectDesign::HasKind(EffectShapeKind kind) const { return FirstOf(kind) != nullptr; }

const EffectShape* EffectDesign::FirstOf(EffectShapeKind kind) const {
    for (const EffectShape& s : shapes) {
        if (s.kind == kind) return &s;
    }
    return nullptr;
}

namespace {

// Collects the first problem; later reads become no-ops so one message names it.
class Reader {
public:
    explicit Reader(std::string& error) : error_(error) {}
    [[nodiscard]] bool ok() const { return error_.empty(); }
    void Fail(const std::string& where, const std::string& what) {
        if (error_.empty()) error_ = where + ": " + what;
    }

    float Number(const json& j, const char* key, const std::string& where) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_number()) {
            Fail(where, std::string("'") + key + "' must be a number");
            return 0.0f;
        }
        float v = it->get<float>();
        if (!std::isfinite(v)) Fail(where, std::string("'") + key + "' is not finite");
        return v;
    }
    float NumberOr(const json& j, const char* key, float fallback, const std::string& where) {
        return j.contains(key) ? Number(j, key, where) : fallback;
    }
    int Int(const json& j, const char* key, int lo, int hi, const std::string& where) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_number_integer()) {
            Fail(where, std::string("'") + key + "' must be an integer");
            return lo;
        }
        long long v = it->get<long long>();
        if (v < lo || v > hi) {
            Fail(where, std::string("'") + key + "' = " + std::to_string(v) + " is outside " + std::to_string(lo) +
                            ".." + std::to_string(hi));
            return lo;
        }
        return static_cast<int>(v);
    }
    std::string String(const json& j, const char* key, const std::string& where) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_string()) {
            Fail(where, std::string("'") + key + "' must be a string");
            return {};
        }
        return it->get<std::string>();
    }
    const json* Object(const json& j, const char* key, const std::string& where) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_object()) {
            Fail(where, std::string("'") + key + "' must be an object");
            return nullptr;
        }
        return &*it;
    }
    engine::Vector2 Vec(const json& j, const char* key, const std::string& where) {
        const json* o = Object(j, key, where);
        if (o == nullptr) return {};
        std::string inner = where + "." + key;
        return {Number(*o, "x", inner), Number(*o, "y", inner)};
    }
    engine::Vector2 VecOr(const json& j, const char* key, engine::Vector2 fallback, const std::string& where) {
        return j.contains(key) ? Vec(j, key, where) : fallback;
    }
    EffectRange Range(const json& j, const char* key, const std::string& where) {
        const json* o = Object(j, key, where);
        if (o == nullptr) return {};
        std::string inner = where + "." + key;
        EffectRange r{Number(*o, "min", inner), Number(*o, "max", inner)};
        if (r.max < r.min) Fail(inner, "max is below min");
        return r;
    }
    EffectColorKey ColorKey(const json& j, const char* key, const std::string& where) {
        std::string v = String(j, key, where);
        if (v == "core") return EffectColorKey::Core;
        if (v == "rim") return EffectColorKey::Rim;
        if (ok()) Fail(where, std::string("'") + key + "' must be \"core\" or \"rim\", not \"" + v + "\"");
        return EffectColorKey::Rim;
    }
    engine::Color Hex(const json& j, const char* key, const std::string& where) {
        std::string v = String(j, key, where);
        engine::Color c;
        if (ok() && !engine::Color::FromHex(v.c_str(), c)) Fail(where, std::string("'") + key + "' is not a colour");
        return c;
    }
    void Positive(float v, const char* key, const std::string& where) {
        if (!(v > 0.0f)) Fail(where, std::string("'") + key + "' must be positive");
    }

private:
    std::string& error_;
};

void ParseShape(Reader& r, const json& s, const std::string& where, EffectShape& out) {
    std::string kind = r.String(s, "kind", where);
    if (!r.ok()) return;
    if (kind == "radial_glow") {
        out.kind = EffectShapeKind::RadialGlow;
        out.radius = r.Number(s, "radius", where);
        out.falloff = r.Number(s, "falloff", where);
        out.color = r.ColorKey(s, "color", where);
        out.alpha = r.Number(s, "alpha", where);
        out.offset = r.VecOr(s, "offset", {0, 0}, where);
        out.stretch = r.VecOr(s, "stretch", {1, 1}, where);
        r.Positive(out.radius, "radius", where);
        r.Positive(out.falloff, "falloff", where);
    } else if (kind == "ring") {
        out.kind = EffectShapeKind::Ring;
        out.radius = r.Number(s, "radius", where);
        out.thickness = r.Number(s, "thickness", where);
        out.growTo = r.Number(s, "growTo", where);
        out.color = r.ColorKey(s, "color", where);
        out.alpha = r.Number(s, "alpha", where);
        out.segments = r.Int(s, "segments", 3, kMaxRingSegments, where);
        out.arc = r.NumberOr(s, "arc", 360.0f, where);
        r.Positive(out.thickness, "thickness", where);
        if (out.arc <= 0.0f || out.arc > 360.0f) r.Fail(where, "'arc' must be in (0, 360]");
    } else if (kind == "star_burst") {
        out.kind = EffectShapeKind::StarBurst;
        out.points = r.Int(s, "points", 2, kMaxStarPoints, where);
        out.innerRadius = r.Number(s, "innerRadius", where);
        out.outerRadius = r.Number(s, "outerRadius", where);
        out.rotationJitter = r.Number(s, "rotationJitter", where);
        out.color = r.ColorKey(s, "color", where);
        out.alpha = r.Number(s, "alpha", where);
        r.Positive(out.outerRadius, "outerRadius", where);
        if (out.innerRadius < 0.0f || out.innerRadius > out.outerRadius) r.Fail(where, "'innerRadius' must be 0..outerRadius");
    } else if (kind == "streak") {
        out.kind = EffectShapeKind::Streak;
        out.count = r.Int(s, "count", 1, kMaxStreaks, where);
        out.length = r.Number(s, "length", where);
        out.width = r.Number(s, "width", where);
        out.angle = r.Number(s, "angle", where);
        out.spread = r.Number(s, "spread", where);
        out.taper = r.Number(s, "taper", where);
        out.color = r.ColorKey(s, "color", where);
        out.alpha = r.Number(s, "alpha", where);
        out.offset = r.VecOr(s, "offset", {0, 0}, where);
        r.Positive(out.length, "length", where);
        r.Positive(out.width, "width", where);
        if (out.taper < 0.0f || out.taper > 1.0f) r.Fail(where, "'taper' must be 0..1");
    } else if (kind == "flame_sheet") {
        out.kind = EffectShapeKind::FlameSheet;
        out.width = r.Number(s, "width", where);
        out.height = r.Number(s, "height", where);
        out.tongues = r.Int(s, "tongues", 1, kMaxFlameTongues, where);
        out.flickerHz = r.Number(s, "flickerHz", where);
        out.layers = r.Int(s, "layers", 1, kMaxFlameLayers, where);
        out.color = r.ColorKey(s, "color", where);
        out.alpha = r.Number(s, "alpha", where);
        out.offset = r.VecOr(s, "offset", {0, 0}, where);
        r.Positive(out.width, "width", where);
        r.Positive(out.height, "height", where);
    } else if (kind == "particles") {
        out.kind = EffectShapeKind::Particles;
        out.count = r.Int(s, "count", 1, kMaxEffectParticles, where);
        std::string emit = r.String(s, "emit", where);
        if (emit == "burst") {
            out.emit = ParticleEmit::Burst;
        } else if (emit == "continuous") {
            out.emit = ParticleEmit::Continuous;
        } else if (emit == "inward") {
            out.emit = ParticleEmit::Inward;
        } else if (r.ok()) {
            r.Fail(where, "'emit' must be burst, continuous or inward, not \"" + emit + "\"");
        }
        out.life = r.Range(s, "lifetime", where);
        out.speed = r.Range(s, "speed", where);
        out.size = r.Range(s, "size", where);
        out.direction = r.Number(s, "direction", where);
        out.spread = r.Number(s, "spread", where);
        out.gravity = r.Number(s, "gravity", where);
        out.area = r.Vec(s, "area", where);
        out.color = r.ColorKey(s, "color", where);
        out.alpha = r.Number(s, "alpha", where);
        out.seed = static_cast<uint32_t>(r.Int(s, "seed", 0, 0x7fffffff, where));
        if (r.ok() && !(out.life.min > 0.0f)) r.Fail(where, "particle lifetime must be positive");
        if (r.ok() && !(out.size.min > 0.0f)) r.Fail(where, "particle size must be positive");
    } else if (kind == "beam_piece") {
        out.kind = EffectShapeKind::BeamPiece;
        std::string piece = r.String(s, "piece", where);
        if (piece == "start") {
            out.piece = BeamPieceKind::Start;
        } else if (piece == "middle") {
            out.piece = BeamPieceKind::Middle;
        } else if (piece == "end") {
            out.piece = BeamPieceKind::End;
        } else if (r.ok()) {
            r.Fail(where, "'piece' must be start, middle or end, not \"" + piece + "\"");
        }
        out.pixelWidth = r.Int(s, "pixelWidth", 1, 4096, where);
        out.pixelHeight = r.Int(s, "pixelHeight", 1, 4096, where);
        out.coreFraction = r.Number(s, "coreFraction", where);
        (void)r.String(s, "cap", where);
        out.coreColor = r.ColorKey(s, "coreColor", where);
        out.sheathColor = r.ColorKey(s, "sheathColor", where);
        if (out.coreFraction <= 0.0f || out.coreFraction >= 1.0f) r.Fail(where, "'coreFraction' must be in (0, 1)");
    } else {
        r.Fail(where, "unknown shape kind \"" + kind + "\"");
    }
    if (r.ok() && (out.alpha < 0.0f || out.alpha > 1.0f)) r.Fail(where, "'alpha' must be 0..1");
}

}  // namespace

bool ParseEffectDesign(const json& j, std::string_view path, EffectDesign& out, std::string& error) {
    error.clear();
    Reader r(error);
    const std::string where(path);
    out = EffectDesign{};
    out.path = where;
    if (!j.is_object()) {
        r.Fail(where, "not an object");
        return false;
    }
    out.role = r.String(j, "role", where);
    out.aura = out.role == "aura";
    std::string tint = r.String(j, "tint", where);
    if (tint == "kiColor") {
        out.tintKiColor = true;
    } else if (tint != "none" && r.ok()) {
        r.Fail(where, "'tint' must be \"kiColor\" or \"none\", not \"" + tint + "\"");
    }
    std::string blend = r.String(j, "blend", where);
    if (blend == "additive") {
        out.blend = engine::BlendMode::Additive;
    } else if (blend == "normal") {
        out.blend = engine::BlendMode::Normal;
    } else if (r.ok()) {
        r.Fail(where, "'blend' must be \"additive\" or \"normal\", not \"" + blend + "\"");
    }
    out.sortingOrder = r.Int(j, "sortingOrder", -100, 100, where);
    out.lifetime = r.Number(j, "lifetime", where);
    if (const json* fade = r.Object(j, "fade", where)) {
        out.fadeIn = r.Number(*fade, "in", where + ".fade");
        out.fadeOut = r.Number(*fade, "out", where + ".fade");
    }
    if (const json* scale = r.Object(j, "scale", where)) {
        out.scaleFrom = r.Number(*scale, "from", where + ".scale");
        out.scaleTo = r.Number(*scale, "to", where + ".scale");
    }
    out.size = r.Vec(j, "size", where);
    if (const json* colors = r.Object(j, "colors", where)) {
        out.core = r.Hex(*colors, "core", where + ".colors");
        out.rim = r.Hex(*colors, "rim", where + ".colors");
    }
    if (r.ok() && (out.lifetime < 0.0f || out.fadeIn < 0.0f || out.fadeOut < 0.0f))
        r.Fail(where, "lifetime and fades must not be negative");
    auto shapes = j.find("shapes");
    if (shapes == j.end() || !shapes->is_array()) {
        r.Fail(where, "'shapes' must be an array");
    } else {
        out.shapes.reserve(shapes->size());
        for (size_t i = 0; i < shapes->size() && r.ok(); ++i) {
            const json& s = (*shapes)[i];
            std::string at = where + ".shapes[" + std::to_string(i) + "]";
            if (!s.is_object()) {
                r.Fail(at, "not an object");
                break;
            }
            ParseShape(r, s, at, out.shapes.emplace_back());
        }
    }
    if (auto pieces = j.find("pieces"); pieces != j.end() && pieces->is_object()) out.hasPieces = true;
    if (auto settings = j.find("settings"); settings != j.end() && settings->is_object()) {
        out.pieceScaleY = r.NumberOr(*settings, "pieceScaleY", 1.0f, where + ".settings");
        out.ghostFadeTime = r.NumberOr(*settings, "fadeTime", out.ghostFadeTime, where + ".settings");
        out.ghostInterval = r.NumberOr(*settings, "spawnInterval", out.ghostInterval, where + ".settings");
        out.ghostAlpha = r.NumberOr(*settings, "alpha", out.ghostAlpha, where + ".settings");
        if (auto p = settings->find("pieces"); p != settings->end() && p->is_object()) out.hasPieces = true;
    }
    return r.ok();
}

const EffectDesign* FindEffectDesign(std::string_view path) {
    // A failure is kept too, so a broken template logs once, not every spawn.
    return engine::AssetCache::LoadPinned<EffectDesign>(path, [&](const json& doc) -> engine::AssetCache::Ptr<EffectDesign> {
        auto parsed = std::make_shared<EffectDesign>();
        std::string error;
        if (ParseEffectDesign(doc, path, *parsed, error)) return parsed;
        engine::Log::Error("effect look %s", error.c_str());
        return nullptr;
    });
}

}  // namespace kestrix
