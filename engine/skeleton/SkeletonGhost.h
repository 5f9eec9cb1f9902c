#pragma once

#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Renderer.h"
#include "engine/skeleton/SkeletonDrawer.h"
#include "engine/skeleton/SkeletonMesh.h"

namespace kestrix::engine {

class SkeletonAnimation;

/// After-images: while ghosting is on, copies of the skeleton's world-space
/// pose are taken at a fixed game-time interval and fade out in the tint
/// colour, so a dash leaves a trail. Copies already made keep fading after
/// ghosting is switched off. Captures happen in LateUpdate on the game
/// clock; drawing only reads them. A capture notes what the pose is made of
/// (track, time, skin, flip, placement) and the triangles are built when a
/// copy is first read, so copies nobody draws cost nothing. Drawn on the
/// target's sorting layer, one order below it, so the copies trail behind the body.
class SkeletonGhost : public Renderer {
public:
    /// Turns spawning on or off (the switch the fighter states use).
    void SetGhosting(bool on);
    [[nodiscard]] bool ghosting() const { return ghosting_; }

    /// Colour of the copies; its alpha is the opacity of a fresh copy.
    void SetColor(Color tint) { color_ = tint; }
    [[nodiscard]] Color color() const { return color_; }
    void SetFadeTime(float seconds) { fadeTime_ = seconds > 0.01f ? seconds : 0.01f; }
    [[nodiscard]] float fadeTime() const { return fadeTime_; }
    void SetSpawnInterval(float seconds) { interval_ = seconds > 0.0f ? seconds : 0.0f; }
    [[nodiscard]] float spawnInterval() const { return interval_; }
    /// Copies alive at once; the oldest is reused when the ring is full.
    void SetMaxGhosts(int count);
    [[nodiscard]] int maxGhosts() const { return static_cast<int>(ghosts_.size()); }
    void SetAdditive(bool additive) { additive_ = additive; }
    [[nodiscard]] bool additive() const { return additive_; }

    /// The skeleton to copy; by default the first one on this object or below it.
    void SetTarget(SkeletonAnimation* target) { target_ = target; }
    [[nodiscard]] SkeletonAnimation* target() const;

    /// Live copies, oldest first by age is not guaranteed; see ghostAge.
    [[nodiscard]] int ghostCount() const;
    /// Opacity multiplier of the i-th live copy (0..1, from its age).
    [[nodiscard]] float ghostFade(int liveIndex) const;
    [[nodiscard]] const SkeletonMesh* ghostMesh(int liveIndex) const;
    /// Drops every copy at once.
    void ClearGhosts();

    void Awake() override;
    void LateUpdate() override;
    void Submit(DrawList& list) override;

private:
    /// Everything the animated pose depends on, at the time of the capture.
    struct PoseInputs {
        std::shared_ptr<const SkeletonData> data;
        const SkinData* skin = nullptr;
        const AnimationData* animation = nullptr;
        float time = 0.0f;
        Vector2 position{};
        float scaleX = 1.0f, scaleY = 1.0f;
        bool flipX = false, flipY = false;
        Matrix2D toWorld{};
        Color tint{};
    };
    struct Ghost {
        SkeletonMesh mesh;
        PoseInputs pose;
        float age = 0.0f;
        bool live = false;
        bool pending = false;  // mesh still to be built from `pose`
    };
    void Capture();
    /// Builds the meshes of live copies still pending (then `live` is exact).
    void BuildPending() const;
    [[nodiscard]] const Ghost* Live(int liveIndex) const;

    mutable Ref<SkeletonAnimation> target_;
    SkeletonDrawer drawer_;
    mutable std::vector<Ghost> ghosts_ = std::vector<Ghost>(6);
    mutable std::unique_ptr<Skeleton> scratch_;  // poses pending copies
    size_t next_ = 0;
    Color color_{1.0f, 1.0f, 1.0f, 0.5f};
    float fadeTime_ = 0.25f;
    float interval_ = 0.05f;
    float sinceCapture_ = 0.0f;
    bool ghosting_ = false;
    bool additive_ = false;
};

}  // namespace kestrix::engine
