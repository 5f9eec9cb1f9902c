#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Math.h"
#include "engine/render/RenderTypes.h"

namespace kestrix {

// Caps that keep drawing allocation-free: every shape fits fixed scratch space.
inline constexpr int kMaxEffectParticles = 64;
inline constexpr int kMaxRingSegments = 64;
inline constexpr int kMaxStarPoints = 32;
inline constexpr int kMaxStreaks = 16;
inline constexpr int kMaxFlameTongues = 16;
inline constexpr int kMaxFlameLayers = 6;

enum class EffectShapeKind : uint8_t { RadialGlow, Particles, Ring, StarBurst, Streak, FlameSheet, BeamPiece };
enum class EffectColorKey : uint8_t { Core, Rim };
enum class ParticleEmit : uint8_t { Burst, Continuous, Inward };
enum class BeamPieceKind : uint8_t { Start, Middle, End };

struct EffectRange {
    float min = 0.0f;
    float max = 0.0f;
    [[nodiscard]] float At(float t) const { return min + (max - min) * t; }
};

/// One drawn shape of an effect's look. Only the fields of its kind are used.
struct EffectShape {
    EffectShapeKind kind = EffectShapeKind::RadialGlow;
    EffectColorKey color = EffectColorKey::Rim;
    float alpha = 1.0f;
    engine::Vector2 offset{0, 0};

    // radial_glow
    float radius = 0.0f;
    float falloff = 2.0f;
    engine::Vector2 stretch{1, 1};
    // ring (radius above)
    float thickness = 1.0f;
    float growTo = 0.0f;
    int segments = 32;
    float arc = 360.0f;
    // star_burst
    int points = 0;
    float innerRadius = 0.0f;
    float outerRadius = 0.0f;
    float rotationJitter = 0.0f;
    // streak
    int count = 0;
    float length = 0.0f;
    float width = 0.0f;
    float angle = 0.0f;
    float spread = 0.0f;
    float taper = 1.0f;
    // flame_sheet (width above)
    float height = 0.0f;
    int tongues = 0;
    float flickerHz = 0.0f;
    int layers = 1;
    // particles (count above)
    ParticleEmit emit = ParticleEmit::Burst;
    EffectRange life;
    EffectRange speed;
    EffectRange size;
    float direction = 0.0f;
    float gravity = 0.0f;
    engine::Vector2 area{0, 0};
    uint32_t seed = 0;
    // beam_piece
    BeamPieceKind piece = BeamPieceKind::Middle;
    int pixelWidth = 0;
    int pixelHeight = 0;
    float coreFraction = 0.4f;
    EffectColorKey coreColor = EffectColorKey::Core;
    EffectColorKey sheathColor = EffectColorKey::Rim;
};

/// The look of an effect template (content/Effects/<Name>), parsed once and
/// never changed: what EffectRenderer draws for every instance of it.
struct EffectDesign {
    std::string path;
    std::string role;
    bool aura = false;  ///< role "aura": shown for as long as it is needed, glows breathe
    /// The rim colour comes from the instance's EffectLook (the owner's ki colour).
    bool tintKiColor = false;
    engine::BlendMode blend = engine::BlendMode::Additive;
    int sortingOrder = 0;
    float lifetime = 0.0f;  ///< 0: shown until taken back
    float fadeIn = 0.0f;
    float fadeOut = 0.0f;
    float scaleFrom = 1.0f;
    float scaleTo = 1.0f;
    engine::Vector2 size{10, 10};
    engine::Color core{1, 1, 1, 1};
    engine::Color rim{1, 1, 1, 1};
    std::vector<EffectShape> shapes;
    /// Beam pieces drawn this much taller than their template (heavy beams).
    float pieceScaleY = 1.0f;
    bool hasPieces = false;
    // After-image settings (the ghost template).
    float ghostFadeTime = 0.25f;
    float ghostInterval = 0.05f;
    float ghostAlpha = 0.55f;

    /// Time over which a template without a lifetime scales from -> to.
    static constexpr float kOpenEndedScaleTime = 1.0f;
    /// Pulse period of rings on templates without a lifetime.
    static constexpr float kOpenEndedRingPeriod = 0.6f;

    /// Opacity factor `age` seconds after the instance appeared: fades in over
    /// fadeIn, out over the last fadeOut of a set lifetime.
    [[nodiscard]] float AlphaAt(float age) const;
    /// Uniform scale factor at `age`.
    [[nodiscard]] float ScaleAt(float age) const;
    /// 0..1 progress through the lifetime (or the open-ended scale time).
    [[nodiscard]] float ProgressAt(float age) const;
    [[nodiscard]] bool HasKind(EffectShapeKind kind) const;
    [[nodiscard]] const EffectShape* FirstOf(EffectShapeKind kind) const;
};

/// Reads the look of one effect document. False with `error` naming the
/// first problem (the design is then incomplete).
[[nodiscard]] bool ParseEffectDesign(const nlohmann::json& json, std::string_view path, EffectDesign& out,
                                     std::string& error);

/// The look of template `path`, parsed on first use and kept in the asset
/// cache; a look handed out stays valid for the process. Null after one log
/// line when the document is missing or malformed.
[[nodiscard]] const EffectDesign* FindEffectDesign(std::string_view path);

}  // namespace kestrix
