/*
 * Paints small images pixel by pixel from distance, gradient and noise formulas, and registers a
 * standard set of them in a texture store. The generators raise sizes to at least 1, evaluate
 * their formula at pixel centres and write through Put, which clamps and rounds to bytes. Round
 * shapes share CentreDistance, and antialiased edges come from Coverage. The same arguments give
 * the same image, noise included, because it depends only on its seed and lattice position.
 */
#include "engine/render/ProceduralTextures.h"

#include <algorithm>
#include <cmath>

namespace kestrix::engine::procedural {

namespace {
// Clamps first because converting an out-of-range float to uint8_t is undefined. Adding 0.5 rounds
// to nearest: 0.5 becomes 128 and 1.0 stays 255.
uint8_t Byte(float v) { return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); }

void Put(Image& img, int x, int y, Color c) {
    uint8_t* p = img.At(x, y);
    p[0] = Byte(c.r);
    p[1] = Byte(c.g);
    p[2] = Byte(c.b);
    p[3] = Byte(c.a);
}

// Distance from the centre of a square image, in pixels, sampled at pixel centres.
float CentreDistance(int size, int x, int y) {
    // The half-pixel shift makes the result symmetric. For size 4, h is 2 and columns 1 and 2 lie
    // at -0.5 and +0.5.
    float h = static_cast<float>(size) * 0.5f;
    float dx = static_cast<float>(x) + 0.5f - h;
    float dy = static_cast<float>(y) + 0.5f - h;
    return std::sqrt(dx * dx + dy * dy);
}

// Pixel coverage of the inside of an edge `d` pixels away (positive = inside).
float Coverage(float d, float softness = 1.0f) { return Mathf::Clamp01(d / std::max(softness, 1e-3f) + 0.5f); }

// Unsigned arithmetic wraps by definition, so overflow here is harmless and repeatable. The final
// shift folds the high bits into the low 16, which are the ones Lattice keeps.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Returns a value in 0..1 for a lattice point. The remainder is taken twice because % keeps the
// sign in C++: with 8 cells, x = -1 gives -1, then 7, and x = 8 gives 0.
float Lattice(int x, int y, int cells, uint32_t seed) {
    // Wrapping the lattice makes the noise tile seamlessly.
    uint32_t wx = static_cast<uint32_t>(((x % cells) + cells) % cells);
    uint32_t wy = static_cast<uint32_t>(((y % cells) + cells) % cells);
    return static_cast<float>(Hash(wx, wy, seed) & 0xffffu) / 65535.0f;
}

// Blends the four lattice values around the point. With u = 0.3 and 8 cells, fx is 2.4, so x0 is 2
// and tx 0.4, which the smoothing turns into 0.352. That curve is flat at both ends, so no creases
// show along cell borders.
float ValueNoise(float u, float v, int cells, uint32_t seed) {
    float fx = u * static_cast<float>(cells), fy = v * static_cast<float>(cells);
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
    tx = tx * tx * (3.0f - 2.0f * tx);
    ty = ty * ty * (3.0f - 2.0f * ty);
    float a = Lattice(x0, y0, cells, seed), b = Lattice(x0 + 1, y0, cells, seed);
    float c = Lattice(x0, y0 + 1, cells, seed), d = Lattice(x0 + 1, y0 + 1, cells, seed);
    float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}
}  // namespace

Image RadialGlow(int size, float falloff) {
    size = std::max(1, size);
    Image img(size, size);
    float radius = static_cast<float>(size) * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float r = CentreDistance(size, x, y) / radius;
            // Beyond the rim 1 - r is negative, and pow of a negative base with a fractional
            // exponent is NaN, hence the separate case. With falloff 2, halfway out gives alpha
            // 0.25.
            float a = r >= 1.0f ? 0.0f : std::pow(1.0f - r, std::max(falloff, 0.01f));
            Put(img, x, y, {1, 1, 1, a});
        }
    }
    return img;
}

Image LinearGradient(int width, int height, Color from, Color to, bool vertical) {
    width = std::max(1, width);
    height = std::max(1, height);
    Image img(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Sampling at centres means the end colours are approached but not reached: a width of
            // 4 gives t = 0.125, 0.375, 0.625 and 0.875.
            float t = vertical ? (static_cast<float>(y) + 0.5f) / static_cast<float>(height)
                               : (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
            Put(img, x, y, Lerp(from, to, t));
        }
    }
    return img;
}

