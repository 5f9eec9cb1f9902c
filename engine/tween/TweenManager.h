#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenHandle.h"

namespace kestrix::engine {

class Transform;

/// The world's tweens, advanced once a frame in FramePhase::Tweens (after
/// routines, before LateUpdate). Game code usually goes through `Tween`.
///
/// Timing: a tween created during frame N first advances in frame N+1, by
/// that frame's delta, so a 0.2 s tween created on frame N lands on frame
/// N+6 at 30 fps. Start values are read when the delay ends. Transform tweens
/// are bound to their object and die silently with it; any tween can be bound
/// to another object with BindTo. Tweens are never advanced in the frame in
/// which they were made, and a finished tween is gone before its completion
/// callback runs, so the callback may start new tweens on the same target.
///
/// Storage: slots in fixed chunks (addresses never move, so a callback may
/// create tweens while its own tween runs) with a free list; active tweens
/// are listed by handle. Once the slots exist, advancing allocates nothing.
class TweenManager : public WorldSystem {
public:
    static constexpr Ease kDefaultEase = Ease::OutQuad;

    TweenManager();
    ~TweenManager() override;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    /// The current world's manager, created on first use; null with no world.
    static TweenManager* Current();

    // ---- creation (duration in seconds; a null target logs one line and returns a null handle)
    /// World position to `to`.
    TweenHandle Move(Transform* transform, Vector3 to, float duration);
    TweenHandle MoveLocal(Transform* transform, Vector3 to, float duration);
    /// Local scale to `to`.
    TweenHandle Scale(Transform* transform, Vector3 to, float duration);
    TweenHandle Scale(Transform* transform, float uniform, float duration);
    /// One axis of the local scale (0 = x, 1 = y, 2 = z); the other axes are left alone.
    TweenHandle ScaleAxis(Transform* transform, int axis, float to, float duration);
    /// World z rotation to `degrees`, through the plain difference (0 to 720 turns twice).
    TweenHandle Rotate(Transform* transform, float degrees, float duration);
    TweenHandle RotateLocal(Transform* transform, float degrees, float duration);
    /// Alpha of a colour in place. Kill(color) finds it.
    TweenHandle Fade(Color* color, float toAlpha, float duration);
    /// Alpha through a getter/setter pair (a sprite's or text's colour property).
    /// It has no target of its own: give it one with SetTarget or BindTo to kill it by target.
    TweenHandle Fade(std::function<Color()> getter, std::function<void(Color)> setter, float toAlpha, float duration);
    /// A group alpha (one float for a whole panel). Kill(groupAlpha) finds it.
    TweenHandle Fade(float* groupAlpha, float toAlpha, float duration);
    /// All four channels of a colour in place.
    TweenHandle ColorTo(Color* color, Color to, float duration);
    /// Any float or vector property through a getter/setter pair.
    TweenHandle To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration);
    TweenHandle To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 to, float duration);
    /// From `from` to `to`, handing each step's value to `onStep` (the last call gets `to`).
    TweenHandle Value(float from, float to, float duration, std::function<void(float)> onStep);

    // ---- control
    [[nodiscard]] bool IsActive(TweenHandle handle) const;
    /// False when the handle is stale (finished or killed already).
    bool Kill(TweenHandle handle, bool complete = false);
    /// Kills every tween whose target is `target` (a Transform, a Color, a float...).
    /// Returns how many were killed.
    int Kill(const void* target, bool complete = false);
    /// Kills every tween that drives `owner`'s transform or is bound to it.
    int Kill(const Object* owner, bool complete = false);
    int KillAll(bool complete = false);
    [[nodiscard]] int ActiveCount() const { return aliveCount_; }

    /// Advances every tween by the frame's deltas. OnPhase calls it with the
    /// world's times; exposed for tools that drive time themselves.
    void Advance(float scaledDelta, float unscaledDelta, int frame);

    void OnPhase(FramePhase phase) override;
    void OnWorldShutdown() override;

private:
    friend class TweenHandle;

    enum class Property : uint8_t {
        Position,
        LocalPosition,
        LocalScale,
        ScaleAxis,
        EulerZ,
        LocalEulerZ,
        ColorAlpha,
        ColorRgba,
        Float,
        Custom,
    };

    struct Slot {
        uint32_t generation = 1;
        int callDepth = 0;            // inside its own getter/setter...
        bool releasePending = false;  // ...so a release waits until the call returns
        bool alive = false;
        bool started = false;
        bool realtime = false;
        Property property = Property::Custom;
        Ease ease = kDefaultEase;
        LoopType loopType = LoopType::Restart;
        uint8_t axis = 0;
        int loops = 1;
        int createdFrame = 0;
        float duration = 0.0f;
        float delay = 0.0f;
        double elapsed = 0.0;
        float from[4] = {};
        float to[4] = {};
        const void* target = nullptr;
        Handle subject{};      // the object whose transform is driven
        Handle owner{};        // extra binding from BindTo
        void* data = nullptr;  // Color* or float* for in-place properties
        std::function<void(float*)> read;
        std::function<void(const float*)> write;
        std::function<void()> onComplete;
    };
    struct Entry {
        uint32_t index;
        uint32_t generation;
    };

    TweenHandle Create(Property property, const void* target);
    /// A tween of a value reached through a pointer (colour, alpha); null logs one line naming `what`.
    TweenHandle PointerTween(Property property, void* target, const float* to, int count, float duration,
                             const char* what);
    TweenHandle CreateForTransform(Property property, Transform* transform, const float* to, const char* what);
    [[nodiscard]] Slot* Find(TweenHandle handle);
    [[nodiscard]] const Slot* Find(TweenHandle handle) const;
    [[nodiscard]] bool TargetsAlive(const Slot& slot) const;
    [[nodiscard]] Transform* SubjectTransform(const Slot& slot) const;
    void ReadCurrent(uint32_t index);
    void Apply(uint32_t index, int leg, float legProgress);
    /// Runs the tween's timeline after its elapsed time moved on.
    void Evaluate(uint32_t index);
    void JumpToEnd(uint32_t index);
    /// Frees the slot, then calls the completion if asked.
    void Finish(uint32_t index, bool callComplete);
    void Release(uint32_t index);
    [[nodiscard]] Slot& SlotAt(uint32_t index) { return chunks_[index / kChunk][index % kChunk]; }
    [[nodiscard]] const Slot& SlotAt(uint32_t index) const { return chunks_[index / kChunk][index % kChunk]; }
    [[nodiscard]] bool StillAlive(uint32_t index, uint32_t generation) const;
    void CallRead(uint32_t index, float* values);
    void CallWrite(uint32_t index, const float* values);
    void EndCall(uint32_t index);
    void CompactActive();

    static constexpr uint32_t kChunk = 128;
    std::vector<std::unique_ptr<Slot[]>> chunks_;
    uint32_t slotCount_ = 1;  // slot 0 stays unused: index 0 is the null handle
    std::vector<uint32_t> free_;
    std::vector<Entry> active_;
    int aliveCount_ = 0;
    bool advancing_ = false;
};

}  // namespace kestrix::engine
