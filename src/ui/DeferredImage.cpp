/*
 * SetPath records a request and Draw resolves it once: first from the texture store, then through
 * the maker or a plain load.
 */
#include "ui/DeferredImage.h"

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace kestrix {

void DeferredImage::SetPath(const std::string& path, Maker maker) {
    // Repeating the same pair keeps the sprite already resolved.
    if (path == path_ && maker == maker_) return;
    path_ = path;
    maker_ = maker;
    loaded_ = false;
}

void DeferredImage::Draw(engine::UIDrawContext& ctx) {
    if (!loaded_) {
        // Set before the lookup, so one that yields nothing is not retried every frame.
        loaded_ = true;
        engine::TextureHandle tex;
        if (path_.empty()) {
            sprite = engine::Sprite{};
        } else if (ctx.textures.Find(path_, tex)) {
            sprite = engine::Sprite::Whole(tex);
        } else {
            sprite = engine::Sprite::Whole(maker_ != nullptr ? maker_(ctx.textures) : ctx.textures.Load(path_));
        }
    }
    if (path_.empty()) return;
    UIImage::Draw(ctx);
}

}  // namespace kestrix
