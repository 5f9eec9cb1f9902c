#include "ui/menus/LayoutParts.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/ProceduralTextures.h"
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace kestrix {

using engine::Vector2;

void LayoutGroup::Relayout() {
    const int cols = std::max(1, columns);
    int i = 0;
    for (engine::Transform* child : transform()->children()) {
        engine::GameObject* go = child->gameObject();
        if (!go->activeSelf()) continue;
        auto* r = go->GetComponent<engine::RectTransform>();
        if (r == nullptr) continue;
        const int row = i / cols;
        const int col = i % cols;
        r->SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
        r->SetPivot({0.0f, 1.0f});
        r->SetSizeDelta(cell);
        r->SetAnchoredPosition({padding.x + static_cast<float>(col) * (cell.x + spacing.x),
                                -(padding.y + static_cast<float>(row) * (cell.y + spacing.y))});
        ++i;
    }
}

Vector2 LayoutGroup::ContentSize() const {
    const int cols = std::max(1, columns);
    int n = 0;
    for (engine::Transform* child : transform()->children()) n += child->gameObject()->activeSelf() ? 1 : 0;
    const int rows = (n + cols - 1) / cols;
    const int usedCols = std::min(n, cols);
    auto span = [](int count, float size, float gap) {
        return count > 0 ? static_cast<float>(count) * size + static_cast<float>(count - 1) * gap : 0.0f;
    };
    return {2.0f * padding.x + span(usedCols, cell.x, spacing.x), 2.0f * padding.y + span(rows, cell.y, spacing.y)};
}

void LayoutPicture::Draw(engine::UIDrawContext& ctx) {
    if (!made_) {
        made_ = true;
        char name[96];
        engine::TextureHandle tex;
        switch (kind) {
            case Kind::Gradient:
                std::snprintf(name, sizeof name, "UI/Gradient/%08x-%08x-%c", from.ToRGBA8(), to.ToRGBA8(),
                              vertical ? 'v' : 'h');
                if (!ctx.textures.Find(name, tex)) {
                    tex = ctx.textures.Create(engine::procedural::LinearGradient(64, 64, from, to, vertical), name);
                    ctx.textures.Register(name, tex);
                }
                break;
            case Kind::Glow:
                std::snprintf(name, sizeof name, "UI/Glow");
                if (!ctx.textures.Find(name, tex)) {
                    tex = ctx.textures.Create(engine::procedural::RadialGlow(128), name);
                    ctx.textures.Register(name, tex);
                }
                break;
            case Kind::File: tex = ctx.textures.Load(path); break;
        }
        sprite = engine::Sprite::Whole(tex);
    }
    UIImage::Draw(ctx);
}

}  // namespace kestrix
