/*
 * Records fills and triangle meshes as commands and draws them into a 32-bit pixel buffer on the
 * CPU when flushed. AddMesh snaps vertices, turns suitable triangle pairs into rectangles and
 * prepares edge functions and attribute planes for the rest. Flush splits the picture into
 * horizontal bands shared between worker threads and the caller; each band replays the commands in
 * order, so overlapping draws blend in submission order. A span function chosen by blend mode,
 * sampling and colour variation writes each row. Recorded textures are raw pointers, so their
 * pixels and planes must stay alive and unchanged until Flush returns.
 */
#include "engine/render/SoftwareRasterizer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/Log.h"

namespace kestrix::engine {

namespace {
// Positions snap to 1/256 px; edge functions are exact 64-bit integers.
constexpr int kSubBits = 8;
// One pixel is 256 steps and its centre lies 128 steps in, so a corner at 2.5 px snaps to 640.
constexpr int64_t kSub = int64_t{1} << kSubBits;
constexpr int64_t kHalf = kSub / 2;
// Beyond this (px) the edge products could leave int64; nothing real is that far out.
constexpr float kMaxCoord = 1.0e6f;

// Forces inlining even where the compiler's own heuristics would decline it.
#define KX_INLINE inline __attribute__((always_inline))

// For triangles and rectangles the kind decides which array a command's first and count refer to;
// a fill uses neither.
enum Kind : uint8_t { kFill, kTriangles, kRectangles };
// None draws with the vertex colour alone. The Alpha forms read one coverage byte per texel and
// take red, green and blue from the vertex colour.
enum class Sample : uint8_t { None, Nearest, Linear, AlphaNearest, AlphaLinear };

// Integer division truncates toward zero, so a negative quotient with a remainder is lowered by
// one: -5 / 2 gives -2 and becomes -3. The divisor must be positive.
inline int64_t FloorDiv(int64_t n, int64_t d) {
    int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}
// Ceiling by way of the negated floor: for 5 / 2, FloorDiv(-5, 2) is -3, so the result is 3.
inline int64_t CeilDiv(int64_t n, int64_t d) { return -FloorDiv(-n, d); }

// a * b / 255, rounded.
inline uint32_t Mul255(uint32_t a, uint32_t b) {
    // Needs no division for byte inputs. 255 * 255 + 128 = 65153; adding its own high byte, 254,
    // gives 65407, and the shift returns 255.
    uint32_t x = a * b + 128;
    return (x + (x >> 8)) >> 8;
}

// memcpy reads four bytes without needing alignment. On a little-endian machine red lands in the
// low byte, the layout that Pack builds.
inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Red goes in the low byte and alpha in the top one, so opaque red is 0xFF0000FF.
inline uint32_t Pack(Color32 c) {
    return static_cast<uint32_t>(c.r) | static_cast<uint32_t>(c.g) << 8 | static_cast<uint32_t>(c.b) << 16 |
           static_cast<uint32_t>(c.a) << 24;
}

// Packed lerp of all four channels by w/256.
inline uint32_t Lerp4(uint32_t a, uint32_t b, uint32_t w) {
    // Two channels share a word with eight spare bits above each. Their weighted sum is at most
    // 255 * 256 = 65280, so nothing carries into the neighbour. The shift truncates: halfway from
    // 0 to 255 gives 127.
    const uint32_t iw = 256 - w;
    uint32_t rb = (((a & 0x00FF00FFu) * iw + (b & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    uint32_t ga = ((((a >> 8) & 0x00FF00FFu) * iw + ((b >> 8) & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    return rb | (ga << 8);
}

// Stores one pixel value `n` times, four at a time where it can.
KX_INLINE void FillPixels(uint32_t* dst, int n, uint32_t value) {
    // The vector loop leaves at most three pixels to the scalar loop, which does all of them
    // without SSE2. An n of zero or less writes nothing.
    int i = 0;
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi32(static_cast<int>(value));
    for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), v);
#endif
    for (; i < n; ++i) dst[i] = value;
}

// Input for one row's span: values at the centre of its first pixel, and their change per pixel to
// the right. Flat-colour span functions read flat, the others read c and dc.
struct SpanState {
    float u = 0, v = 0, dudx = 0, dvdx = 0;  // texel units
    float c[4] = {0, 0, 0, 0};               // 0..255
    float dc[4] = {0, 0, 0, 0};
    Color32 flat;
    bool rowConstantV = false;  // v does not change along the span (rectangles)
};

// Texture coordinates step in 16.16 fixed point along a span; 64 bits so
// stray uv far outside 0..1 cannot overflow.
KX_INLINE int64_t ToFixed(float v) {
    // Clamping comes before the cast so the result always fits. 1.5 texels becomes 98304.
    const float c = std::clamp(v, -65536.0f, 65536.0f * 256.0f);
    return static_cast<int64_t>(static_cast<double>(c) * 65536.0);
}

// Returns one texel, or a mix of four, for coordinates in texels times 65536. Positions outside
// the texture take the edge texel.
template <Sample S>
KX_INLINE uint32_t Fetch(const RasterTexture& t, int64_t fu, int64_t fv) {
    const int w = t.width, h = t.height;
    if constexpr (S == Sample::Nearest) {
        // The shift floors negative values too, so -0.25 gives column -1 before the clamp makes it
        // 0.
        const int x = static_cast<int>(std::clamp<int64_t>(fu >> 16, 0, w - 1));
        const int y = static_cast<int>(std::clamp<int64_t>(fv >> 16, 0, h - 1));
        return Load32(t.rgba + (static_cast<size_t>(y) * w + x) * 4);
    } else {
        // Texel centres at +0.5; edges clamp.
        const int64_t gu = fu - 32768, gv = fv - 32768;
        // After the half-texel shift 2.25 is 1.75: texels 1 and 2 are mixed with a weight of 192
        // out of 256 on texel 2. At 0.25 the floor is -1 and both clamped columns are texel 0.
        const int64_t xi = gu >> 16, yi = gv >> 16;
        const uint32_t wx = static_cast<uint32_t>((gu >> 8) & 255), wy = static_cast<uint32_t>((gv >> 8) & 255);
        const int x0 = static_cast<int>(std::clamp<int64_t>(xi, 0, w - 1));
        const int x1 = static_cast<int>(std::clamp<int64_t>(xi + 1, 0, w - 1));
        const int y0 = static_cast<int>(std::clamp<int64_t>(yi, 0, h - 1));
        const int y1 = static_cast<int>(std::clamp<int64_t>(yi + 1, 0, h - 1));
        // The widening cast comes first so that the product is not computed in int.
        const uint8_t* r0 = t.rgba + static_cast<size_t>(y0) * w * 4;
        const uint8_t* r1 = t.rgba + static_cast<size_t>(y1) * w * 4;
        uint32_t top = Lerp4(Load32(r0 + x0 * 4), Load32(r0 + x1 * 4), wx);
        uint32_t bottom = Lerp4(Load32(r1 + x0 * 4), Load32(r1 + x1 * 4), wx);
        return Lerp4(top, bottom, wy);
    }
}

// The alpha plane has a one-texel border copied from the edges (stride
// width + 2), so a bilinear footprint needs one clamp per axis, none inside.
KX_INLINE const uint8_t* AlphaRow(const RasterTexture& t, int y) {
    // Returns the address of column 0 of row y, where y may run from -1 to the height and columns
    // from -1 to the width. In a texture 4 wide the stride is 6, and row 0 starts at byte 7.
    return t.alpha + static_cast<size_t>(y + 1) * static_cast<size_t>(t.width + 2) + 1;
}

// Coverage counterpart of Fetch that reads only the alpha plane and returns 0 to 255.
template <Sample S>
KX_INLINE uint32_t FetchAlpha(const RasterTexture& t, int64_t fu, int64_t fv) {
    const int w = t.width, h = t.height;
    if constexpr (S == Sample::AlphaNearest) {
        const int x = static_cast<int>(std::clamp<int64_t>(fu >> 16, 0, w - 1));
        const int y = static_cast<int>(std::clamp<int64_t>(fv >> 16, 0, h - 1));
        return AlphaRow(t, y)[x];
    } else {
        // Columns -1 and w - 1 are the outermost ones whose right neighbour still exists in the
        // bordered plane. When the clamp acts, both texels of the pair are the same edge value, so
        // the leftover weight has no effect.
        const int64_t gu = fu - 32768, gv = fv - 32768;
        const int xi = static_cast<int>(std::clamp<int64_t>(gu >> 16, -1, w - 1));
        const int yi = static_cast<int>(std::clamp<int64_t>(gv >> 16, -1, h - 1));
        const int wx = static_cast<int>((gu >> 8) & 255), wy = static_cast<int>((gv >> 8) & 255);
        const uint8_t* r0 = AlphaRow(t, yi) + xi;
        const uint8_t* r1 = r0 + (t.width + 2);
        // Both passes keep full precision and round once. Halfway between 0 and 255 gives 32640 in
        // each row, and (32640 * 256 + 32768) >> 16 is 128.
        const int top = r0[0] * 256 + (r0[1] - r0[0]) * wx;
        const int bottom = r1[0] * 256 + (r1[1] - r1[0]) * wx;
        return static_cast<uint32_t>((top * 256 + (bottom - top) * wy + 32768) >> 16);
    }
}

// Whether a span's texture coordinate stays where the bordered footprint
// needs no clamping: [-0.5, size + 0.5) texels at both ends (it is linear).
KX_INLINE bool FootprintInside(int64_t start, int64_t step, int n, int size) {
    // At the lower limit the shifted coordinate falls on column -1, the left border; just below
    // the upper limit it falls on size - 1, whose right neighbour is the other border. The size
    // limit lets callers narrow coordinates to 32 bits, since 16384 << 16 is 2^30.
    const int64_t end = start + step * (n - 1);
    const int64_t lo = -32768, hi = (static_cast<int64_t>(size) << 16) + 32768;
    return start >= lo && start < hi && end >= lo && end < hi && size <= 16384;
}

// Bilinear coverage of `n` pixels from the alpha plane, times `ca`.
KX_INLINE void AlphaCoverage(const RasterTexture& t, int64_t fu, int64_t fv, int64_t du, int64_t dv, int n, uint32_t ca,
                             uint8_t* out) {
    // The unclamped route needs both axes inside for all n pixels; otherwise each pixel goes
    // through the clamping fetch.
    if (FootprintInside(fu, du, n, t.width) && FootprintInside(fv, dv, n, t.height)) {
        // Same lattice and weights as FetchAlpha, in 32 bits with no clamps.
        const int stride = t.width + 2;
        const uint8_t* base = t.alpha + stride + 1;
        auto gu = static_cast<int32_t>(fu - 32768), gv = static_cast<int32_t>(fv - 32768);
        // For a single pixel the range test sees only the start, so the step may be too large for
        // 32 bits and is not narrowed.
        const auto su = n > 1 ? static_cast<int32_t>(du) : 0, sv = n > 1 ? static_cast<int32_t>(dv) : 0;
        for (int k = 0; k < n; ++k) {
            const uint8_t* p = base + (gv >> 16) * stride + (gu >> 16);
            const int wx = (gu >> 8) & 255, wy = (gv >> 8) & 255;
            const int top = p[0] * 256 + (p[1] - p[0]) * wx;
            const int bottom = p[stride] * 256 + (p[stride + 1] - p[stride]) * wx;
            const auto a = static_cast<uint32_t>((top * 256 + (bottom - top) * wy + 32768) >> 16);
            // Leaving out the multiply at 255 changes nothing, because Mul255(a, 255) is a.
            out[k] = static_cast<uint8_t>(ca == 255 ? a : Mul255(a, ca));
            // The step after the last pixel is left out: it would leave the tested range and could
            // overflow the 32-bit coordinate.
            if (k + 1 < n) {
                gu += su;
                gv += sv;
            }
        }
        return;
    }
    for (int k = 0; k < n; ++k) {
        out[k] = static_cast<uint8_t>(Mul255(FetchAlpha<Sample::AlphaLinear>(t, fu, fv), ca));
        fu += du;
        fv += dv;
    }
}

// Adding a half before the truncating cast rounds positive values. The clamp catches interpolated
// colours that run past their corner values: 255.7 becomes 256 and then 255, and -2 becomes 0.
KX_INLINE uint32_t ToByte(float v) {
    int i = static_cast<int>(v + 0.5f);
    return static_cast<uint32_t>(std::clamp(i, 0, 255));
}

// Per 16-bit lane of two packed channels: x / 255, rounded (x <= 255 * 255).
KX_INLINE uint32_t Div255x2(uint32_t x) {
    // Each lane is rounded as in Mul255 and peaks at 65025 + 128 + 254 = 65407, so the low lane
    // never carries into the high one.
    x += 0x00800080u;
    return ((x + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// Blends one source colour with straight alpha into the target pixel d and returns the new pixel.
// All source arguments must be 0 to 255; red and blue share one word, as do green and alpha.
template <BlendMode B>
KX_INLINE uint32_t BlendPixel(uint32_t d, uint32_t sr, uint32_t sg, uint32_t sb, uint32_t sa) {
    if constexpr (B == BlendMode::Normal) {
        const uint32_t ia = 255 - sa;
        // The two weights add up to 255, which keeps each lane within the range Div255x2 accepts.
        // Source 200 at alpha 128 over 100 is 25600 + 12700 = 38300, which gives 150.
        const uint32_t rb = Div255x2((sr | sb << 16) * sa + (d & 0x00FF00FFu) * ia);
        // The constant 255 sits in the alpha lane in place of a source channel, so blending onto
        // an opaque pixel leaves its alpha at 255.
        const uint32_t ga = Div255x2((sg | 255u << 16) * sa + ((d >> 8) & 0x00FF00FFu) * ia);
        return rb | ga << 8;
    } else if constexpr (B == BlendMode::Additive) {
        uint32_t rb = (d & 0x00FF00FFu) + Div255x2((sr | sb << 16) * sa);
        uint32_t g = ((d >> 8) & 255u) + Mul255(sg, sa);
        // A sum above 255 has bit 8 of its lane set. That bit times 255 sets the eight bits below:
        // 200 + 100 = 300 becomes 511, and the final mask leaves 255.
        rb |= ((rb >> 8) & 0x00010001u) * 255u;  // saturate each lane
        g = std::min(g, 255u);
        return (rb & 0x00FF00FFu) | g << 8 | (d & 0xFF000000u);
    } else {
        // Source alpha plays no part in Multiply; the colour alone scales the target, and the
        // target keeps its alpha.
        const uint32_t rb = Div255x2(((d & 255u) * sr) | (((d >> 16) & 255u) * sb) << 16);
        const uint32_t g = Mul255((d >> 8) & 255u, sg);
        return rb | g << 8 | (d & 0xFF000000u);
    }
}

// Blends `n` pixels with one colour and a coverage per pixel (`alpha`,
// already multiplied by the colour's alpha). Same arithmetic as BlendPixel.
template <BlendMode B>
void BlendCoverage(uint32_t* dst, const uint8_t* alpha, int n, Color32 c) {
    // Meant for Normal and Additive only: the vector loop treats any mode other than Normal as
    // Additive, and ShadeSpan sends no Multiply here.
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // Normal keeps dst alpha as sa + da * (1 - sa): colour alpha lane 255. Additive adds nothing to alpha.
    const __m128i colour =
        _mm_set_epi16(B == BlendMode::Normal ? 255 : 0, c.b, c.g, c.r, B == BlendMode::Normal ? 255 : 0, c.b, c.g, c.r);
    const __m128i bias = _mm_set1_epi16(128);
    const __m128i full = _mm_set1_epi16(255);
    // Mul255 on eight lanes at once. A product of two bytes plus both rounding terms still fits an
    // unsigned 16-bit lane.
    auto div255 = [&](__m128i x) {
        x = _mm_add_epi16(x, bias);
        return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
    };
    for (; i + 4 <= n; i += 4) {
        uint32_t a4;
        std::memcpy(&a4, alpha + i, 4);
        // Zero coverage leaves the target unchanged in both modes, so a fully empty group needs no
        // load or store.
        if (a4 == 0) continue;
        __m128i a = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(a4)), zero);  // 4 x u16
        a = _mm_unpacklo_epi16(a, a);                                                  // a0 a0 a1 a1 a2 a2 a3 a3
        const __m128i alo = _mm_unpacklo_epi32(a, a);                                  // a0 x4, a1 x4
        const __m128i ahi = _mm_unpackhi_epi32(a, a);                                  // a2 x4, a3 x4
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        __m128i dlo = _mm_unpacklo_epi8(d, zero), dhi = _mm_unpackhi_epi8(d, zero);
        __m128i slo = div255(_mm_mullo_epi16(colour, alo)), shi = div255(_mm_mullo_epi16(colour, ahi));
        if constexpr (B == BlendMode::Normal) {
            // Both products are summed before the one division, as in BlendPixel. Dividing each on
            // its own could round to a different value than the scalar tail.
            slo = div255(_mm_add_epi16(_mm_mullo_epi16(colour, alo), _mm_mullo_epi16(dlo, _mm_sub_epi16(full, alo))));
            shi = div255(_mm_add_epi16(_mm_mullo_epi16(colour, ahi), _mm_mullo_epi16(dhi, _mm_sub_epi16(full, ahi))));
            d = _mm_packus_epi16(slo, shi);
        } else {
            // The saturating byte add does the clamping that BlendPixel does by hand. The colour's
            // alpha lane is 0 here, so target alpha stays.
            d = _mm_adds_epu8(d, _mm_packus_epi16(slo, shi));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), d);
    }
#endif
    for (; i < n; ++i) {
        if (alpha[i] != 0) dst[i] = BlendPixel<B>(dst[i], c.r, c.g, c.b, alpha[i]);
    }
}

// Bilinear texel from the 2x2 block at q (rows `stride` apart): Lerp4 across
// then down, bit for bit, on 16-bit lanes when SSE2 is there.
KX_INLINE uint32_t Bilinear(const uint32_t* q, int stride, uint32_t wx, uint32_t wy) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // The low four lanes weight the left texel by 256 - wx, the high four the right texel by wx.
    // The sum of both products is at most 65280 and fits an unsigned lane.
    const __m128i wxv =
        _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(256 - wx)), _mm_set1_epi16(static_cast<short>(wx)));
    // The loads take q[0], q[1] and the two texels one stride below, so q must have a column to
    // its right and a row beneath it inside the plane.
    const __m128i top2 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(q)), zero);
    const __m128i bot2 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(q + stride)), zero);
    __m128i t = _mm_mullo_epi16(top2, wxv);
    __m128i b = _mm_mullo_epi16(bot2, wxv);
    // Moving the register down by eight bytes puts the right texel's products onto the left
    // texel's lanes. The high lanes are of no use afterwards.
    t = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_si128(t, 8)), 8);  // low four lanes: the top row
    b = _mm_srli_epi16(_mm_add_epi16(b, _mm_srli_si128(b, 8)), 8);
    const __m128i v = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(t, _mm_set1_epi16(static_cast<short>(256 - wy))),
                                                   _mm_mullo_epi16(b, _mm_set1_epi16(static_cast<short>(wy)))),
                                     8);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v, zero)));
