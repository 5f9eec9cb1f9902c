#pragma once

#include "engine/core/Component.h"

namespace kestrix::engine {

class GameObject;
class RectTransform;

/// Settings shared by a whole subtree: alpha multiplies every descendant's
/// colour (fade a panel with one tween on `alpha`), `interactable` false
/// disables every Selectable below, `blocksRaycasts` false lets pointers pass
/// through the subtree. Groups nest (alphas multiply) unless
/// `ignoreParentGroups` is set. A disabled group has no effect.
class CanvasGroup final : public Component {
public:
    CanvasGroup() = default;

    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    void Awake() override;
    void OnDestroy() override;

    /// Product of the alphas of the enabled groups on `go` and above it.
    [[nodiscard]] static float EffectiveAlpha(const GameObject* go);
    /// False when an enabled group on `go` or above it is not interactable.
    [[nodiscard]] static bool AllowsInteraction(const GameObject* go);
    /// False when an enabled group on `go` or above it does not block raycasts.
    [[nodiscard]] static bool AllowsRaycasts(const GameObject* go);

private:
    friend class RectTransform;
    RectTransform* rect_ = nullptr;
};

/// Clips the drawing and the pointer hits of this element's subtree to its
/// rectangle (the scroll view's viewport). The clip is the rectangle's
/// canvas-space bounding box; masks nest by intersection.
class RectMask : public Component {
public:
    RectMask() = default;
    void Awake() override;
    void OnDestroy() override;

private:
    friend class RectTransform;
    RectTransform* rect_ = nullptr;
};

}  // namespace kestrix::engine
