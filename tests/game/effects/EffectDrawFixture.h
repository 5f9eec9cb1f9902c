/*
 * Turns what an effect renderer draws into numbers a test can compare. A test makes an instance by
 * template path, takes its renderer, and submits it to the fixture's list, which is emptied,
 * filled and then summed. Every submit reuses that one list, so vertices needed after the next
 * submit must be copied out first. Templates are registered during set-up, before a test can ask
 * for an instance.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string_view>

#include "combat/KiBlast.h"
#include "effects/EffectRenderer.h"
#include "fighters/BaseCharacter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Templates.h"
#include "engine/core/Transform.h"
#include "engine/render/DrawList.h"
#include "engine/runtime/Services.h"
#include "support/TempDir.h"
#include "support/WorldFixture.h"

namespace kestrix::test {

/// What one renderer put into a list, summed over its items.
struct Drawn {
    size_t items = 0;
    size_t vertices = 0;
    float maxAlpha = 0.0f;  // 0..1, the most opaque vertex
    // The limits start inverted so that the first vertex replaces both ends. With no vertices they
    // stay inverted, which is why width and height test the count first.
    float minX = std::numeric_limits<float>::max(), maxX = -std::numeric_limits<float>::max();
    float minY = std::numeric_limits<float>::max(), maxY = -std::numeric_limits<float>::max();
    [[nodiscard]] float width() const { return vertices == 0 ? 0.0f : maxX - minX; }
    [[nodiscard]] float height() const { return vertices == 0 ? 0.0f : maxY - minY; }
};

inline Drawn Measure(const engine::DrawList& list) {
    Drawn d;
    d.items = list.items().size();
    for (const engine::DrawItem& item : list.items()) {
        for (uint32_t i = 0; i < item.vertexCount; ++i) {
            // Vertices of all items share one array, so an item's own index counts from its first
            // vertex.
            const engine::Vertex& v = list.vertices()[item.firstVertex + i];
            ++d.vertices;
            d.maxAlpha = std::max(d.maxAlpha, v.color.a / 255.0f);
            d.minX = std::min(d.minX, v.position.x);
            d.maxX = std::max(d.maxX, v.position.x);
            d.minY = std::min(d.minY, v.position.y);
            d.maxY = std::max(d.maxY, v.position.y);
        }
    }
    return d;
}

inline Drawn Submit(engine::Renderer* r, engine::DrawList& list) {
    list.Clear();
    r->Submit(list);
    return Measure(list);
}

/// The plain and projectile effect templates registered; instances made from them.
class EffectDrawFixture : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        engine::Services::Configure(dir.Path(), 7);
        RegisterSkillTemplates();
    }
    // A missing template is recorded as a failure but does not stop the test, so the caller still
    // receives null.
    engine::GameObject* Make(std::string_view path, engine::Vector3 at = {0, 0, 0}) {
        engine::GameObject* go = engine::Instantiate(path);
        EXPECT_NE(go, nullptr) << path;
        if (go != nullptr) go->transform()->SetPosition(at);
        return go;
    }
    static EffectRenderer* RendererOf(engine::GameObject* go) {
        return go != nullptr ? go->GetComponent<EffectRenderer>() : nullptr;
    }
    TempDir dir;
    engine::DrawList list{engine::DrawSpace::World};
};

}  // namespace kestrix::test