#else
    return Lerp4(Lerp4(q[0], q[1], wx), Lerp4(q[stride], q[stride + 1], wx), wy);
#endif
}

// Blends `n` texels tinted by one colour: src = texel * colour, then the
// blend, four pixels at a time. Same arithmetic as the per-pixel path.
template <BlendMode B>
void BlendTexels(uint32_t* dst, const uint32_t* texels, int n, Color32 c) {
    // An opaque white tint leaves every texel as it is, since Mul255(x, 255) is x, so the multiply
    // can be dropped without changing a pixel.
    const bool white = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i tint = _mm_set_epi16(c.a, c.b, c.g, c.r, c.a, c.b, c.g, c.r);
    const __m128i bias = _mm_set1_epi16(128);
    const __m128i full = _mm_set1_epi16(255);
    // All bits are set in lanes 3 and 7, which hold the alpha of the two pixels.
    const __m128i alphaLane = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    auto div255 = [&](__m128i x) {
        x = _mm_add_epi16(x, bias);
        return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
    };
    auto blend2 = [&](__m128i s, __m128i d) {  // two pixels, 16-bit lanes
        if (!white) s = div255(_mm_mullo_epi16(s, tint));
        // Spreads each pixel's alpha, already tinted, over its four lanes. Selector 0xFF picks
        // lane 3 four times in each half.
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
        if constexpr (B == BlendMode::Normal) {
            // Source alpha may be replaced by 255 only now that a holds a copy of it. The alpha
            // lane then computes 255 * sa + da * (255 - sa), as BlendPixel does.
            s = _mm_or_si128(_mm_andnot_si128(alphaLane, s), _mm_and_si128(alphaLane, full));
            return div255(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, _mm_sub_epi16(full, a))));
        } else if constexpr (B == BlendMode::Additive) {
            // With its alpha lane cleared, the later add leaves target alpha alone.
            s = _mm_andnot_si128(alphaLane, s);
            return div255(_mm_mullo_epi16(s, a));  // added to dst after packing
        } else {
            // An alpha lane of 255 multiplies target alpha by one, so it is kept, and the texel's
            // own alpha is ignored.
            s = _mm_or_si128(_mm_andnot_si128(alphaLane, s), _mm_and_si128(alphaLane, full));
            return div255(_mm_mullo_epi16(s, d));
        }
    };
    for (; i + 4 <= n; i += 4) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + i));
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i lo = blend2(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = blend2(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(d, zero));
        if constexpr (B == BlendMode::Additive) {
            d = _mm_adds_epu8(d, _mm_packus_epi16(lo, hi));
        } else {
            d = _mm_packus_epi16(lo, hi);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), d);
    }