Image RoundedRect(int width, int height, float radius, float border, Color fill, Color borderColor) {
    width = std::max(1, width);
    height = std::max(1, height);
    Image img(width, height);
    float hw = static_cast<float>(width) * 0.5f, hh = static_cast<float>(height) * 0.5f;
    // A radius above half the shorter side would make the inner box that the distance is measured
    // from negative in size.
    radius = Mathf::Clamp(radius, 0.0f, std::min(hw, hh));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Signed distance to the rounded box (negative inside).
            float px = std::fabs(static_cast<float>(x) + 0.5f - hw) - (hw - radius);
            float py = std::fabs(static_cast<float>(y) + 0.5f - hh) - (hh - radius);
            float ox = std::max(px, 0.0f), oy = std::max(py, 0.0f);
            // For a 64x64 box with radius 16, pixel (0,32) has px = 15.5 and py = -15.5, so d =
            // -0.5 and it is fully covered. Corner pixel (0,0) has both at 15.5, so d is about 5.9
            // and it is transparent.
            float d = std::sqrt(ox * ox + oy * oy) + std::min(std::max(px, py), 0.0f) - radius;
            float cover = Coverage(-d);
            // The border reaches from the edge inwards to d = -border. Without the test for zero,
            // antialiased edge pixels would still pick up some of borderColor.
            float borderMix = border > 0.0f ? Coverage(d + border) : 0.0f;
            Color c = Lerp(fill, borderColor, borderMix);
            c.a *= cover;
            Put(img, x, y, c);
        }
    }
    return img;
}

Image Ring(int size, float thickness, float softness) {
    size = std::max(1, size);
    Image img(size, size);
    // Half a pixel is held back so that, at the default softness, coverage falls to 0 exactly at
    // the image border. Size 128 and thickness 10 give a band from 53.5 to 63.5.
    float outer = static_cast<float>(size) * 0.5f - 0.5f;
    float inner = std::max(0.0f, outer - std::max(thickness, 0.5f));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float d = CentreDistance(size, x, y);
            float a = Coverage(outer - d, softness) * Coverage(d - inner, softness);
            Put(img, x, y, {1, 1, 1, a});
        }
    }
    return img;
}

Image SoftCircle(int size, float hardness) {
    size = std::max(1, size);
    Image img(size, size);
    float radius = static_cast<float>(size) * 0.5f;
    // The cap below 1 keeps the divisor 1 - hardness from becoming zero.
    hardness = Mathf::Clamp(hardness, 0.0f, 0.999f);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float r = CentreDistance(size, x, y) / radius;
            float t = Mathf::Clamp01((r - hardness) / (1.0f - hardness));
            float a = 1.0f - t * t * (3.0f - 2.0f * t);
            Put(img, x, y, {1, 1, 1, a});
        }
    }
    return img;
}

Image Noise(int width, int height, uint32_t seed, int cells, bool inAlpha) {
    width = std::max(1, width);
    height = std::max(1, height);
    cells = std::max(1, cells);
    Image img(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
            float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
            // The weights add up to 1, so n stays in 0..1. The second layer doubles the cell count
            // for finer detail; both counts are whole, so the sum still tiles at the image edges.
            float n = 0.65f * ValueNoise(u, v, cells, seed) + 0.35f * ValueNoise(u, v, cells * 2, seed + 1);
            Put(img, x, y, inAlpha ? Color{1, 1, 1, n} : Color{n, n, n, 1});
        }
    }
    return img;
}

int RegisterDefaults(TextureStore& store) {
    struct Entry {
        const char* name;
        Image image;
    };
    Entry entries[] = {
        {"Procedural/RadialGlow", RadialGlow(128, 2.0f)},
        {"Procedural/SoftCircle", SoftCircle(64, 0.5f)},
        {"Procedural/Ring", Ring(128, 10.0f)},
        {"Procedural/Noise", Noise(128, 128, 7, 8, true)},
        {"Procedural/Panel", RoundedRect(64, 64, 16.0f, 0.0f, Color::White(), Color::White())},
        {"Procedural/WhiteSquare", LinearGradient(4, 4, Color::White(), Color::White(), false)},
    };
    int made = 0;
    for (Entry& e : entries) {
        TextureHandle existing;
        // Names the store already knows keep their texture, and the returned count covers only
        // those created by this call.
        if (store.Find(e.name, existing)) continue;
        TextureHandle h = store.Create(std::move(e.image), e.name);
        store.Register(e.name, h);
        ++made;
    }
    return made;
}

}  // namespace kestrix::engine::procedural
