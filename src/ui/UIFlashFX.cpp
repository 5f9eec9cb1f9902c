/*
 * Sweeps a shine across a button again and again. OnEnable finds the child image and its resting
 * place and starts Loop, which waits a moment that depends on the button's name, then starts fade,
 * crossing and swell together once per Interval. Without the child image nothing starts until a
 * later enable finds one.
 */
#include "ui/UIFlashFX.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Random.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIImage.h"

namespace kestrix {

void UIFlashFX::OnEnable() {
    // Looked up once: a later enable could catch the image in mid-sweep and record a wrong
    // starting place.
    if (!mFlashFX) {
        engine::Transform* child = transform()->Find("UIFlashFX");
        engine::UIImage* image = child != nullptr ? child->gameObject()->GetComponent<engine::UIImage>() : nullptr;
        if (image == nullptr) return;
        mFlashFX = image;
        if (auto* rect = image->gameObject()->GetComponent<engine::RectTransform>())
            mFXInitPos = rect->anchoredPosition();
    }
    StartCoroutine(Loop());
}

engine::Routine UIFlashFX::Loop() {
    // Its own stream seeded from the button's name: a shine never shifts the fight's
    // rolls, and the same screen shines the same way on every run.
    uint64_t seed = 1469598103934665603ull;
    // The cast gives the same seed whether char is signed or not. Buttons with equal names get the
    // same delay.
    for (char ch : gameObject()->name()) seed = (seed ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
    engine::Random random(seed);
    co_await engine::WaitForSeconds{random.Range(0.0f, 1.0f)};
    while (true) {
        engine::UIImage* image = mFlashFX.Get();
        if (image == nullptr) co_return;
        // Stops the crossing too, which has this colour as its target.
        engine::Tween::Kill(&image->color);
        image->color = engine::Color{1, 1, 1, 0};
        engine::Tween::Fade(&image->color, 0.8f, Duration / 2).SetLoops(2, engine::LoopType::Yoyo).BindTo(image);
        if (auto* rect = image->gameObject()->GetComponent<engine::RectTransform>()) {
            rect->SetAnchoredPosition(mFXInitPos);
            // From (-60, 0) the shine goes to (60, 0).
            engine::Vector2 to{-mFXInitPos.x, -mFXInitPos.y};
            engine::Tween::To(
                [rect] {
                    return engine::Vector3{rect->anchoredPosition().x, rect->anchoredPosition().y, 0};
                },
                [rect](engine::Vector3 v) {
                    rect->SetAnchoredPosition({v.x, v.y});
                },
                engine::Vector3{to.x, to.y, 0}, Duration)
                .SetTarget(&image->color)
                .BindTo(image);
        }
        engine::Tween::Scale(transform(), 1.1f, Duration / 2)
            .SetEase(engine::Ease::OutCubic)
            .SetLoops(2, engine::LoopType::Yoyo)
            .BindTo(gameObject());
        // With the defaults, 0.6 s of shine and 1.9 s of rest.
        co_await engine::WaitForSeconds{Interval};
    }
}

}  // namespace kestrix