#endif
    for (; i < n; ++i) {
        const uint32_t t = texels[i];
        uint32_t sr = t & 255, sg = (t >> 8) & 255, sb = (t >> 16) & 255, sa = t >> 24;
        if (!white) {
            sr = Mul255(sr, c.r);
            sg = Mul255(sg, c.g);
            sb = Mul255(sb, c.b);
            sa = Mul255(sa, c.a);
        }
        // Alpha 0 needs no test: Normal and Additive then give the target back, and Multiply does
        // not read alpha.
        dst[i] = BlendPixel<B>(dst[i], sr, sg, sb, sa);
    }
}

// Draws n pixels of one row. The template parameters fix blend, sampling and colour variation at
// compile time, so each instance keeps only one route: a solid colour, coverage in chunks, texels
// in chunks, a gradient in chunks, or the loop over single pixels at the end. dst must have room
// for n pixels inside the row, as nothing is clipped here.
template <BlendMode B, Sample S, bool Flat>
void ShadeSpan(uint32_t* dst, int n, const RasterTexture& tex, const SpanState& st) {
    if constexpr (S == Sample::None && Flat) {
        const Color32 c = st.flat;
        if constexpr (B == BlendMode::Normal) {
            // Alpha 0 keeps the row and alpha 255 replaces it, both without reading the target.
            // Multiply has no such shortcut, because its result does not depend on alpha.
            if (c.a == 0) return;
            if (c.a == 255) {
                FillPixels(dst, n, Pack(c));
                return;
            }
        }
        if constexpr (B == BlendMode::Additive) {
            if (c.a == 0) return;
        }
        for (int i = 0; i < n; ++i) dst[i] = BlendPixel<B>(dst[i], c.r, c.g, c.b, c.a);
        return;
    } else {
        int64_t fu = 0, fv = 0, du = 0, dv = 0;
        if constexpr (S != Sample::None) {
            // From here on positions are integer sums, so start + step * k equals k single steps
            // exactly, and splitting a span into chunks does not move its samples.
            fu = ToFixed(st.u);
            fv = ToFixed(st.v);
            du = ToFixed(st.dudx);
            dv = ToFixed(st.dvdx);
        }
        // Magnified rectangles: one row of vertically filtered texels, then
        // only the horizontal filter per pixel. The alpha row keeps the
        // plane's border (index x + 1), so only out-of-range spans clamp.
        constexpr bool kAlpha = S == Sample::AlphaNearest || S == Sample::AlphaLinear;
        // Instances that cannot use the cache hold a single element instead of 8 KiB on the stack.
        constexpr bool kCache = (S == Sample::Linear || S == Sample::AlphaLinear) && Flat;
        constexpr int kRowCache = 2048;
        uint32_t rowCache[kCache ? kRowCache : 1];
        bool cached = false;
        if constexpr (kCache) {
            // The vertical filter can be shared only if v stays the same along the row. Building
            // the table costs one step per texel, so it is used only when there are more pixels
            // than texels: a texture 64 wide needs a span of at least 65.
            if (st.rowConstantV && tex.width <= kRowCache - 2 && n > tex.width) {
                const int h = tex.height, w = tex.width;
                const int64_t gv = fv - 32768;
                const uint32_t wy = static_cast<uint32_t>((gv >> 8) & 255);
                if constexpr (kAlpha) {
                    const int yi = static_cast<int>(std::clamp<int64_t>(gv >> 16, -1, h - 1));
                    const uint8_t* r0 = AlphaRow(tex, yi) - 1;
                    const uint8_t* r1 = r0 + (w + 2);
                    // Entries stay multiplied by 256 and unrounded, so the horizontal pass can
                    // round once. Index 0 is the left border and w + 1 the right one.
                    for (int x = 0; x < w + 2; ++x)
                        rowCache[x] = static_cast<uint32_t>(r0[x] * 256 + (r1[x] - r0[x]) * static_cast<int>(wy));
                } else {
                    const int64_t yi = gv >> 16;
                    const int y0 = static_cast<int>(std::clamp<int64_t>(yi, 0, h - 1));
                    const int y1 = static_cast<int>(std::clamp<int64_t>(yi + 1, 0, h - 1));
                    const uint8_t* r0 = tex.rgba + static_cast<size_t>(y0) * w * 4;
                    const uint8_t* r1 = tex.rgba + static_cast<size_t>(y1) * w * 4;
                    // Filters down before across, while Fetch goes across first, and each pass
                    // truncates. With rows (0, 2) and (1, 1) and both weights 128, Fetch gives 1
                    // and this order gives 0.
                    for (int x = 0; x < w; ++x) rowCache[x] = Lerp4(Load32(r0 + x * 4), Load32(r1 + x * 4), wy);
                }
                cached = true;
            }
        }
        // Horizontal filter of the cached alpha row at fu (16.16).
        auto cachedAlpha = [&](int64_t u) {
            const int64_t gu = u - 32768;
            // Columns start at -1 for the border, and the added 1 turns them into table indices.
            // The entry to the right always exists, since the last index used here is the width.
            const int xi = static_cast<int>(std::clamp<int64_t>(gu >> 16, -1, tex.width - 1)) + 1;
            const int l = static_cast<int>(rowCache[xi]), r = static_cast<int>(rowCache[xi + 1]);
            // The entries carry one factor of 256 and this filter adds another; the shift by 16
            // removes both after rounding.
            return static_cast<uint32_t>((l * 256 + (r - l) * static_cast<int>((gu >> 8) & 255) + 32768) >> 16);
        };
        if constexpr (kAlpha && Flat && B != BlendMode::Multiply) {
            // Coverage first (one byte per pixel), then the blend four pixels at a time.
            constexpr int kChunk = 128;
            uint8_t coverage[kChunk];
            const uint32_t ca = st.flat.a;
            for (int i0 = 0; i0 < n; i0 += kChunk) {
                const int m = std::min(kChunk, n - i0);
                if (kCache && cached) {
                    // Only u needs the range test, because v was settled when the row was built.
                    if (FootprintInside(fu, du, m, tex.width)) {
                        const int32_t su = m > 1 ? static_cast<int32_t>(du) : 0;
                        auto gu = static_cast<int32_t>(fu - 32768);
                        // Starts one entry in, so that column -1 reads the left border without a
                        // clamp.
                        const uint32_t* row = rowCache + 1;
                        for (int k = 0; k < m; ++k) {
                            const int xi = gu >> 16;
                            const int l = static_cast<int>(row[xi]), r = static_cast<int>(row[xi + 1]);
                            const auto a = static_cast<uint32_t>((l * 256 + (r - l) * ((gu >> 8) & 255) + 32768) >> 16);
                            coverage[k] = static_cast<uint8_t>(ca == 255 ? a : Mul255(a, ca));
                            if (k + 1 < m) gu += su;
                        }
                    } else {
                        for (int k = 0; k < m; ++k) {
                            coverage[k] = static_cast<uint8_t>(Mul255(cachedAlpha(fu + du * k), ca));
                        }
                    }
                } else if constexpr (S == Sample::AlphaLinear) {
                    AlphaCoverage(tex, fu, fv, du, dv, m, ca, coverage);
                } else {
                    for (int k = 0; k < m; ++k) {
                        coverage[k] = static_cast<uint8_t>(Mul255(FetchAlpha<S>(tex, fu + du * k, fv + dv * k), ca));
                    }
                }
                // Moves both coordinates to the first pixel of the next chunk in one product.
                fu += du * m;
                fv += dv * m;
                BlendCoverage<B>(dst + i0, coverage, m, st.flat);
            }
            return;
        }
        if constexpr (!kAlpha && S != Sample::None && Flat) {
            // Texels first, then tint and blend four pixels at a time.
            constexpr int kChunk = 128;
            uint32_t texels[kChunk];
            for (int i0 = 0; i0 < n; i0 += kChunk) {
                const int m = std::min(kChunk, n - i0);
                // The test is made per chunk, so a long span may use the bordered plane in one
                // chunk and clamp in the next. Both give the same texels, because the border
                // repeats what the clamp would pick.
                if (S == Sample::Linear && !(kCache && cached) && tex.bordered != nullptr &&
                    FootprintInside(fu, du, m, tex.width) && FootprintInside(fv, dv, m, tex.height)) {
                    // Same lattice and weights as Fetch, in 32 bits with no clamps.
                    const int stride = tex.width + 2;
                    const uint32_t* base = tex.bordered + stride + 1;
                    auto gu = static_cast<int32_t>(fu - 32768), gv = static_cast<int32_t>(fv - 32768);
                    const auto su = m > 1 ? static_cast<int32_t>(du) : 0, sv = m > 1 ? static_cast<int32_t>(dv) : 0;
                    for (int k = 0; k < m; ++k) {
                        // Row and column may each be -1 here, which base allows for by lying one
                        // row and one column inside the plane.
                        const uint32_t* q = base + (gv >> 16) * stride + (gu >> 16);
                        const auto wx = static_cast<uint32_t>((gu >> 8) & 255),
                                   wy = static_cast<uint32_t>((gv >> 8) & 255);
                        texels[k] = Bilinear(q, stride, wx, wy);
                        if (k + 1 < m) {
                            gu += su;
                            gv += sv;
                        }
                    }
                } else {
                    for (int k = 0; k < m; ++k) {
                        if (kCache && cached) {
                            const int64_t gu = (fu + du * k) - 32768;
                            const int64_t xi = gu >> 16;
                            const int w = tex.width;
                            const int x0 = static_cast<int>(std::clamp<int64_t>(xi, 0, w - 1));
                            const int x1 = static_cast<int>(std::clamp<int64_t>(xi + 1, 0, w - 1));
                            texels[k] = Lerp4(rowCache[x0], rowCache[x1], static_cast<uint32_t>((gu >> 8) & 255));
                        } else {
                            // Nearest sampling ends up here, and so does linear sampling without a
                            // cached row when a chunk reaches past the border or there is no
                            // bordered plane.
                            texels[k] = Fetch<S>(tex, fu + du * k, fv + dv * k);
                        }
                    }
                }
                fu += du * m;
                fv += dv * m;
                BlendTexels<B>(dst + i0, texels, m, st.flat);
            }
            return;
        }
#if defined(__SSE2__)
        if constexpr (S == Sample::None && !Flat) {
            // Gradient fills (skies, backdrops, the close-up's vignette) cover most of
            // the screen: the colour steps four channels at once, then the vector blend.
            // Same float steps and rounding as the loop below, so the pixels are identical.
            constexpr int kChunk = 128;
            uint32_t colours[kChunk];
            __m128 col = _mm_setr_ps(st.c[0], st.c[1], st.c[2], st.c[3]);
            const __m128 step = _mm_setr_ps(st.dc[0], st.dc[1], st.dc[2], st.dc[3]);
            const __m128 half = _mm_set1_ps(0.5f);
            for (int i0 = 0; i0 < n; i0 += kChunk) {
                const int m = std::min(kChunk, n - i0);
                for (int k = 0; k < m; ++k) {
                    // Matches ToByte: add a half, truncate, and let the two saturating packs
                    // clamp. 300.2 becomes 300 in 16 bits and 255 in the final byte.
                    const __m128i v = _mm_cvttps_epi32(_mm_add_ps(col, half));
                    const __m128i w = _mm_packs_epi32(v, v);
                    colours[k] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(w, w)));
                    // The colour runs on through the chunks by repeated addition. Recomputing it
                    // at each chunk would round differently from the scalar loop.
                    col = _mm_add_ps(col, step);
                }
                // The gradient already holds the final source colour and alpha, so it is passed as
                // texels with a white tint.
                BlendTexels<B>(dst + i0, colours, m, Color32{});
            }
            return;
        }
