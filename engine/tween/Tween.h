#pragma once

#include <functional>

#include "engine/core/Math.h"
#include "engine/tween/TweenHandle.h"

namespace kestrix::engine {

class Object;
class Transform;

/// Tweens of the current world (forwards to its TweenManager). Each call
/// returns a handle whose setters configure the tween in the same statement:
///
///     Tween::Scale(banner, 1.0f, 0.2f).SetEase(Ease::OutBack);
///     Tween::Fade(&text.color, 0.0f, 0.1f).SetDelay(1.5f).OnComplete([this] { Hide(); });
///
/// See TweenManager for timing rules. Without a current world the calls do
/// nothing and return a null handle.
class Tween {
public:
    static TweenHandle Move(Transform* transform, Vector3 to, float duration);
    static TweenHandle MoveLocal(Transform* transform, Vector3 to, float duration);
    static TweenHandle Scale(Transform* transform, Vector3 to, float duration);
    static TweenHandle Scale(Transform* transform, float uniform, float duration);
    static TweenHandle ScaleAxis(Transform* transform, int axis, float to, float duration);
    static TweenHandle Rotate(Transform* transform, float degrees, float duration);
    static TweenHandle RotateLocal(Transform* transform, float degrees, float duration);
    static TweenHandle Fade(Color* color, float toAlpha, float duration);
    static TweenHandle Fade(std::function<Color()> getter, std::function<void(Color)> setter, float toAlpha,
                            float duration);
    static TweenHandle Fade(float* groupAlpha, float toAlpha, float duration);
    static TweenHandle ColorTo(Color* color, Color to, float duration);
    static TweenHandle To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration);
    static TweenHandle To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 to,
                          float duration);
    static TweenHandle Value(float from, float to, float duration, std::function<void(float)> onStep);

    /// Kills every tween of `target` (a Transform, a Color, a float...); returns how many.
    static int Kill(const void* target, bool complete = false);
    /// Kills every tween that drives `owner`'s transform or is bound to it.
    static int Kill(const Object* owner, bool complete = false);
    static int KillAll(bool complete = false);
    [[nodiscard]] static int ActiveCount();
};

}  // namespace kestrix::engine
