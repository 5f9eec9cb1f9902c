#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/render/RenderTypes.h"
#include "engine/render/Texture.h"

namespace kestrix::engine {

/// Whole-pixel rectangle, x0/y0 inclusive, x1/y1 exclusive.
struct RectI {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    [[nodiscard]] bool empty() const { return x1 <= x0 || y1 <= y0; }
    constexpr bool operator==(const RectI&) const = default;
};

/// What a mesh samples: CPU pixels of a texture (straight alpha RGBA8) and its filter.
/// A null `rgba` draws the vertex colours alone (the white texture).
struct RasterTexture {
    const uint8_t* rgba = nullptr;
    int width = 0;
    int height = 0;
    TextureFilter filter = TextureFilter::Nearest;
    /// When every texel is white (glows, rings, glyphs): the alpha plane
    /// alone, so drawing samples one byte instead of four channels. It has a
    /// one-texel border copied from the edges: (width + 2) x (height + 2)
    /// bytes, texel (x, y) at [(y + 1) * (width + 2) + x + 1]. View makes it.
    const uint8_t* alpha = nullptr;
    /// Other textures: the texels again with the same one-texel border
    /// (stride width + 2), for filtering without clamps. Optional.
    const uint32_t* bordered = nullptr;
};

/// Our own rasteriser for off-screen and software drawing: textured,
/// vertex-coloured triangles with straight alpha into an RGBA8 buffer
/// (bytes R, G, B, A), blending as SDL's BLEND, ADD and MOD modes do:
///   Normal:   dst = src * srcA + dst * (1 - srcA)
///   Additive: dst = dst + src * srcA (clamped)
///   Multiply: dst = dst * src (alpha ignored)
/// where src = texel * vertex colour.
///
/// Coverage is exact at pixel centres on a 1/256 px grid with a top-left
/// fill rule, so triangles sharing an edge cover every pixel once. uv is
/// interpolated affinely. Axis-aligned rectangles (two triangles on a
/// diagonal) become span fills with the same coverage and uv.
///
/// Draw calls only record work; Flush runs it over horizontal bands of the
/// buffer on a small pool of threads. Bands never share a row and each pixel
/// is computed from the primitive alone, so the picture is the same with any
/// thread count. Storage is kept between frames: after warm-up nothing is allocated.
class SoftwareRasterizer {
public:
    SoftwareRasterizer(int width, int height);
    ~SoftwareRasterizer();
    SoftwareRasterizer(const SoftwareRasterizer&) = delete;
    SoftwareRasterizer& operator=(const SoftwareRasterizer&) = delete;

    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    /// Resizes the buffer (contents are lost, pixels() may move); pending work is dropped.
    void Resize(int width, int height);

    /// RGBA8 pixels, rows top to bottom, `width() * 4` bytes per row. Call Flush first.
    [[nodiscard]] uint8_t* pixels() { return reinterpret_cast<uint8_t*>(buffer_.data()); }
    [[nodiscard]] const uint8_t* pixels() const { return reinterpret_cast<const uint8_t*>(buffer_.data()); }

    /// Threads Flush uses (the calling one included). 0 picks the default:
    /// KESTRIX_RENDER_THREADS when set, else the hardware threads, at most 8.
    void SetThreadCount(int threads);
    [[nodiscard]] int threadCount() const { return threads_; }
    [[nodiscard]] static int DefaultThreadCount();

    /// Fills `rect` (clipped to the buffer) with `color`, no blending.
    void Fill(RectI rect, Color32 color);
    /// Triangles of `vertices` (positions in buffer pixels) by `indices`, clipped to `clip`.
    void DrawMesh(const RasterTexture& texture, BlendMode blend, RectI clip, std::span<const Vertex> vertices,
                  std::span<const uint16_t> indices);
    /// The same with 32-bit indices.
    void DrawMesh(const RasterTexture& texture, BlendMode blend, RectI clip, std::span<const Vertex> vertices,
                  std::span<const int> indices);

    /// Runs everything recorded since the last Flush, in order.
    void Flush();
    [[nodiscard]] bool pending() const { return !commands_.empty(); }

    /// The RasterTexture of a store texture: pixels, filter and flags worked
    /// out once per pixel version and cached. False for a missing handle.
    [[nodiscard]] bool View(const TextureStore& store, TextureHandle texture, RasterTexture& out);

    // Primitive records (public for the band workers in the source file).
    struct Triangle;
    struct Rectangle;
    struct Command;

private:
    template <class Index>
    void AddMesh(const RasterTexture& texture, BlendMode blend, RectI clip, std::span<const Vertex> vertices,
                 std::span<const Index> indices);
    Command& OpenCommand(int kind, const RasterTexture& texture, BlendMode blend, RectI clip);
    void RunBand(int y0, int y1);
    static void RunBandJob(void* self, int band);

    struct Pool;
    struct CachedTexture {
        // What the planes were made from: the same handle in another store,
        // or pixels replaced, must not reuse them.
        const TextureStore* store = nullptr;
        const uint8_t* pixels = nullptr;
        int width = 0;
        int height = 0;
        uint32_t version = 0;
        std::vector<uint8_t> alpha;      // empty unless every texel is white
        std::vector<uint32_t> bordered;  // RGBA with a border, for other textures
    };

    int width_ = 0;
    int height_ = 0;
    std::vector<uint32_t> buffer_;
    std::vector<Command> commands_;
    std::vector<Triangle> triangles_;
    std::vector<Rectangle> rectangles_;
    std::vector<RasterTexture> textures_;  // per command
    int threads_ = 1;
    int bands_ = 1;
    int bandHeight_ = 0;
    std::unique_ptr<Pool> pool_;
    std::unordered_map<uint32_t, CachedTexture> textureCache_;
};

}  // namespace kestrix::engine