#endif
        const bool white = Flat && st.flat.r == 255 && st.flat.g == 255 && st.flat.b == 255;
        // What the chunked routes leave over is done pixel by pixel: textured spans with varying
        // colour, Multiply through an alpha plane and, without SSE2, untextured gradients.
        float c0 = st.c[0], c1 = st.c[1], c2 = st.c[2], c3 = st.c[3];
        for (int i = 0; i < n; ++i) {
            uint32_t cr, cg, cb, ca;
            if constexpr (Flat) {
                cr = st.flat.r;
                cg = st.flat.g;
                cb = st.flat.b;
                ca = st.flat.a;
            } else {
                cr = ToByte(c0);
                cg = ToByte(c1);
                cb = ToByte(c2);
                ca = ToByte(c3);
                c0 += st.dc[0];
                c1 += st.dc[1];
                c2 += st.dc[2];
                c3 += st.dc[3];
            }
            uint32_t sr = cr, sg = cg, sb = cb, sa = ca;
            if constexpr (S != Sample::None) {
                if constexpr (kAlpha) {
                    uint32_t a;
                    if (kCache && cached) {
                        a = cachedAlpha(fu);
                    } else {
                        a = FetchAlpha<S>(tex, fu, fv);
                    }
                    // The coordinates must advance before the early continue below, or each
                    // transparent pixel would hold back the texture for the rest of the span.
                    fu += du;
                    fv += dv;
                    sa = Mul255(a, ca);
                    // Multiply must carry on at alpha 0, because there the colour still darkens
                    // the target.
                    if constexpr (B != BlendMode::Multiply) {
                        if (sa == 0) continue;
                    }
                } else {
                    uint32_t t;
                    if (kCache && cached) {
                        const int64_t gu = fu - 32768;
                        const int64_t xi = gu >> 16;
                        const int w = tex.width;
                        const int x0 = static_cast<int>(std::clamp<int64_t>(xi, 0, w - 1));
                        const int x1 = static_cast<int>(std::clamp<int64_t>(xi + 1, 0, w - 1));
                        t = Lerp4(rowCache[x0], rowCache[x1], static_cast<uint32_t>((gu >> 8) & 255));
                    } else {
                        t = Fetch<S>(tex, fu, fv);
                    }
                    fu += du;
                    fv += dv;
                    sa = Mul255(t >> 24, ca);
                    if constexpr (B != BlendMode::Multiply) {
                        if (sa == 0) continue;
                    }
                    if (white) {
                        sr = t & 255;
                        sg = (t >> 8) & 255;
                        sb = (t >> 16) & 255;
                    } else {
                        sr = Mul255(t & 255, cr);
                        sg = Mul255((t >> 8) & 255, cg);
                        sb = Mul255((t >> 16) & 255, cb);
                    }
                }
            }
            if constexpr (B == BlendMode::Normal) {
                // An opaque source replaces the pixel without reading it; the full blend would
                // give the same value.
                if (sa == 255) {
                    dst[i] = sr | sg << 8 | sb << 16 | 0xFF000000u;
                    continue;
                }
                if (sa == 0) continue;
            }
            dst[i] = BlendPixel<B>(dst[i], sr, sg, sb, sa);
        }
    }
}

