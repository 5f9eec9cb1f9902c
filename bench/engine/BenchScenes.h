#pragma once

#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"

namespace kestrix::bench {

/// `count` sprites spread over a battle-sized view (camera size 130): a third
/// additive glows, most turned, orders mixed. Returns the i-th renderer through
/// `each` so a caller can vary some of them.
template <class Each>
void AddSpriteField(int count, engine::TextureHandle glow, Each&& each) {
    using namespace engine;
    for (int i = 0; i < count; ++i) {
        auto* go = GameObject::Create("s");
        go->transform()->SetPosition(
            {static_cast<float>((i * 37) % 440 - 220), static_cast<float>((i * 53) % 240 - 120), 0});
        go->transform()->SetLocalEulerZ(static_cast<float>((i % 4) * 15));
        auto* sr = go->AddComponent<SpriteRenderer>();
        const bool isGlow = i % 3 == 0;
        sr->SetTexture(isGlow ? glow : kWhiteTexture);
        sr->SetSize({isGlow ? 30.0f : 12.0f, isGlow ? 30.0f : 12.0f});
        sr->SetColor({0.4f + (i % 5) * 0.1f, 0.6f, 1.0f, isGlow ? 0.8f : 1.0f});
        sr->SetBlend(isGlow ? BlendMode::Additive : BlendMode::Normal);
        sr->SetSortingOrder(i % 7);
        each(i, *sr);
    }
}

}  // namespace kestrix::bench
