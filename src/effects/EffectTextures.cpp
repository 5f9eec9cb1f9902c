/*
 * Paints the soft-edged effect pictures on the CPU and keeps their texture handles, so a repeated
 * request returns the stored one. Each accessor looks up a flag or key first; on a miss it gets an
 * image, from a painter here or from the engine's procedural helpers, passes it through Make into
 * the texture store and raises the made_ counter. The painters work in normalised coordinates,
 * shape their edges with Smooth and write through PutAlpha. Beam pieces are cached by shape
 * parameters instead of one flag, with sheath and core made as a pair.
 */
#include "effects/EffectTextures.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/render/ProceduralTextures.h"
#include "engine/render/Texture.h"

namespace kestrix {

using engine::Image;
using engine::TextureHandle;

namespace {

constexpr float kPi = 3.14159265358979f;

// Eased step from 0 at e0 to 1 at e1, flat at both ends so edges show no crease; a quarter of the
// way gives 0.156. The two edges must differ, since their distance is the divisor.
float Smooth(float e0, float e1, float x) {
    float t = engine::Mathf::Clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

void PutAlpha(Image& img, int x, int y, float a) {
    uint8_t* p = img.At(x, y);
    p[0] = p[1] = p[2] = 255;
    // Clamping comes before the cast because a float outside the byte's range has no defined
    // conversion; the added half rounds to nearest, so 0.5 becomes 128.
    p[3] = static_cast<uint8_t>(engine::Mathf::Clamp01(a) * 255.0f + 0.5f);
}

TextureHandle Make(Image image, const std::string& name) {
    engine::TextureStore& store = engine::Textures::Store();
    TextureHandle h = store.Create(std::move(image), name);
    store.SetFilter(h, engine::TextureFilter::Linear);
    return h;
}

// Half-thickness (in -1..1 of the picture's height) of a beam layer at u
// (0..1 along the piece). The band of the middle has half-thickness 1 for the
// sheath; caps round it off at the hands and flare it at the head.
float Envelope(BeamPieceKind piece, float u) {
    switch (piece) {
        case BeamPieceKind::Middle: return 1.0f;
        case BeamPieceKind::Start: {
            // A disc around the hands (u = 0.4) melting into the band.
            if (u >= 0.4f) return 1.0f;
            float d = (0.4f - u) / 0.4f;
            return std::sqrt(std::max(0.0f, 1.0f - d * d));
        }
        case BeamPieceKind::End: {
            // The band (drawn slightly smaller here: this piece is taller) swells into a head.
            constexpr float kBand = 24.0f / 28.0f;
            if (u < 0.35f) return kBand;
            // Starts at kBand and reaches 1 at u = 0.62, where the closing arc also starts at 1,
            // so the outline has no step.
            if (u < 0.62f) return kBand + (1.0f - kBand) * Smooth(0.35f, 0.62f, u);
            float d = (u - 0.62f) / 0.38f;
            return std::sqrt(std::max(0.0f, 1.0f - d * d));
        }
    }
    return 1.0f;
}

Image BeamImage(const EffectShape& s, bool core) {
    Image img(s.pixelWidth, s.pixelHeight);
    const float coreHalf = s.coreFraction;  // of the half-height
    for (int y = 0; y < s.pixelHeight; ++y) {
        // Samples at pixel centres, so the picture is symmetric: with 4 rows v is -0.75, -0.25,
        // 0.25, 0.75.
        float v = ((static_cast<float>(y) + 0.5f) / static_cast<float>(s.pixelHeight)) * 2.0f - 1.0f;
        for (int x = 0; x < s.pixelWidth; ++x) {
            float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(s.pixelWidth);
            float e = Envelope(s.piece, u);
            float a = 0.0f;
            // The outline shrinks towards zero at rounded ends; skipping those columns keeps the
            // division by e finite and leaves them transparent.
            if (e > 1e-3f) {
                float r = std::fabs(v) / e;
                if (core) {
                    // With a coreFraction of 0.4 the core is solid out to r = 0.22 and gone at
                    // 0.4. Because r is relative to the envelope, it narrows along with the
                    // sheath.
                    a = 1.0f - Smooth(coreHalf * 0.55f, coreHalf, r);
                } else {
                    a = (1.0f - Smooth(0.45f, 1.0f, r)) * 0.9f;
                }
                // Energy bands along the middle: one period per tile, so repeats meet seamlessly.
                if (s.piece == BeamPieceKind::Middle) {
                    float ripple = 0.5f + 0.5f * std::cos(2.0f * kPi * u);
                    a *= core ? 0.88f + 0.12f * ripple : 0.75f + 0.25f * ripple;
                }
                // The head's rays.
                if (s.piece == BeamPieceKind::End && !core && u > 0.5f) {
                    // Angles are taken around u = 0.62, the point where the head starts to close.
                    // Seven whole waves fit in a turn, so the rays join up behind it; they dim
                    // alpha to 0.6 at the lowest.
                    float ang = std::atan2(v, (u - 0.62f) * 2.0f);
                    a *= 0.8f + 0.2f * std::cos(ang * 7.0f);
                }
            }
            PutAlpha(img, x, y, a);
        }
    }
    return img;
}

Image TongueImage() {
    constexpr int kW = 32, kH = 64;
    Image img(kW, kH);
    for (int y = 0; y < kH; ++y) {
        float t = 1.0f - (static_cast<float>(y) + 0.5f) / static_cast<float>(kH);  // 0 at the bottom
        // A full round body low down, licking up to a soft tip.
        float w = t < 0.3f ? std::sin(0.5f * kPi * t / 0.3f) : std::pow(1.0f - (t - 0.3f) / 0.7f, 0.75f);
        for (int x = 0; x < kW; ++x) {
            float u = std::fabs((static_cast<float>(x) + 0.5f) / static_cast<float>(kW) * 2.0f - 1.0f);
            float a = w > 1e-3f ? 1.0f - Smooth(0.1f * w, w, u) : 0.0f;
            a *= 1.0f - 0.6f * t * t;  // brightest low down, thin at the tip
            PutAlpha(img, x, y, a);
        }
    }
    return img;
}

Image VignetteImage() {
    constexpr int kSize = 64;
    Image img(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            float dx = (static_cast<float>(x) + 0.5f) / kSize * 2.0f - 1.0f;
            float dy = (static_cast<float>(y) + 0.5f) / kSize * 2.0f - 1.0f;
            // Dividing by the square root of 2 puts r = 1 at the corners; the middle of an edge,
            // at about 0.71, gets roughly 0.66 alpha.
            float r = std::sqrt(dx * dx + dy * dy) / std::sqrt(2.0f);
            PutAlpha(img, x, y, Smooth(0.25f, 1.0f, r));
        }
    }
    return img;
}

}  // namespace

TextureHandle EffectTextures::Glow(float falloff) {
    // The rounded step is both the array index and the falloff used: 2.34 shares step 23 with 2.3.
    // The clamp keeps the index in bounds, so 0 becomes 0.1 and 9 becomes 5.0.
    int step = std::clamp(static_cast<int>(std::lround(falloff * 10.0f)), 1, kGlowSteps - 1);
    if (!glowMade_[step]) {
        glowMade_[step] = true;
        glows_[step] = Make(engine::procedural::RadialGlow(64, static_cast<float>(step) / 10.0f),
                            "Effects/Glow" + std::to_string(step));
        ++made_;
    }
    return glows_[step];
}

TextureHandle EffectTextures::Dot() {
    if (!dotMade_) {
        dotMade_ = true;
        dot_ = Make(engine::procedural::SoftCircle(32, 0.3f), "Effects/Dot");
        ++made_;
    }
    return dot_;
}

TextureHandle EffectTextures::Tongue() {
    if (!tongueMade_) {
        tongueMade_ = true;
        tongue_ = Make(TongueImage(), "Effects/Tongue");
        ++made_;
    }
    return tongue_;
}

TextureHandle EffectTextures::Vignette() {
    if (!vignetteMade_) {
        vignetteMade_ = true;
        vignette_ = Make(VignetteImage(), "Effects/Vignette");
        ++made_;
    }
    return vignette_;
}

TextureHandle EffectTextures::BeamLayer(const EffectShape& piece, bool core) {
    BeamEntry* free = nullptr;
    for (BeamEntry& e : beams_) {
        // All four values must match exactly, as they are what BeamImage reads from the shape; a
        // field newly used there has to join this key and the entry.
        if (e.used && e.piece == piece.piece && e.width == piece.pixelWidth && e.height == piece.pixelHeight &&
            e.coreFraction == piece.coreFraction) {
            return core ? e.core : e.sheath;
        }
        if (!e.used && free == nullptr) free = &e;
    }
    if (free == nullptr) free = &beams_.back();  // more piece variants than slots: the last is remade
    free->used = true;
    free->piece = piece.piece;
    free->width = piece.pixelWidth;
    free->height = piece.pixelHeight;
    free->coreFraction = piece.coreFraction;
    const std::string base = "Effects/Beam" + std::to_string(static_cast<int>(piece.piece)) + "_" +
                             std::to_string(piece.pixelWidth) + "x" + std::to_string(piece.pixelHeight);
    // Both layers are made at once, so the single used flag vouches for either handle whichever
    // layer was asked for first.
    free->sheath = Make(BeamImage(piece, false), base + "/sheath");
    free->core = Make(BeamImage(piece, true), base + "/core");
    made_ += 2;
    return core ? free->core : free->sheath;
}

}  // namespace kestrix