using SpanFn = void (*)(uint32_t*, int, const RasterTexture&, const SpanState&);

// Maps the sampling and colour variation known at run time to one ShadeSpan instance for blend
// mode B. Linear leaves the switch and is served by the last return.
template <BlendMode B>
SpanFn PickFor(Sample s, bool flat) {
    switch (s) {
        case Sample::None: return flat ? &ShadeSpan<B, Sample::None, true> : &ShadeSpan<B, Sample::None, false>;
        case Sample::Nearest:
            return flat ? &ShadeSpan<B, Sample::Nearest, true> : &ShadeSpan<B, Sample::Nearest, false>;
        case Sample::AlphaNearest:
            return flat ? &ShadeSpan<B, Sample::AlphaNearest, true> : &ShadeSpan<B, Sample::AlphaNearest, false>;
        case Sample::AlphaLinear:
            return flat ? &ShadeSpan<B, Sample::AlphaLinear, true> : &ShadeSpan<B, Sample::AlphaLinear, false>;
        case Sample::Linear: break;
    }
    return flat ? &ShadeSpan<B, Sample::Linear, true> : &ShadeSpan<B, Sample::Linear, false>;
}

// Settles the blend mode and leaves the rest to PickFor. RunBand calls it per command rather than
// per row, which keeps these switches out of the inner loops.
SpanFn Pick(BlendMode b, Sample s, bool flat) {
    switch (b) {
        case BlendMode::Additive: return PickFor<BlendMode::Additive>(s, flat);
        case BlendMode::Multiply: return PickFor<BlendMode::Multiply>(s, flat);
        case BlendMode::Normal: break;
    }
    return PickFor<BlendMode::Normal>(s, flat);
}

// A texture without pixels or size counts as untextured. An alpha plane takes precedence over the
// colour data, because View builds one only when every texel is white and just the alpha differs.
Sample SampleOf(const RasterTexture& t) {
    if (t.rgba == nullptr || t.width <= 0 || t.height <= 0) return Sample::None;
    if (t.alpha != nullptr) return t.filter == TextureFilter::Nearest ? Sample::AlphaNearest : Sample::AlphaLinear;
    return t.filter == TextureFilter::Nearest ? Sample::Nearest : Sample::Linear;
}

// The limit is part of the test, so a finite position of a million pixels or more is refused too.
// AddMesh drops a triangle with such a corner.
bool Finite(const Vertex& v) {
    return std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::fabs(v.position.x) < kMaxCoord &&
           std::fabs(v.position.y) < kMaxCoord;
}

// 2.3 px is 588.8 steps; adding a half and truncating gives 589. Subtracting the half for negative
// values makes -2.3 come out as -589.
inline int64_t Snap(float v) {
    const double x = static_cast<double>(v) * kSub;  // |x| < 2^28: fits, rounds half away like llround
    return static_cast<int64_t>(x + (x >= 0.0 ? 0.5 : -0.5));
}

// Non-finite values become 0. This keeps them out of the attribute planes and out of the rectangle
// test, where NaN would not even equal itself.
inline float SafeUv(float v) { return std::isfinite(v) ? v : 0.0f; }
}  // namespace

// Set up once by AddMesh and only read by the bands. At a pixel centre, u is u + dudx * (px - ox)
// + dudy * (py - oy), and v and the four colour channels work the same way; the origin is the
// first snapped corner.
struct SoftwareRasterizer::Triangle {
    int64_t a[3], c[3], d[3];  // edge i: a*Px + c*Py + d >= 0 inside (fill rule folded into d)
    int y0, y1;                // rows [y0, y1), already clipped
    float ox, oy;              // attribute origin
    float u, dudx, dudy, v, dvdx, dvdy;
    float col[4], dcdx[4], dcdy[4];
    Color32 flat;
    // True when the three corners have the same colour. flat then holds it, and col and its
    // gradients are 0.
    bool flatColor;
};

// A pixel box without its right column and bottom row, x1 and y1. u depends on x alone and v on y
// alone, which lets a span treat v as constant.
struct SoftwareRasterizer::Rectangle {
    int x0, y0, x1, y1;        // already clipped
    float uA, dudx, vA, dvdy;  // u at pixel centre px = uA + dudx * px
    Color32 color;
};

// One fill, or a run of count triangles or rectangles from first on that share texture, blend and
// clip. The rows from yMin up to but not including yMax cover them all, so a band can skip the
// command with one test.
struct SoftwareRasterizer::Command {
    uint8_t kind = kFill;
    BlendMode blend = BlendMode::Normal;
    RectI clip;
    Color32 color;
    uint32_t first = 0;
    uint32_t count = 0;
    int yMin = 0;
    int yMax = 0;
    // Index into textures_, not the id of a TextureHandle.
    uint32_t texture = 0;
};

// Worker threads for Flush: the caller takes part, so `threads` - 1 are started.
struct SoftwareRasterizer::Pool {
    explicit Pool(int threads) {
        // Threads started before a failure stay in the vector and keep working, since Run counts
        // on workers.size() and not on the number asked for.
        try {
            for (int i = 1; i < threads; ++i) workers.emplace_back([this] { Work(); });
        } catch (const std::system_error& e) {
            // Fewer helpers than asked (the caller still works): slower, never wrong.
            Log::Warning("rasteriser: %zu of %d threads started: %s", workers.size() + 1, threads, e.what());
        }
    }
    ~Pool() {
        {
            // The flag changes under the mutex so that a worker that has just tested it and is
            // about to sleep cannot miss the wake-up.
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        wake.notify_all();
        // The threads must be gone before the mutex and condition variables they use are
        // destroyed.
        for (std::thread& t : workers) t.join();
    }

    // Calls fn(ctx, i) once for each i below count, spread over the workers and the calling
    // thread, and returns when all are done. The pool holds a single job description, so a second
    // Run must not start before the first has returned.
    void Run(int count, void (*fn)(void*, int), void* ctx) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            jobFn = fn;
            jobCtx = ctx;
            jobCount = count;
            // Relaxed order is enough: a worker takes the mutex and sees the new generation before
            // it touches next, so it sees the job fields written here too.
            next.store(0, std::memory_order_relaxed);
            // Every worker has to report back, even one that finds no job left. Otherwise a late
            // one could still be reading the job fields while the following Run overwrites them.
            busy = static_cast<int>(workers.size());
            ++generation;
        }
        wake.notify_all();
        Drain();
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [this] { return busy == 0; });
    }

private:
    void Drain() {
        for (;;) {
            // The atomic add gives each index to exactly one thread. Each thread stops on an index
            // past the end, so 3 jobs and 2 threads leave next at 5.
            int job = next.fetch_add(1, std::memory_order_relaxed);
            if (job >= jobCount) return;
            jobFn(jobCtx, job);
        }
    }
    void Work() {
        // The last generation this thread served. Comparing numbers filters out spurious wake-ups
        // and keeps a worker from joining the same job twice. A thread that gets here only after
        // Run has raised the generation to 1 still joins that job.
        uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [&] { return stop || generation != seen; });
                if (stop) return;
                seen = generation;
            }
            Drain();
            {
                std::lock_guard<std::mutex> lock(mutex);
                --busy;
            }
            // Only the caller inside Run waits on done, so waking one thread is enough; its
            // condition holds once the last worker has reported.
            done.notify_one();
        }
    }

    std::vector<std::thread> workers;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    // Goes up by one with each Run. It is guarded by the mutex, as are busy and stop.
    uint64_t generation = 0;
    int busy = 0;
    bool stop = false;
    void (*jobFn)(void*, int) = nullptr;
    void* jobCtx = nullptr;
    int jobCount = 0;
    // The next index to hand out, and the only field the threads change without holding the mutex.
    std::atomic<int> next{0};
};

// A count of 0 selects the default number of threads. None are started here; the pool waits for
// the first Flush that needs several bands.
SoftwareRasterizer::SoftwareRasterizer(int width, int height) {
    Resize(width, height);
    SetThreadCount(0);
    commands_.reserve(256);
    triangles_.reserve(8192);
    rectangles_.reserve(1024);
    textures_.reserve(256);
}

// Defaulted at a point where Pool is a complete type, which destroying pool_ requires.
SoftwareRasterizer::~SoftwareRasterizer() = default;

// Clears the picture to opaque black. Recorded work is dropped because its clips were cut to the
// old size and could reach outside the new buffer. Sizes below 1 become 1, so the buffer is never
// empty.
void SoftwareRasterizer::Resize(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    buffer_.assign(static_cast<size_t>(width_) * height_, 0xFF000000u);
    commands_.clear();
    triangles_.clear();
    rectangles_.clear();
    textures_.clear();
}

// A value of 1 or more in the environment variable wins, up to 64. Text that is no number gives 0
// and falls through to the hardware count, which is kept within 1 to 8. That count may be reported
// as 0 when unknown, and the clamp makes it 1.
int SoftwareRasterizer::DefaultThreadCount() {
    if (const char* env = std::getenv("KESTRIX_RENDER_THREADS")) {
        int n = std::atoi(env);
        if (n >= 1) return std::min(n, 64);
    }
    unsigned hw = std::thread::hardware_concurrency();
    return std::clamp(static_cast<int>(hw), 1, 8);
}

