/*
 * Collects what the registered renderers and screen drawers submit and draws it to a target once
 * per frame. OnPhase leads to RenderTo, which fills and sorts the world and screen lists, begins
 * the frame, draws the world through the main camera and then the screen list on top. Draw hands a
 * list to the target's software rasteriser if it has one, and otherwise goes through SDL with
 * texture copies or merged geometry. Renderers and cameras hold a pointer back to this system,
 * which must be kept in step with the registries. The scratch buffers are reused between draws, so
 * their contents last only for one batch or item.
 */
#include "engine/render/RenderSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/HeadlessTarget.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/SoftwareRasterizer.h"
#include "engine/render/Texture.h"

namespace kestrix::engine {

// Only the sizes are compared. Draw copies vertices to SDL_Vertex field by field, so it does not
// lean on equal member order.
static_assert(sizeof(Vertex) == sizeof(SDL_Vertex), "Vertex mirrors SDL_Vertex");
static_assert(sizeof(Color32) == sizeof(SDL_Color), "Color32 mirrors SDL_Color");

namespace {
SDL_BlendMode ToSdl(BlendMode b) {
    switch (b) {
        case BlendMode::Additive: return SDL_BLENDMODE_ADD;
        case BlendMode::Multiply: return SDL_BLENDMODE_MOD;
        case BlendMode::Normal: break;
    }
    return SDL_BLENDMODE_BLEND;
}

SDL_Rect ToSdlRect(RectF r) {
    int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
    int x1 = static_cast<int>(std::ceil(r.x + r.w)), y1 = static_cast<int>(std::ceil(r.y + r.h));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Rectangles that do not overlap give a width or height of 0, which the drawing code tests before
// it draws.
RectF Intersect(RectF a, RectF b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Bounding box of a rectangle mapped through m.
RectF MapRect(const Matrix2D& m, RectF r) {
    // All four corners are needed because the matrix may rotate, and because going from y up to y
    // down swaps top and bottom. A rotated clip therefore grows to its bounding box.
    Vector2 p[4] = {m.TransformPoint({r.x, r.y}), m.TransformPoint({r.x + r.w, r.y}),
                    m.TransformPoint({r.x + r.w, r.y + r.h}), m.TransformPoint({r.x, r.y + r.h})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vector2& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}
}  // namespace

RenderSystem::RenderSystem() {
    world_.Reserve(512, 8192, 16384);
    screen_.Reserve(512, 8192, 16384);
    scratchVertices_.reserve(8192);
    scratchIndices_.reserve(16384);
    rasterVertices_.reserve(8192);
}

// Renderers and cameras may outlive the system, so their back pointers are cleared here. Null
// entries are the holes Unregister leaves.
RenderSystem::~RenderSystem() {
    for (Renderer* r : renderers_) {
        if (r != nullptr) r->system_ = nullptr;
    }
    for (Camera* c : cameras_) {
        if (c != nullptr) c->system_ = nullptr;
    }
}

void RenderSystem::AddScreenDrawer(ScreenDrawer* drawer, int order) {
    if (drawer == nullptr) return;
    // Adding a drawer again replaces its entry: it takes the new order and a fresh sequence
    // number, which puts it behind others of equal order. The sequence is compared below because
    // std::sort does not keep equal elements in place.
    RemoveScreenDrawer(drawer);
    drawers_.push_back({drawer, order, drawerSequence_++});
    std::sort(drawers_.begin(), drawers_.end(), [](const Drawer& a, const Drawer& b) {
        return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
    });
}

void RenderSystem::RemoveScreenDrawer(ScreenDrawer* drawer) {
    std::erase_if(drawers_, [drawer](const Drawer& d) { return d.drawer == drawer; });
}

void RenderSystem::OnPhase(FramePhase phase) {
    if (phase == FramePhase::Render && target_ != nullptr) RenderFrame();
}

void RenderSystem::OnWorldShutdown() { drawers_.clear(); }

void RenderSystem::Register(Renderer* renderer) {
    // The back pointer doubles as the "already registered" mark, so a repeated call adds no second
    // entry. The stored index lets Unregister find the slot without a search.
    if (renderer == nullptr || renderer->system_ == this) return;
    renderer->system_ = this;
    renderer->registryIndex_ = renderers_.size();
    renderers_.push_back(renderer);
}

void RenderSystem::Unregister(Renderer* renderer) {
    if (renderer == nullptr || renderer->system_ != this) return;
    if (renderer->registryIndex_ < renderers_.size() && renderers_[renderer->registryIndex_] == renderer) {
        // Leaves a hole instead of erasing, so the indices stored in the other renderers stay
        // right and a removal during Collect's loop does not shift the entries still to be
        // visited. Compact closes the holes at the next Collect.
        renderers_[renderer->registryIndex_] = nullptr;
        needsCompact_ = true;
    }
    renderer->system_ = nullptr;
}

void RenderSystem::Register(Camera* camera) {
    if (camera == nullptr || camera->system_ == this) return;
    camera->system_ = this;
    cameras_.push_back(camera);
}

void RenderSystem::Unregister(Camera* camera) {
    if (camera == nullptr || camera->system_ != this) return;
    std::erase(cameras_, camera);
    camera->system_ = nullptr;
}

// The lowest depth wins, and the strict comparison gives a tie to the camera registered first:
// depths 2, -1, -1 pick the second. Returns null if no camera is active; RenderTo then clears to
// black and draws only the screen list.
Camera* RenderSystem::MainCamera() const {
    Camera* best = nullptr;
    for (Camera* c : cameras_) {
        if (c == nullptr || c->IsDestroyPending() || !c->isActiveAndEnabled()) continue;
        if (best == nullptr || c->depth() < best->depth()) best = c;
    }
    return best;
}

// Counts occupied slots, disabled renderers included; the vector's size would count holes as well.
size_t RenderSystem::RendererCount() const {
    size_t n = 0;
    for (Renderer* r : renderers_) n += r != nullptr ? 1 : 0;
    return n;
}

void RenderSystem::Compact() {
    // Keeps registration order, so equal sort keys draw in creation order every run.
    size_t out = 0;
    for (Renderer* r : renderers_) {
        if (r == nullptr) continue;
        // The index must follow the move, or Unregister would no longer recognise the slot and the
        // pointer would stay in the list. Writing in place works because out never passes the
        // element being read.
        r->registryIndex_ = out;
        renderers_[out++] = r;
    }
    renderers_.resize(out);
    needsCompact_ = false;
}

void RenderSystem::Collect() {
    if (needsCompact_) Compact();
    world_.Clear();
    screen_.Clear();
    // Goes by index and rereads the size because a Submit that registers a renderer may make the
    // vector reallocate. The newcomer is then visited in this same pass.
    for (size_t i = 0; i < renderers_.size(); ++i) {
        Renderer* r = renderers_[i];
        if (r == nullptr || r->IsDestroyPending() || !r->isActiveAndEnabled()) continue;
        r->Submit(world_);
    }
    // Drawers run in their sorted order, so among equal sort keys a drawer with a higher order
    // lands on top. Sorting has to wait until both lists are complete.
    for (size_t i = 0; i < drawers_.size(); ++i) drawers_[i].drawer->DrawScreen(screen_);
    world_.Sort();
    screen_.Sort();
}

void RenderSystem::RenderFrame() {
    if (target_ != nullptr) RenderTo(*target_);
}

void RenderSystem::RenderTo(RenderTarget& target) {
    stats_ = {};
    Collect();
    Camera* camera = MainCamera();
    TextureStore& store = Textures::Store();
    target.BeginFrame(camera != nullptr ? camera->backgroundColor() : Color::Black());
    // Clear, world and screen rasterise in one pass over the bands.
    deferRasterFlush_ = true;
    if (camera != nullptr) Draw(target, store, world_, camera->WorldToCanvasMatrix());
    // Draw ignores the matrix argument for a Screen list, so the default one is only a filler.
    Draw(target, store, screen_, Matrix2D{});
    deferRasterFlush_ = false;
    // Both lists have been handed over by now, and the output has to be complete before a
    // screenshot is taken from it.
    target.Flush();
    stats_.worldItems = static_cast<uint32_t>(world_.items().size());
    stats_.screenItems = static_cast<uint32_t>(screen_.items().size());
    if (!screenshotPath_.empty()) {
        lastScreenshotOk_ = target.SavePNG(screenshotPath_);
        if (lastScreenshotOk_) Log::Info("screenshot saved to %s", screenshotPath_.c_str());
        // Cleared after a failure too, so one request makes one attempt instead of failing again
        // every frame.
        screenshotPath_.clear();
    }
}

void RenderSystem::RequestScreenshot(std::filesystem::path path) { screenshotPath_ = std::move(path); }

namespace {
// Where a quad item lands when it can be drawn as a texture copy: an
// axis-aligned, unflipped rectangle of one colour whose uv corners sit on whole
// texels (SDL's copy rounds source rectangles to texels).
struct CopyQuad {
    SDL_Rect src;
    SDL_FRect dst;
    Color32 color;
};

// Tests whether an item can be drawn as a plain texture copy and, if so, fills in `out`. For
// example, u from 0.25 to 0.5 on a texture 256 wide gives source texels 64..128. White items are
// refused because they have no texture to copy from. On false, `out` is left untouched.
bool QuadAsCopy(const TextureStore& store, const DrawItem& item, const std::vector<Vertex>& vertices,
                const std::vector<uint16_t>& indices, const Matrix2D& m, CopyQuad& out) {
    if (item.texture.IsWhite() || item.vertexCount != 4 || item.indexCount != 6) return false;
    const int tw = store.Width(item.texture), th = store.Height(item.texture);
    if (tw <= 0 || th <= 0) return false;
    Vector2 p[4];
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    const Vertex* v = &vertices[item.firstVertex];
    for (int k = 0; k < 4; ++k) {
        // A copy has a single colour modulation, so a gradient across the corners needs the
        // geometry path.
        if (!(v[k].color == v[0].color)) return false;
        p[k] = m.TransformPoint(v[k].position);
        minX = std::min(minX, p[k].x);
        maxX = std::max(maxX, p[k].x);
        minY = std::min(minY, p[k].y);
        maxY = std::max(maxY, p[k].y);
    }
    (void)indices;
    // With at least half a pixel between the sides, a corner cannot count as both left and right
    // under the much smaller eps below.
    if (maxX - minX < 0.5f || maxY - minY < 0.5f) return false;
    const float eps = 1e-3f;
    float u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    for (int k = 0; k < 4; ++k) {
        bool left = std::fabs(p[k].x - minX) < eps, right = std::fabs(p[k].x - maxX) < eps;
        bool top = std::fabs(p[k].y - minY) < eps, bottom = std::fabs(p[k].y - maxY) < eps;
        if (!(left || right) || !(top || bottom)) return false;  // rotated or skewed
        (left ? u0 : u1) = v[k].uv.x;
        (top ? v0 : v1) = v[k].uv.y;
    }
    // Every corner must agree with the others (a true rectangle in uv too).
    for (int k = 0; k < 4; ++k) {
        // The loop above kept the last uv seen on each side. This one checks that both corners of
        // a side have it, which rejects a picture turned by a quarter inside an upright rectangle.
        bool left = std::fabs(p[k].x - minX) < eps, top = std::fabs(p[k].y - minY) < eps;
        if (std::fabs(v[k].uv.x - (left ? u0 : u1)) > 1e-5f || std::fabs(v[k].uv.y - (top ? v0 : v1)) > 1e-5f)
            return false;
    }
    if (!(u0 < u1) || !(v0 < v1)) return false;  // flipped
    // Accepts a uv within a thousandth of a texel from a whole one: on a size of 256, 0.25 gives
    // 64, while 0.251 gives 64.256 and is refused.
    auto texel = [](float uv, int size, int& outTexel) {
        float t = uv * static_cast<float>(size);
        float r = std::round(t);
        if (std::fabs(t - r) > 1e-3f) return false;
        outTexel = static_cast<int>(r);
        return true;
    };
    int x0, x1, y0, y1;
    if (!texel(u0, tw, x0) || !texel(u1, tw, x1) || !texel(v0, th, y0) || !texel(v1, th, y1)) return false;
    if (x0 < 0 || y0 < 0 || x1 > tw || y1 > th) return false;
    out.src = {x0, y0, x1 - x0, y1 - y0};
    out.dst = {minX, minY, maxX - minX, maxY - minY};
    out.color = v[0].color;
    return true;
}
}  // namespace

// Runs the very test that DrawAsCopy uses, so Draw ends a geometry batch exactly before an item
// that will go out as a copy.
bool RenderSystem::IsCopyable(const TextureStore& store, const DrawItem& item, const std::vector<Vertex>& vertices,
                              const std::vector<uint16_t>& indices, const Matrix2D& m) const {
    CopyQuad q;
    return QuadAsCopy(store, item, vertices, indices, m, q);
}

// True means the item is dealt with, even when nothing was drawn because its texture is missing or
// its clip is empty. False means nothing was touched and the caller must draw it as geometry.
bool RenderSystem::DrawAsCopy(SDL_Renderer* r, TextureStore& store, RenderTarget& target, const DrawItem& item,
                              const std::vector<Vertex>& vertices, const std::vector<uint16_t>& indices,
                              const Matrix2D& m, const RectF& viewport, const std::vector<RectF>& clips,
                              DrawSpace space, const Matrix2D& canvasToOutput) {
    CopyQuad q;
    if (!QuadAsCopy(store, item, vertices, indices, m, q)) return false;
    SDL_Texture* texture = store.Acquire(item.texture, target.context());
    if (texture == nullptr) return true;  // nothing to draw, as the geometry path would do
    RectF clip = viewport;
    // Index 0, or one outside the list, leaves the whole viewport. World clips pass through the
    // camera as well as the letterbox, screen clips through the letterbox alone.
    if (item.clip != 0 && item.clip < clips.size()) {
        RectF c = clips[item.clip];
        clip = Intersect(viewport, space == DrawSpace::World ? MapRect(m, c) : MapRect(canvasToOutput, c));
    }
    if (clip.w <= 0.0f || clip.h <= 0.0f) return true;
    SDL_Rect sdlClip = ToSdlRect(clip);
    SDL_RenderSetClipRect(r, &sdlClip);
    SDL_SetTextureBlendMode(texture, ToSdl(item.blend));
    SDL_SetTextureColorMod(texture, q.color.r, q.color.g, q.color.b);
    SDL_SetTextureAlphaMod(texture, q.color.a);
    if (SDL_RenderCopyF(r, texture, &q.src, &q.dst) != 0) Log::Error("draw failed: %s", SDL_GetError());
    // Modulation is state of the texture, not of this one call, so it goes back to neutral before
    // the texture is used again.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    ++stats_.batches;
    stats_.vertices += 4;
    return true;
}

// Draws item by item without merging. The batch counter still goes up only where texture, blend or
// clip changes, so it counts runs of equal state, including items skipped further down.
void RenderSystem::DrawRaster(SoftwareRasterizer& raster, TextureStore& store, const DrawList& list, const Matrix2D& m,
                              const Matrix2D& canvasToOutput, const RectF& viewport) {
    const auto& items = list.items();
    const auto& vertices = list.vertices();
    const auto& indices = list.indices();
    const auto& clips = list.clips();
    const DrawItem* previous = nullptr;
    for (const DrawItem& item : items) {
        if (previous == nullptr || !(item.texture == previous->texture) || item.blend != previous->blend ||
            item.clip != previous->clip) {
            ++stats_.batches;
        }
        previous = &item;
        RasterTexture texture;
        if (!raster.View(store, item.texture, texture)) continue;  // missing texture: nothing, as SDL draws
        RectF clip = viewport;
        if (item.clip != 0 && item.clip < clips.size()) {
            RectF c = clips[item.clip];
            clip = Intersect(viewport, list.space() == DrawSpace::World ? MapRect(m, c) : MapRect(canvasToOutput, c));
        }
        if (clip.w <= 0.0f || clip.h <= 0.0f) continue;
        const SDL_Rect r = ToSdlRect(clip);
        rasterVertices_.resize(item.vertexCount);
        for (uint32_t v = 0; v < item.vertexCount; ++v) {
            const Vertex& src = vertices[item.firstVertex + v];
            rasterVertices_[v] = {m.TransformPoint(src.position), src.color, src.uv};
        }
        // DrawMesh gets the clip as edges, not as a size: x = 10 and w = 21 are passed as 10 and
        // 31.
        raster.DrawMesh(texture, item.blend, {r.x, r.y, r.x + r.w, r.y + r.h}, rasterVertices_,
                        std::span<const uint16_t>(indices.data() + item.firstIndex, item.indexCount));
        stats_.vertices += item.vertexCount;
    }
    // RenderTo holds this back so that both lists are flushed together; otherwise the list is
    // finished here.
    if (!deferRasterFlush_) raster.Flush();
}

void RenderSystem::Draw(RenderTarget& target, TextureStore& store, const DrawList& list,
                        const Matrix2D& worldToCanvas) {
    if (list.empty()) return;
    const Letterbox& box = target.letterbox();
    const Matrix2D canvasToOutput = box.CanvasToOutputMatrix();
    // The right-hand matrix applies first: world to canvas, then canvas to output pixels.
    const Matrix2D m = list.space() == DrawSpace::World ? canvasToOutput * worldToCanvas : canvasToOutput;
    const RectF viewport = box.Viewport();
    if (SoftwareRasterizer* raster = target.rasterizer()) {
        DrawRaster(*raster, store, list, m, canvasToOutput, viewport);
        return;
    }
    SDL_Renderer* r = target.renderer();
    if (r == nullptr) return;
    const auto& items = list.items();
    const auto& vertices = list.vertices();
    const auto& indices = list.indices();
    const auto& clips = list.clips();

    const bool software = target.context()->software;
    size_t i = 0;
    while (i < items.size()) {
        const DrawItem& first = items[i];
        // The software rasteriser shears textured triangles along their shared
        // diagonal (text looks cut); a plain texture copy is exact there, and faster.
        if (software &&
            DrawAsCopy(r, store, target, first, vertices, indices, m, viewport, clips, list.space(), canvasToOutput)) {
            ++i;
            continue;
        }
        // Gathers the following items that share texture, blend and clip into one SDL call. Only
        // neighbours are merged, because the list is sorted and reaching past a different item
        // would change what covers what.
        size_t j = i + 1;
        size_t vertexTotal = first.vertexCount, indexTotal = first.indexCount;
        while (j < items.size() && items[j].texture == first.texture && items[j].blend == first.blend &&
               items[j].clip == first.clip && !(software && IsCopyable(store, items[j], vertices, indices, m))) {
            vertexTotal += items[j].vertexCount;
            indexTotal += items[j].indexCount;
            ++j;
        }

        SDL_Texture* texture = nullptr;
        bool drawable = true;
        // A white item draws with a null texture on purpose, whereas a null from Acquire means the
        // texture is unavailable and the whole batch is skipped.
        if (!first.texture.IsWhite()) {
            texture = store.Acquire(first.texture, target.context());
            drawable = texture != nullptr;
        }
        RectF clip = viewport;
        if (first.clip != 0 && first.clip < clips.size()) {
            RectF c = clips[first.clip];
            clip = Intersect(viewport, list.space() == DrawSpace::World ? MapRect(m, c) : MapRect(canvasToOutput, c));
        }
        if (drawable && clip.w > 0.0f && clip.h > 0.0f) {
            // Room for a centre vertex per split rectangle (at most one per two triangles).
            scratchVertices_.resize(vertexTotal + indexTotal / 6 + 1);
            scratchIndices_.resize(indexTotal);
            size_t vOut = 0, iOut = 0;
            for (size_t k = i; k < j; ++k) {
                const DrawItem& item = items[k];
                // Item indices count from the item's own first vertex, so they are shifted to its
                // place in the batch: after a 4-vertex quad, the next item's index 2 becomes 6.
                // The scratch indices are int, so a batch may pass the 16-bit limit.
                const int base = static_cast<int>(vOut);
                for (uint32_t v = 0; v < item.vertexCount; ++v) {
                    const Vertex& src = vertices[item.firstVertex + v];
                    Vector2 p = m.TransformPoint(src.position);
                    SDL_Vertex& dst = scratchVertices_[vOut++];
                    dst.position = {p.x, p.y};
                    dst.color = {src.color.r, src.color.g, src.color.b, src.color.a};
                    dst.tex_coord = {src.uv.x, src.uv.y};
                }
                for (uint32_t n = 0; n < item.indexCount; ++n) {
                    scratchIndices_[iOut++] = base + indices[item.firstIndex + n];
                }
            }
            if (target.context()->software) SplitRectanglePairs(vOut);
            // The split replaces the index buffer and raises vOut, so the count is read again: a
            // single quad goes from 6 indices and 4 vertices to 12 and 5.
            iOut = scratchIndices_.size();
            SDL_Rect sdlClip = ToSdlRect(clip);
            SDL_RenderSetClipRect(r, &sdlClip);
            const SDL_BlendMode mode = ToSdl(first.blend);
            // SDL takes the blend mode from the texture when there is one and from the renderer's
            // draw state when there is none.
            if (texture != nullptr) {
                SDL_SetTextureBlendMode(texture, mode);
            } else {
                SDL_SetRenderDrawBlendMode(r, mode);
            }
            if (SDL_RenderGeometry(r, texture, scratchVertices_.data(), static_cast<int>(vOut), scratchIndices_.data(),
                                   static_cast<int>(iOut)) != 0) {
                Log::Error("draw failed: %s", SDL_GetError());
            }
            ++stats_.batches;
            stats_.vertices += static_cast<uint32_t>(vOut);
        }
        i = j;
    }
    // Lifts the last batch's clip so that it does not cut whatever is drawn next with this
    // renderer.
    SDL_RenderSetClipRect(r, nullptr);
}

namespace {
// Decides whether two triangles form an upright rectangle, comparing positions rather than indices
// so that duplicated vertices match too. For (0,1,2) and (0,2,3) the shared corners are 0 and 2,
// and the lone ones 1 and 3. The output arguments are set only on success.
bool IsAxisAlignedRectangle(const SDL_Vertex* v, const int* t1, const int* t2, int& s1, int& s2, int& p, int& q) {
    auto same = [&](int a, int b) { return v[a].position.x == v[b].position.x && v[a].position.y == v[b].position.y; };
    // The two triangles must share exactly one edge.
    int shared1 = -1, shared2 = -1, lone1 = -1;
    int matches = 0;
    for (int a = 0; a < 3; ++a) {
        bool found = false;
        for (int b = 0; b < 3; ++b) found = found || same(t1[a], t2[b]);
        if (found) {
            (matches == 0 ? shared1 : shared2) = t1[a];
            ++matches;
        } else {
            lone1 = t1[a];
        }
    }
    if (matches != 2 || lone1 < 0) return false;
    int lone2 = -1;
    for (int b = 0; b < 3; ++b) {
        if (!same(t2[b], shared1) && !same(t2[b], shared2)) lone2 = t2[b];
    }
    if (lone2 < 0) return false;
    const int pts[4] = {shared1, lone1, shared2, lone2};
    float xs[2] = {v[pts[0]].position.x, 0}, ys[2] = {v[pts[0]].position.y, 0};
    int nx = 1, ny = 1;
    // An upright rectangle has exactly two different x values and two different y values. A third
    // one means it is rotated or skewed.
    for (int k = 1; k < 4; ++k) {
        float x = v[pts[k]].position.x, y = v[pts[k]].position.y;
        if (x != xs[0] && (nx == 1 || x != xs[1])) {
            if (nx == 2) return false;
            xs[nx++] = x;
        }
        if (y != ys[0] && (ny == 1 || y != ys[1])) {
            if (ny == 2) return false;
            ys[ny++] = y;
        }
    }
    if (nx != 2 || ny != 2) return false;
    s1 = shared1;
    s2 = shared2;
    p = lone1;
    q = lone2;
    return true;
}
}  // namespace

// Replaces each rectangle made of two neighbouring triangles by four triangles around a new centre
// vertex, and copies other triangles unchanged. `vertexCount` comes in as the number of vertices
// in use and goes out raised by one per split. The vertex buffer must be sized beforehand, since
// it is not grown here.
void RenderSystem::SplitRectanglePairs(size_t& vertexCount) {
    const size_t triangles = scratchIndices_.size() / 3;
    scratchFanIndices_.clear();
    SDL_Vertex* v = scratchVertices_.data();
    size_t t = 0;
    while (t < triangles) {
        const int* t1 = scratchIndices_.data() + t * 3;
        int s1, s2, p, q;
        // Without a free slot for the centre the triangle is kept as it is. After a failed test
        // only one triangle is passed over, so the next one can still pair with its successor.
        if (t + 1 < triangles && vertexCount < scratchVertices_.size() &&
            IsAxisAlignedRectangle(v, t1, t1 + 3, s1, s2, p, q)) {
            // A centre on the shared diagonal: each fan triangle lies inside one
            // of the originals, so colour and uv interpolate exactly as before.
            const int c = static_cast<int>(vertexCount++);
            const SDL_Vertex& a = v[s1];
            const SDL_Vertex& b = v[s2];
            v[c].position = {(a.position.x + b.position.x) * 0.5f, (a.position.y + b.position.y) * 0.5f};
            v[c].tex_coord = {(a.tex_coord.x + b.tex_coord.x) * 0.5f, (a.tex_coord.y + b.tex_coord.y) * 0.5f};
            // The sums are computed as int, so 255 + 255 + 1 does not overflow and halves to 255.
            // The added 1 rounds halves up: 100 and 101 give 101.
            v[c].color = {static_cast<uint8_t>((a.color.r + b.color.r + 1) / 2),
                          static_cast<uint8_t>((a.color.g + b.color.g + 1) / 2),
                          static_cast<uint8_t>((a.color.b + b.color.b + 1) / 2),
                          static_cast<uint8_t>((a.color.a + b.color.a + 1) / 2)};
            // Walks the outline s1, p, s2, q and joins each side to the centre. The result goes to
            // a second buffer because it can be longer than the indices still being read.
            const int fan[12] = {c, s1, p, c, p, s2, c, s2, q, c, q, s1};
            scratchFanIndices_.insert(scratchFanIndices_.end(), fan, fan + 12);
            t += 2;
        } else {
            scratchFanIndices_.insert(scratchFanIndices_.end(), t1, t1 + 3);
            t += 1;
        }
    }
    // Swapping keeps the storage of both buffers for the next batch.
    scratchIndices_.swap(scratchFanIndices_);
}

namespace Screenshot {
bool Save(const RenderTarget& target, const std::filesystem::path& path) { return target.SavePNG(path); }

// Renders the current world afresh into a temporary target of the default canvas size, so it does
// not need a target to be set. RenderTo refills the lists and statistics as an ordinary frame
// would.
bool Save(const std::filesystem::path& path) {
    World* w = World::Current();
    if (w == nullptr) {
        Log::Error("screenshot %s: no world", path.c_str());
        return false;
    }
    auto target = HeadlessTarget::Create();
    if (!target) return false;
    w->Service<RenderSystem>().RenderTo(*target);
    return target->SavePNG(path);
}
}  // namespace Screenshot

}  // namespace kestrix::engine
