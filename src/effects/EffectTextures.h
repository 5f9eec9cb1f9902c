#pragma once

#include <array>
#include <cstdint>

#include "effects/EffectDesign.h"
#include "engine/core/World.h"
#include "engine/render/RenderTypes.h"

namespace kestrix {

/// The pictures effects are drawn with, made from code in the world's
/// texture store the first time a shape asks for one (only when drawing, so a
/// headless match never makes them). All white with the shape in alpha, so
/// the vertex colour tints them.
///
/// World::Current()->Service<EffectTextures>().
class EffectTextures : public engine::WorldSystem {
public:
    /// Radial glow whose alpha falls as (1 - r)^falloff (falloff kept to 0.1 steps).
    [[nodiscard]] engine::TextureHandle Glow(float falloff);
    /// Soft dot for particles.
    [[nodiscard]] engine::TextureHandle Dot();
    /// One flame tongue: round at the bottom, pointed at the top.
    [[nodiscard]] engine::TextureHandle Tongue();
    /// The sheath (outer, ki-coloured) or core (white-hot) layer of a beam piece.
    [[nodiscard]] engine::TextureHandle BeamLayer(const EffectShape& piece, bool core);
    /// Dark edges for the ultimate close-up's backdrop (alpha grows to the rim).
    [[nodiscard]] engine::TextureHandle Vignette();

    /// Pictures made so far (each once).
    [[nodiscard]] int made() const { return made_; }

private:
    static constexpr int kGlowSteps = 51;  // falloff 0.0 .. 5.0
    struct BeamEntry {
        BeamPieceKind piece = BeamPieceKind::Middle;
        int width = 0;
        int height = 0;
        float coreFraction = 0.0f;
        engine::TextureHandle sheath;
        engine::TextureHandle core;
        bool used = false;
    };
    std::array<engine::TextureHandle, kGlowSteps> glows_{};
    std::array<bool, kGlowSteps> glowMade_{};
    std::array<BeamEntry, 8> beams_{};
    engine::TextureHandle dot_, tongue_, vignette_;
    bool dotMade_ = false, tongueMade_ = false, vignetteMade_ = false;
    int made_ = 0;
};

}  // namespace kestrix