// Zero or less asks for the default. Setting the current count again keeps a running pool, and
// with one thread there is no pool to wait for.
void SoftwareRasterizer::SetThreadCount(int threads) {
    const int n = threads <= 0 ? DefaultThreadCount() : std::min(threads, 64);
    if (n == threads_ && (n == 1 || pool_)) return;
    threads_ = n;
    pool_.reset();  // started again on the next Flush that needs it
}

// Cuts the box to the picture here, so RunBand can write it without testing the width. The colour
// replaces what is there, alpha included, with no blending.
void SoftwareRasterizer::Fill(RectI rect, Color32 color) {
    rect.x0 = std::max(rect.x0, 0);
    rect.y0 = std::max(rect.y0, 0);
    rect.x1 = std::min(rect.x1, width_);
    rect.y1 = std::min(rect.y1, height_);
    if (rect.empty()) return;
    Command& c = commands_.emplace_back();
    c.kind = kFill;
    c.clip = rect;
    c.color = color;
    c.yMin = rect.y0;
    c.yMax = rect.y1;
}

// Returns the last command if the new primitive can join it, otherwise a new one. Only the last
// may grow: adding to an earlier one would change the drawing order and break its unbroken run in
// the array. The reference holds until commands_ grows again.
SoftwareRasterizer::Command& SoftwareRasterizer::OpenCommand(int kind, const RasterTexture& texture, BlendMode blend,
                                                             RectI clip) {
    if (!commands_.empty()) {
        Command& last = commands_.back();
        // Comparing the kind first also keeps fills out, which have no entry of their own in
        // textures_; callers pass only the other two kinds.
        if (last.kind == kind && last.blend == blend && last.clip == clip) {
            const RasterTexture& t = textures_[last.texture];
            if (t.rgba == texture.rgba && t.width == texture.width && t.height == texture.height &&
                t.filter == texture.filter && t.alpha == texture.alpha)
                return last;
        }
    }
    Command& c = commands_.emplace_back();
    c.kind = static_cast<uint8_t>(kind);
    c.blend = blend;
    c.clip = clip;
    // The run starts at the array's present size, so the caller must add its primitive after this
    // call and not before.
    c.first = static_cast<uint32_t>(kind == kTriangles ? triangles_.size() : rectangles_.size());
    c.count = 0;
    // An empty range turned inside out, so the first min and max in AddMesh set both ends.
    c.yMin = height_;
    c.yMax = 0;
    c.texture = static_cast<uint32_t>(textures_.size());
    textures_.push_back(texture);
    return c;
}

// Only records; pixels change in Flush. Vertices and indices are read during the call and not
// kept, but the texture's pointers are.
void SoftwareRasterizer::DrawMesh(const RasterTexture& texture, BlendMode blend, RectI clip,
                                  std::span<const Vertex> vertices, std::span<const uint16_t> indices) {
    AddMesh(texture, blend, clip, vertices, indices);
}

void SoftwareRasterizer::DrawMesh(const RasterTexture& texture, BlendMode blend, RectI clip,
                                  std::span<const Vertex> vertices, std::span<const int> indices) {
    AddMesh(texture, blend, clip, vertices, indices);
}

