#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/RenderTypes.h"

struct SDL_Surface;
struct SDL_Texture;

namespace kestrix::engine {

struct RendererContext;

/// CPU pixels: RGBA8, straight (not premultiplied) alpha, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0) {}
    [[nodiscard]] bool empty() const { return width <= 0 || height <= 0; }
    [[nodiscard]] uint8_t* At(int x, int y) { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
    [[nodiscard]] const uint8_t* At(int x, int y) const {
        return rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
    }
};

enum class TextureFilter : uint8_t { Linear, Nearest };

/// The world's textures. Pixels are kept on the CPU, so textures exist
/// without any renderer (headless runs, tests) and survive a renderer being
/// recreated: each one is uploaded lazily to whichever renderer draws it.
///
/// Reach it with World::Current()->Service<TextureStore>() or the Textures
/// helpers below. Handle 0 is a 1x1 white texture that always exists.
class TextureStore : public WorldSystem {
public:
    TextureStore();
    ~TextureStore() override;

    /// A texture from pixels (empty images are refused: white handle + a log line).
    TextureHandle Create(Image image, std::string_view name = {});
    TextureHandle CreateFromPixels(int width, int height, std::span<const uint8_t> rgba, std::string_view name = {});
    /// Copies a surface of any pixel format (SDL_ttf text, IMG_Load results).
    TextureHandle CreateFromSurface(SDL_Surface* surface, std::string_view name = {});
    /// Replaces a texture's pixels (size may change); it is re-uploaded when next drawn.
    bool Update(TextureHandle texture, Image image);
    bool UpdateFromSurface(TextureHandle texture, SDL_Surface* surface);

    /// `content/<path>.png` through SDL2_image, cached by path. A texture
    /// registered under `path` (procedural ones) is returned first. On failure
    /// logs one line and returns the white texture.
    TextureHandle Load(std::string_view path);
    /// Gives a texture a name Load and Find answer to.
    void Register(std::string_view name, TextureHandle texture);
    /// The texture registered or loaded under `name`; false when there is none.
    [[nodiscard]] bool Find(std::string_view name, TextureHandle& out) const;

    /// Frees the pixels and any uploaded copy; the handle reads as missing
    /// afterwards. The white texture cannot be destroyed.
    void Destroy(TextureHandle texture);

    [[nodiscard]] bool IsValid(TextureHandle texture) const;
    [[nodiscard]] int Width(TextureHandle texture) const;
    [[nodiscard]] int Height(TextureHandle texture) const;
    /// CPU pixels (nullptr for a missing handle).
    [[nodiscard]] const Image* Pixels(TextureHandle texture) const;
    void SetFilter(TextureHandle texture, TextureFilter filter);
    [[nodiscard]] TextureFilter Filter(TextureHandle texture) const;
    /// Changes whenever the pixels do (Update); 0 for a missing handle.
    [[nodiscard]] uint32_t Version(TextureHandle texture) const;

    /// A greyscale copy (luma, same alpha), made once and cached; the look of
    /// disabled interface elements.
    TextureHandle Greyscale(TextureHandle texture);

    /// The uploaded copy for `context`'s renderer, uploading when needed.
    /// nullptr for a missing handle or when the upload fails (logged once).
    [[nodiscard]] SDL_Texture* Acquire(TextureHandle texture, const std::shared_ptr<RendererContext>& context);
    /// Drops every uploaded copy (pixels stay).
    void ReleaseGpu();

    [[nodiscard]] size_t Count() const;

private:
    struct Slot;
    Slot* Get(TextureHandle texture);
    const Slot* Get(TextureHandle texture) const;
    void FreeGpu(Slot& slot);

    std::vector<std::unique_ptr<Slot>> slots_;
    std::vector<uint32_t> freeIds_;
    std::unordered_map<std::string, TextureHandle> names_;
    uint32_t nextVersion_ = 2;  // store-wide, so a reused slot never repeats a version
};

/// The current world's texture store, in short.
namespace Textures {
TextureStore& Store();
inline TextureHandle Load(std::string_view path) { return Store().Load(path); }
inline TextureHandle Create(Image image, std::string_view name = {}) { return Store().Create(std::move(image), name); }
inline TextureHandle CreateFromSurface(SDL_Surface* surface) { return Store().CreateFromSurface(surface); }
inline TextureHandle Greyscale(TextureHandle texture) { return Store().Greyscale(texture); }
}  // namespace Textures

/// Converts any surface to an Image (false with a log line when SDL cannot).
[[nodiscard]] bool SurfaceToImage(SDL_Surface* surface, Image& out);

}  // namespace kestrix::engine
