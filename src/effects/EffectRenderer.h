#pragma once

#include <cstdint>
#include <string_view>

#include "battle/NodeRef.h"
#include "effects/EffectDesign.h"
#include "engine/core/Object.h"
#include "engine/render/Renderer.h"

namespace kestrix {

class EffectTextures;

/// What the drawing of one effect instance needs besides its design: where
/// (local template space to world), how old, how opaque, in which colours.
struct EffectFrame {
    const EffectDesign* design = nullptr;
    engine::Matrix2D toWorld;
    float age = 0.0f;    ///< seconds since the instance appeared (game time)
    float alpha = 1.0f;  ///< fade and tint opacity together
    engine::Color core{1, 1, 1, 1};
    engine::Color rim{1, 1, 1, 1};
    uint32_t salt = 0;  ///< per-instance variety for particles, jitter and flicker
    engine::SortKey key;
    engine::BlendMode blend = engine::BlendMode::Additive;
};

/// Draws every shape of `frame.design` except beam pieces. No heap use once
/// the list has grown to its working size; randomness comes from the salt
/// and each shape's seed only (never the game's random).
void DrawEffectShapes(const EffectFrame& frame, EffectTextures& textures, engine::DrawList& list);

/// Draws a pooled effect instance from its template's look: glows, rings,
/// stars, streaks, flames and particles; beam pieces (the start cap, the
/// middle repeated along the beam's length without stretching, the flaring
/// head). The instance's life is game time since it was handed out (enabled),
/// so it pauses with the game; the colour and mirroring come from its
/// EffectLook. Auras (negative sorting order) draw behind the fighters.
/// Reads game objects, never changes them.
class EffectRenderer : public engine::Renderer {
public:
    /// The look of template `path` (cached per process); false when it has none.
    bool SetDesign(std::string_view path);
    void SetDesign(const EffectDesign* design);
    [[nodiscard]] const EffectDesign* design() const { return design_; }

    /// A beam is pressed against another beam this frame: sparks at its head for a
    /// moment. `ownSpeed` and `otherSpeed` are how hard each side pushes (the
    /// stronger beam is drawn thicker and over the other); `otherColor` is the other
    /// beam's ki colour, and `yieldsColor` picks the beam whose colour turns aside
    /// when both look alike, so two beams of one colour stay apart.
    void NoteClash(float ownSpeed, float otherSpeed, engine::Color otherColor, bool yieldsColor);
    [[nodiscard]] bool clashShowing() const;
    /// How far this beam out-pushes the other while a clash shows: (own - other) /
    /// the larger speed, -1..1; 0 otherwise.
    [[nodiscard]] float clashLead() const;
    /// How much thicker (over 1) or thinner the beam is drawn for its lead.
    [[nodiscard]] float ClashThickness() const;
    /// The beam's colour as drawn now: its ki colour, turned aside in a clash of look-alikes.
    [[nodiscard]] engine::Color ClashRim(engine::Color rim) const;

    /// Thickness a beam gains (or loses) at its largest lead in a clash.
    static constexpr float kClashSwell = 0.35f;
    /// Hue turn of the yielding beam of two look-alikes, degrees.
    static constexpr float kYieldHueTurn = 60.0f;
    /// Ki colours closer than this (largest channel difference) count as alike.
    static constexpr float kAlikeColors = 0.2f;

    /// Seconds of game time since the instance appeared.
    [[nodiscard]] float Age() const;
    /// The instance's opacity now (fade; beam pieces follow their beam's).
    [[nodiscard]] float CurrentAlpha() const;
    /// Repeats of the middle piece drawn this frame (beam middles only; 0 otherwise).
    [[nodiscard]] float middleTiles() const { return middleTiles_; }

    void OnEnable() override;
    void Submit(engine::DrawList& list) override;

private:
    void DrawPiece(const EffectShape& piece, engine::DrawList& list, EffectTextures& textures,
                   const EffectFrame& frame);
    [[nodiscard]] EffectFrame MakeFrame(float age) const;
    [[nodiscard]] EffectRenderer* ParentRenderer() const;

    const EffectDesign* design_ = nullptr;
    const EffectDesign* clashDesign_ = nullptr;
    const EffectShape* piece_ = nullptr;
    double spawnTime_ = 0.0;
    double clashTime_ = -1e9;
    double clashStart_ = 0.0;
    float clashLead_ = 0.0f;
    engine::Color clashOther_{};
    bool clashYields_ = false;
    uint32_t serial_ = 0;
    float middleTiles_ = 0.0f;
    NodeRef head_;
    bool headSearched_ = false;
};

}  // namespace kestrix