// Turns indexed triangles into recorded rectangles and triangles. A triangle with a bad index or
// an unusable position is dropped while the others are still drawn, and one or two leftover
// indices at the end are ignored.
template <class Index>
void SoftwareRasterizer::AddMesh(const RasterTexture& texture, BlendMode blend, RectI clip,
                                 std::span<const Vertex> vertices, std::span<const Index> indices) {
    // RunBand computes buffer addresses from the clip without further tests, so it must lie inside
    // the picture from here on.
    clip.x0 = std::max(clip.x0, 0);
    clip.y0 = std::max(clip.y0, 0);
    clip.x1 = std::min(clip.x1, width_);
    clip.y1 = std::min(clip.y1, height_);
    if (clip.empty()) return;
    const bool textured = SampleOf(texture) != Sample::None;
    const float tw = textured ? static_cast<float>(texture.width) : 0.0f;
    const float th = textured ? static_cast<float>(texture.height) : 0.0f;
    const size_t vertexCount = vertices.size();
    const size_t triangleCount = indices.size() / 3;

    auto valid = [&](size_t t) {
        for (int k = 0; k < 3; ++k) {
            // A negative index turns into a huge unsigned value and fails the range test below.
            const auto i = static_cast<size_t>(indices[t * 3 + k]);
            if (i >= vertexCount || !Finite(vertices[i])) return false;
        }
        return true;
    };

    // Two triangles on the diagonal of an axis-aligned rectangle with one
    // colour and uv following the axes: a rectangle fill, same coverage and uv.
    auto asRectangle = [&](size_t t, Rectangle& out) {
        const Vertex* v[6];
        int64_t X[6], Y[6];
        for (int k = 0; k < 6; ++k) {
            v[k] = &vertices[static_cast<size_t>(indices[t * 3 + k])];
            // Uses the same snapped positions as the triangle path, so both agree on the pixels
            // covered.
            X[k] = Snap(v[k]->position.x);
            Y[k] = Snap(v[k]->position.y);
        }
        // The box comes from the first triangle alone; the loop below then demands that the second
        // one's corners lie on it as well.
        const int64_t xl = std::min({X[0], X[1], X[2]}), xr = std::max({X[0], X[1], X[2]});
        const int64_t yt = std::min({Y[0], Y[1], Y[2]}), yb = std::max({Y[0], Y[1], Y[2]});
        // Width and height are divisors further down. A pair without either goes back to the
        // triangle path, where each half is judged alone.
        if (xl == xr || yt == yb) return false;
        // Every corner on the rectangle's corners, and both triangles right-angled on it.
        int corners[2][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
        for (int k = 0; k < 6; ++k) {
            const bool left = X[k] == xl, right = X[k] == xr, top = Y[k] == yt, bottom = Y[k] == yb;
            if (!(left || right) || !(top || bottom)) return false;
            // Corners are numbered 0 top left, 1 top right, 2 bottom left and 3 bottom right.
            ++corners[k / 3][(right ? 1 : 0) + (bottom ? 2 : 0)];
        }
        // Each triangle misses exactly one corner, and they miss opposite ones
        // (then they share the diagonal and do not overlap).
        int missing[2] = {-1, -1};
        for (int tri = 0; tri < 2; ++tri) {
            for (int q = 0; q < 4; ++q) {
                if (corners[tri][q] > 1) return false;
                if (corners[tri][q] == 0) missing[tri] = q;
            }
        }
        // Opposite corners differ in both bits, so their numbers XOR to 3. Triangles 0-1-2 and
        // 2-1-3 miss corners 3 and 0 and pass.
        if (missing[0] < 0 || missing[1] < 0 || (missing[0] ^ missing[1]) != 3) return false;
        const Color32 color = v[0]->color;
        float u[2] = {0, 0}, vv[2] = {0, 0};
        bool seenU[2] = {false, false}, seenV[2] = {false, false};
        for (int k = 0; k < 6; ++k) {
            if (!(v[k]->color == color)) return false;
            const int ix = X[k] == xr ? 1 : 0, iy = Y[k] == yb ? 1 : 0;
            const float uk = SafeUv(v[k]->uv.x), vk = SafeUv(v[k]->uv.y);
            // Both left corners must agree on u, as must both right ones, and likewise v at the
            // top and bottom. A rotated or skewed texture fails here and stays two triangles; a
            // mirrored one passes and just gets a negative step.
            if (seenU[ix] && u[ix] != uk) return false;
            if (seenV[iy] && vv[iy] != vk) return false;
            u[ix] = uk;
            vv[iy] = vk;
            seenU[ix] = seenV[iy] = true;
        }
        // A pixel counts when its centre lies at or after the left edge and before the right one.
        // Edges at 2.5 and 5.5 px are 640 and 1408 steps, which gives x0 = 512 / 256 = 2 and x1 =
        // 1280 / 256 = 5.
        out.x0 = static_cast<int>(std::max<int64_t>(CeilDiv(xl - kHalf, kSub), clip.x0));
        out.x1 = static_cast<int>(std::min<int64_t>(CeilDiv(xr - kHalf, kSub), clip.x1));
        out.y0 = static_cast<int>(std::max<int64_t>(CeilDiv(yt - kHalf, kSub), clip.y0));
        out.y1 = static_cast<int>(std::min<int64_t>(CeilDiv(yb - kHalf, kSub), clip.y1));
        const double fxl = static_cast<double>(xl) / kSub, fxr = static_cast<double>(xr) / kSub;
        const double fyt = static_cast<double>(yt) / kSub, fyb = static_cast<double>(yb) / kSub;
        // Texels per pixel over the whole box, before clipping: 64 texels across 128 px give 0.5.
        const double dudx = (static_cast<double>(u[1]) - u[0]) * tw / (fxr - fxl);
        const double dvdy = (static_cast<double>(vv[1]) - vv[0]) * th / (fyb - fyt);
        out.dudx = static_cast<float>(dudx);
        // The value carried back to x = 0, so clipping the box needs no change to it. With the
        // left edge at 10 px, u = 0 there and a step of 0.5, uA is -5 and the centre at 10.5
        // samples 0.25.
        out.uA = static_cast<float>(u[0] * tw - dudx * fxl);
        out.dvdy = static_cast<float>(dvdy);
        out.vA = static_cast<float>(vv[0] * th - dvdy * fyt);
        out.color = color;
        return true;
    };

    size_t t = 0;
    while (t < triangleCount) {
        if (!valid(t)) {
            ++t;
            continue;
        }
        Rectangle rect;
        // If the pair forms no rectangle only the first triangle is used up, and the second may
        // still pair with the one after it.
        if (t + 1 < triangleCount && valid(t + 1) && asRectangle(t, rect)) {
            t += 2;
            // Tested before OpenCommand so that a box clipped away entirely opens no command.
            if (rect.x0 >= rect.x1 || rect.y0 >= rect.y1) continue;
            Command& c = OpenCommand(kRectangles, texture, blend, clip);
            rectangles_.push_back(rect);
            ++c.count;
            c.yMin = std::min(c.yMin, rect.y0);
            c.yMax = std::max(c.yMax, rect.y1);
            continue;
        }
        const Vertex* v[3];
        int64_t X[3], Y[3];
        for (int k = 0; k < 3; ++k) {
            v[k] = &vertices[static_cast<size_t>(indices[t * 3 + k])];
            X[k] = Snap(v[k]->position.x);
            Y[k] = Snap(v[k]->position.y);
        }
        ++t;
        // Twice the signed area in sub-pixel units, positive when the corners run clockwise on
        // screen with y pointing down.
        const int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
        if (area == 0) continue;
        // Swapping two corners makes the inside of each edge positive. Both windings are therefore
        // drawn; there is no culling of back faces.
        if (area < 0) {
            std::swap(v[1], v[2]);
            std::swap(X[1], X[2]);
            std::swap(Y[1], Y[2]);
        }
        const int64_t minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
        const int y0 = static_cast<int>(std::max<int64_t>(CeilDiv(minY - kHalf, kSub), clip.y0));
        const int y1 = static_cast<int>(std::min<int64_t>(CeilDiv(maxY - kHalf, kSub), clip.y1));
        if (y0 >= y1) continue;
        const int64_t minX = std::min({X[0], X[1], X[2]}), maxX = std::max({X[0], X[1], X[2]});
        // A quick reject by bounding box only; RunBand finds the exact ends of each row.
        if (CeilDiv(maxX - kHalf, kSub) <= clip.x0 || CeilDiv(minX - kHalf, kSub) >= clip.x1) continue;

        Command& c = OpenCommand(kTriangles, texture, blend, clip);
        Triangle& tri = triangles_.emplace_back();
        ++c.count;
        c.yMin = std::min(c.yMin, y0);
        c.yMax = std::max(c.yMax, y1);
        tri.y0 = y0;
        tri.y1 = y1;
        for (int e = 0; e < 3; ++e) {
            const int a = e, b = (e + 1) % 3;
            // The edge runs from corner a to corner b, and its function is 0 on the line and
            // positive inside. From (0, 0) to (256, 0) it has a = 0, c = 256 and d = 0, so points
            // below this top edge are positive.
            tri.a[e] = Y[a] - Y[b];
            tri.c[e] = X[b] - X[a];
            tri.d[e] = (Y[b] - Y[a]) * X[a] - (X[b] - X[a]) * Y[a];
            // Top-left rule: left edges and flat top edges own their pixels.
            const bool topLeft = tri.a[e] > 0 || (tri.a[e] == 0 && tri.c[e] > 0);
            // The values are integers, so taking 1 from d turns "at least 0" into "above 0". A
            // pixel centre exactly on an edge between two neighbouring triangles then belongs to
            // one of them, and is neither blended twice nor left out.
            if (!topLeft) tri.d[e] -= 1;
        }
        // Attribute planes over the snapped corners.
        const double x0 = static_cast<double>(X[0]) / kSub, yy0 = static_cast<double>(Y[0]) / kSub;
        const double x1 = static_cast<double>(X[1]) / kSub - x0, yy1 = static_cast<double>(Y[1]) / kSub - yy0;
        const double x2 = static_cast<double>(X[2]) / kSub - x0, yy2 = static_cast<double>(Y[2]) / kSub - yy0;
        // The denominator is the area from above in pixel units, so triangles without area must
        // have been dropped by now.
        const double inv = 1.0 / (x1 * yy2 - x2 * yy1);
        auto plane = [&](double f0, double f1, double f2, float& base, float& ddx, float& ddy) {
            // Solves for the plane through three corner values. Corners (0, 0), (4, 0) and (0, 2)
            // with values 0, 8 and 6 give ddx = 16 / 8 = 2 and ddy = 24 / 8 = 3.
            const double d1 = f1 - f0, d2 = f2 - f0;
            base = static_cast<float>(f0);
            ddx = static_cast<float>((d1 * yy2 - d2 * yy1) * inv);
            ddy = static_cast<float>((d2 * x1 - d1 * x2) * inv);
        };
        tri.ox = static_cast<float>(x0);
        tri.oy = static_cast<float>(yy0);
        if (textured) {
            plane(SafeUv(v[0]->uv.x) * tw, SafeUv(v[1]->uv.x) * tw, SafeUv(v[2]->uv.x) * tw, tri.u, tri.dudx, tri.dudy);
            plane(SafeUv(v[0]->uv.y) * th, SafeUv(v[1]->uv.y) * th, SafeUv(v[2]->uv.y) * th, tri.v, tri.dvdx, tri.dvdy);
        } else {
            tri.u = tri.dudx = tri.dudy = tri.v = tri.dvdx = tri.dvdy = 0.0f;
        }
        tri.flat = v[0]->color;
        tri.flatColor = v[0]->color == v[1]->color && v[0]->color == v[2]->color;
        if (!tri.flatColor) {
            // Indexing from r reaches all four channels, which relies on Color32 being four
            // consecutive bytes in the order r, g, b, a.
            const uint8_t* c0 = &v[0]->color.r;
            const uint8_t* c1 = &v[1]->color.r;
            const uint8_t* c2 = &v[2]->color.r;
            for (int k = 0; k < 4; ++k) plane(c0[k], c1[k], c2[k], tri.col[k], tri.dcdx[k], tri.dcdy[k]);
        } else {
            for (int k = 0; k < 4; ++k) tri.col[k] = tri.dcdx[k] = tri.dcdy[k] = 0.0f;
        }
    }
}

// Draws the part of every command that falls in rows by0 up to but not including by1. Bands share
// no rows and only read the recorded arrays, so they can run at the same time without locks.
void SoftwareRasterizer::RunBand(int by0, int by1) {
    for (const Command& cmd : commands_) {
        // A fill has a count of 0 by nature, hence its exemption from the count test.
        if (cmd.yMax <= by0 || cmd.yMin >= by1 || (cmd.count == 0 && cmd.kind != kFill)) continue;
        if (cmd.kind == kFill) {
            const uint32_t px = Pack(cmd.color);
            const int x0 = cmd.clip.x0, n = cmd.clip.x1 - cmd.clip.x0;
            for (int y = std::max(by0, cmd.clip.y0); y < std::min(by1, cmd.clip.y1); ++y)
                FillPixels(buffer_.data() + static_cast<size_t>(y) * width_ + x0, n, px);
            continue;
        }
        const RasterTexture& tex = textures_[cmd.texture];
        const Sample sample = SampleOf(tex);
        const SpanFn flatFn = Pick(cmd.blend, sample, true);
        if (cmd.kind == kRectangles) {
            for (uint32_t i = cmd.first; i < cmd.first + cmd.count; ++i) {
                const Rectangle& r = rectangles_[i];
                const int ry0 = std::max(r.y0, by0), ry1 = std::min(r.y1, by1);
                if (ry0 >= ry1) continue;
                SpanState st;
                st.flat = r.color;
                st.dudx = r.dudx;
                st.dvdx = 0.0f;
                st.rowConstantV = true;
                // Taken at the centre of the first visible pixel. u does not depend on the row, so
                // one value serves the whole rectangle.
                const float u0 = r.uA + r.dudx * (static_cast<float>(r.x0) + 0.5f);
                for (int y = ry0; y < ry1; ++y) {
                    st.u = u0;
                    st.v = r.vA + r.dvdy * (static_cast<float>(y) + 0.5f);
                    flatFn(buffer_.data() + static_cast<size_t>(y) * width_ + r.x0, r.x1 - r.x0, tex, st);
                }
            }
            continue;
        }
        const SpanFn smoothFn = Pick(cmd.blend, sample, false);
        // cx1 is the last column itself, because the bounds computed below include both ends.
        const int cx0 = cmd.clip.x0, cx1 = cmd.clip.x1 - 1;
        for (uint32_t i = cmd.first; i < cmd.first + cmd.count; ++i) {
            const Triangle& t = triangles_[i];
            const int ty0 = std::max(t.y0, by0), ty1 = std::min(t.y1, by1);
            if (ty0 >= ty1) continue;
            const SpanFn fn = t.flatColor ? flatFn : smoothFn;
            SpanState st;
            st.flat = t.flat;
            st.dudx = t.dudx;
            st.dvdx = t.dvdx;
            for (int k = 0; k < 4; ++k) st.dc[k] = t.dcdx[k];
            // Each edge bounds the row's span at floor(M / D), M stepping by a
            // constant per row: an exact integer walk, no division per row.
            struct Walk {
                int64_t q, r, d, qs, rs;
            };
            Walk walks[3];
            int side[3];  // +1 bounds the left end, -1 the right, 0 flat (b >= 0 or nothing)
            int64_t flatB[3] = {0, 0, 0}, flatStep[3] = {0, 0, 0};
            // The centre of the first row in sub-pixel steps: row 3 gives 3 * 256 + 128 = 896.
            const int64_t py0 = static_cast<int64_t>(ty0) * kSub + kHalf;
            for (int e = 0; e < 3; ++e) {
                const int64_t a = t.a[e];
                const int64_t b = t.c[e] * py0 + t.d[e];
                int64_t m, d, step;
                if (a > 0) {
                    // a * (256x + 128) + b >= 0  <=>  x >= ceil((-b - 128a) / 256a)
                    side[e] = 1;
                    d = kSub * a;
                    // Adding d - 1 turns the floor into a ceiling. An edge at 2.5 px with a = 256
                    // has b = -163840, so m = 196607 and d = 65536 give column 2, whose centre
                    // lies on the edge.
                    m = -b - kHalf * a + d - 1;
                    step = -kSub * t.c[e];
                } else if (a < 0) {
                    side[e] = -1;
                    d = -kSub * a;
                    // For a right-hand edge the plain floor is already the last column inside.
                    m = b + kHalf * a;
                    step = kSub * t.c[e];
                } else {
                    // A horizontal edge says nothing about columns: the sign of b accepts or
                    // refuses the whole row.
                    side[e] = 0;
                    flatB[e] = b;
                    flatStep[e] = kSub * t.c[e];
                    continue;
                }
                Walk& w = walks[e];
                w.d = d;
                // Keeps m = q * d + r with r from 0 to d - 1, and splits the step the same way.
                // For d = 5, m = 7 and step = -3 the start is q = 1, r = 2 with qs = -1, rs = 2;
                // the next row has q = 0, r = 4, the floor of 4 / 5.
                w.q = FloorDiv(m, d);
                w.r = m - w.q * d;
                w.qs = FloorDiv(step, d);
                w.rs = step - w.qs * d;
            }
            for (int y = ty0; y < ty1; ++y) {
                int64_t xl = cx0, xr = cx1;
                bool empty = false;
                for (int e = 0; e < 3; ++e) {
                    if (side[e] == 0) {
                        empty = empty || flatB[e] < 0;
                        flatB[e] += flatStep[e];
                        continue;
                    }
                    Walk& w = walks[e];
                    if (side[e] > 0) {
                        xl = std::max(xl, w.q);
                    } else {
                        xr = std::min(xr, w.q);
                    }
                    // Each edge steps even when the row turns out empty, because the next row's
                    // bounds build on these values.
                    w.q += w.qs;
                    w.r += w.rs;
                    // Both remainders are below d, so their sum is below 2 * d and a single
                    // correction is enough.
                    if (w.r >= w.d) {
                        w.r -= w.d;
                        ++w.q;
                    }
                }
                if (empty || xl > xr) continue;
                // Attributes are worked out afresh at the first pixel of each row, so rounding
                // errors do not add up down the triangle.
                const float px = static_cast<float>(xl) + 0.5f - t.ox;
                const float pyf = static_cast<float>(y) + 0.5f - t.oy;
                st.u = t.u + t.dudx * px + t.dudy * pyf;
                st.v = t.v + t.dvdx * px + t.dvdy * pyf;
                if (!t.flatColor) {
                    for (int k = 0; k < 4; ++k) st.c[k] = t.col[k] + t.dcdx[k] * px + t.dcdy[k] * pyf;
                }
                fn(buffer_.data() + static_cast<size_t>(y) * width_ + xl, static_cast<int>(xr - xl + 1), tex, st);
            }
        }
    }
}

// Plain function entry for the pool, which knows only a pointer and an index. The last band is cut
// off at the picture's height.
void SoftwareRasterizer::RunBandJob(void* self, int band) {
    auto* r = static_cast<SoftwareRasterizer*>(self);
    const int y0 = band * r->bandHeight_;
    r->RunBand(y0, std::min(r->height_, y0 + r->bandHeight_));
}

// Draws the recorded work and empties the lists, keeping their capacity for the next frame. It
// returns only after the last band is finished, so the textures may change afterwards.
void SoftwareRasterizer::Flush() {
    if (commands_.empty()) return;
    // Several bands per thread even out busy and empty parts of the picture.
    const int bands = threads_ <= 1 ? 1 : std::clamp(height_ / 8, 1, threads_ * 4);
    if (bands <= 1) {
        RunBand(0, height_);
    } else {
        if (!pool_) pool_ = std::make_unique<Pool>(threads_);
        // The band height is rounded up, so fewer bands may be enough. With 4 threads and 129
        // rows, 16 bands of 9 rows are planned but 15 cover the picture; a sixteenth would start
        // at row 135, past the end.
        bandHeight_ = (height_ + bands - 1) / bands;
        bands_ = (height_ + bandHeight_ - 1) / bandHeight_;
        pool_->Run(bands_, &RunBandJob, this);
    }
    commands_.clear();
    triangles_.clear();
    rectangles_.clear();
    textures_.clear();
    // Forget long-gone textures now and then; only here, where no recorded work points at the planes.
    if (textureCache_.size() > 4096) textureCache_.clear();
}

// Describes a texture for drawing, building its bordered plane on first use or after a change.
// Returns false and leaves out untouched when the store has no pixels for it. The pointers belong
// to the store and to textureCache_, so they are good only until either changes.
bool SoftwareRasterizer::View(const TextureStore& store, TextureHandle texture, RasterTexture& out) {
    const Image* image = store.Pixels(texture);
    if (image == nullptr || image->empty()) return false;
    out = {};
    // out stays empty, which SampleOf takes as no texture.
    if (texture.IsWhite()) return true;  // vertex colours alone
    CachedTexture& cached = textureCache_[texture.id];
    const uint32_t version = store.Version(texture);
    // The cache is keyed by id alone, so the version is not enough: another store may use the same
    // id, and the pixels may have moved or changed size.
    if (cached.version != version || cached.store != &store || cached.pixels != image->rgba.data() ||
        cached.width != image->width || cached.height != image->height) {
        cached.version = version;
        cached.store = &store;
        cached.pixels = image->rgba.data();
        cached.width = image->width;
        cached.height = image->height;
        cached.alpha.clear();
        bool white = true;
        // Stops at the first texel whose red, green or blue is not 255. Alpha is not looked at.
        for (size_t i = 0; i + 3 < image->rgba.size() && white; i += 4) {
            white = image->rgba[i] == 255 && image->rgba[i + 1] == 255 && image->rgba[i + 2] == 255;
        }
        cached.bordered.clear();
        // Larger images get no bordered copy and are sampled through the clamping Fetch. At the
        // limit the copy takes just over 64 MiB.
        if (!white && static_cast<int64_t>(image->width) * image->height <= 4096 * 4096) {
            const int w = image->width, h = image->height, stride = w + 2;
            cached.bordered.resize(static_cast<size_t>(stride) * (h + 2));
            // Runs one texel past each side, and the clamps repeat the edge texel there, so a
            // bilinear read at the rim finds what a clamped fetch would.
            for (int y = -1; y <= h; ++y) {
                const int sy = std::clamp(y, 0, h - 1);
                uint32_t* row = cached.bordered.data() + static_cast<size_t>(y + 1) * stride;
                for (int x = -1; x <= w; ++x)
                    row[x + 1] =
                        Load32(image->rgba.data() + (static_cast<size_t>(sy) * w + std::clamp(x, 0, w - 1)) * 4);
            }
        }
        // An image gets at most one of the two planes, since this case and the one above exclude
        // each other.
        if (white) {
            const int w = image->width, h = image->height, stride = w + 2;
            cached.alpha.resize(static_cast<size_t>(stride) * (h + 2));
            for (int y = -1; y <= h; ++y) {
                const int sy = std::clamp(y, 0, h - 1);
                uint8_t* row = cached.alpha.data() + static_cast<size_t>(y + 1) * stride;
                for (int x = -1; x <= w; ++x)
                    row[x + 1] = image->rgba[(static_cast<size_t>(sy) * w + std::clamp(x, 0, w - 1)) * 4 + 3];
            }
        }
    }
    out.rgba = image->rgba.data();
    out.width = image->width;
    out.height = image->height;
    out.filter = store.Filter(texture);
    // An empty plane is passed on as null, which SampleOf and ShadeSpan test to choose their
    // route.
    out.alpha = cached.alpha.empty() ? nullptr : cached.alpha.data();
    out.bordered = cached.bordered.empty() ? nullptr : cached.bordered.data();
    return true;
}

}  // namespace kestrix::engine
