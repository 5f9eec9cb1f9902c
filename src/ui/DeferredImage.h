#pragma once

#include <string>

#include "engine/ui/UIImage.h"

namespace kestrix {

/// An image whose texture is found the first time it is drawn: runs that
/// never draw (the match simulator, headless fights) never decode or make it.
class DeferredImage : public engine::UIImage {
public:
    /// Makes the texture when the store has none under the path (drawn ones).
    using Maker = engine::TextureHandle (*)(engine::TextureStore& store);

    /// Resource path of the picture, or the name a maker registers it under ("" clears it).
    void SetPath(const std::string& path, Maker maker = nullptr);
    [[nodiscard]] const std::string& path() const { return path_; }
    void Draw(engine::UIDrawContext& ctx) override;

private:
    std::string path_;
    Maker maker_ = nullptr;
    bool loaded_ = true;
};

}  // namespace kestrix
