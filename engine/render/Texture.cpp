/*
 * Stores textures as CPU pixels in numbered slots and mirrors them into SDL textures only when a
 * renderer asks. The surface, raw pixel and file routes all end in Create, which fills a new or
 * recycled slot and falls back to the white texture on bad input. Each pixel change takes a new
 * version number, and Acquire compares it with the uploaded one to decide between reusing,
 * updating and recreating the SDL copy. Destroy moves the slot to its next generation before
 * recycling it, which is what makes Get reject old handles.
 */
#include "engine/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/RenderTarget.h"
#include "engine/resources/Resources.h"

namespace kestrix::engine {

namespace {
// A handle packs a slot index with the slot's generation, so a handle kept
// after Destroy never reaches the texture that later reuses its slot.
constexpr uint32_t kIndexBits = 20;
// The low 20 bits hold the index and the upper 12 the generation, so id 0x00300005 means slot 5,
// generation 3.
constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;
constexpr uint32_t kGenerationMask = (1u << (32 - kIndexBits)) - 1;

uint32_t IndexOf(TextureHandle h) { return h.id & kIndexMask; }
uint32_t GenerationOf(TextureHandle h) { return h.id >> kIndexBits; }
TextureHandle MakeHandle(uint32_t index, uint32_t generation) {
    return TextureHandle{index | ((generation & kGenerationMask) << kIndexBits)};
}
}  // namespace

struct TextureStore::Slot {
    Image image;
    std::string name;
    uint32_t generation = 0;
    uint32_t version = 1;  // bumped when the pixels change
    bool alive = false;
    TextureFilter filter = TextureFilter::Linear;
    bool hasGreyscale = false;
    TextureHandle greyscale;
    // Uploaded copy and the renderer it belongs to.
    SDL_Texture* gpu = nullptr;
    // Weak, so a slot does not keep a renderer alive; once it has expired, gpu must not be passed
    // to SDL.
    std::weak_ptr<RendererContext> gpuContext;
    // Compared for identity and not dereferenced. A new context could land on the same address, so
    // the comparison counts only together with gpuContext not being expired.
    const RendererContext* gpuContextRaw = nullptr;
    uint32_t gpuVersion = 0;
    int gpuWidth = 0;
    int gpuHeight = 0;
    // Stops a failing upload from being retried and logged on every draw. Update and ReleaseGpu
    // clear it.
    bool uploadFailed = false;
};

// The white pixel must be the first slot pushed: index 0 with generation 0 packs to handle id 0.
// Its version stays at 1, below the first number nextVersion_ gives out.
TextureStore::TextureStore() {
    Image white(1, 1);
    std::fill(white.rgba.begin(), white.rgba.end(), uint8_t{255});
    auto slot = std::make_unique<Slot>();
    slot->image = std::move(white);
    slot->name = "White";
    slot->alive = true;
    slot->filter = TextureFilter::Nearest;
    slots_.push_back(std::move(slot));
}

TextureStore::~TextureStore() { ReleaseGpu(); }

TextureStore::Slot* TextureStore::Get(TextureHandle texture) {
    uint32_t index = IndexOf(texture);
    if (index >= slots_.size()) return nullptr;
    Slot* s = slots_[index].get();
    if (!s->alive || s->generation != GenerationOf(texture)) return nullptr;
    return s;
}

const TextureStore::Slot* TextureStore::Get(TextureHandle texture) const {
    return const_cast<TextureStore*>(this)->Get(texture);
}

TextureHandle TextureStore::Create(Image image, std::string_view name) {
    // The byte count must match exactly (2x2 needs 16), because uploads read height rows of width
    // * 4 bytes without checking again.
    if (image.empty() || image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
        Log::Error("texture '%.*s': empty or malformed pixels", static_cast<int>(name.size()), name.data());
        return kWhiteTexture;
    }
    uint32_t index;
    if (!freeIds_.empty()) {
        index = freeIds_.back();
        freeIds_.pop_back();
    } else {
        // The highest index that fits in a handle is 1048575, so growth stops once that slot
        // exists. Freed slots are still reused after that.
        if (slots_.size() > kIndexMask) {
            Log::Error("texture store full (%zu textures)", slots_.size());
            return kWhiteTexture;
        }
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back(std::make_unique<Slot>());
        // Room for every id to come back, so freeing a texture later never allocates.
        freeIds_.reserve(slots_.capacity());
    }
    Slot& s = *slots_[index];
    // The generation has to outlive the reset below. Starting again from 0 would make handles from
    // the slot's earlier lives match again.
    uint32_t generation = s.generation;
    s = Slot{};
    s.generation = generation;
    s.image = std::move(image);
    s.name = std::string(name);
    s.alive = true;
    s.version = nextVersion_++;
    return MakeHandle(index, generation);
}

TextureHandle TextureStore::CreateFromPixels(int width, int height, std::span<const uint8_t> rgba,
                                             std::string_view name) {
    // Unlike Create, this accepts a longer span and ignores the bytes past width * height * 4.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) {
        Log::Error("texture '%.*s': %dx%d needs %d bytes of pixels, got %zu", static_cast<int>(name.size()),
                   name.data(), width, height, std::max(0, width * height * 4), rgba.size());
        return kWhiteTexture;
    }
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.assign(rgba.begin(), rgba.begin() + static_cast<ptrdiff_t>(width) * height * 4);
    return Create(std::move(image), name);
}

bool SurfaceToImage(SDL_Surface* surface, Image& out) {
    if (surface == nullptr) {
        Log::Error("texture from a null surface");
        return false;
    }
    // RGBA32 means bytes in R, G, B, A order on either endianness, which is the layout Image uses.
    // The converted copy is owned here and freed on each path below; the caller still owns
    // `surface`.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (rgba == nullptr) {
        Log::Error("cannot convert surface to RGBA: %s", SDL_GetError());
        return false;
    }
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    // A surface without area is a success with an empty image, leaving the caller to choose:
    // CreateFromSurface substitutes a pixel, Load returns white.
    if (out.rgba.empty()) {
        SDL_FreeSurface(rgba);
        return true;
    }
    if (SDL_MUSTLOCK(rgba)) SDL_LockSurface(rgba);
    const auto* src = static_cast<const uint8_t*>(rgba->pixels);
    // Rows are copied one by one because SDL may pad them: a 3 pixel row fills 12 bytes, but its
    // pitch can be 16. The image itself is tightly packed.
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(out.rgba.data() + static_cast<size_t>(y) * rgba->w * 4, src + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    }
    if (SDL_MUSTLOCK(rgba)) SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

TextureHandle TextureStore::CreateFromSurface(SDL_Surface* surface, std::string_view name) {
    Image image;
    if (!SurfaceToImage(surface, image)) return kWhiteTexture;
    if (image.empty()) {
        // Text of zero width (an empty label) still gets a drawable texture.
        image = Image(1, 1);
    }
    return Create(std::move(image), name);
}

bool TextureStore::Update(TextureHandle texture, Image image) {
    Slot* s = Get(texture);
    if (s == nullptr || texture == kWhiteTexture) return false;
    // Refused pixels leave the old ones, their version and any uploaded copy as they were.
    if (image.empty() || image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) return false;
    s->image = std::move(image);
    s->version = nextVersion_++;
    s->uploadFailed = false;
    // The grey copy is destroyed rather than recomputed. The next Greyscale call makes another
    // under a new handle, so callers should ask again after an Update instead of keeping the grey
    // handle.
    if (s->hasGreyscale) {
        // The cached grey copy follows its source.
        Slot* g = Get(s->greyscale);
        s->hasGreyscale = false;
        if (g != nullptr) Destroy(s->greyscale);
    }
    return true;
}

bool TextureStore::UpdateFromSurface(TextureHandle texture, SDL_Surface* surface) {
    Image image;
    if (!SurfaceToImage(surface, image)) return false;
    // Update refuses empty images, so a surface without area becomes one zero-filled, fully
    // transparent pixel.
    if (image.empty()) image = Image(1, 1);
    return Update(texture, std::move(image));
}

TextureHandle TextureStore::Load(std::string_view path) {
    TextureHandle found;
    if (Find(path, found)) return found;
    auto file = Resources::ResolveFile(path, {".png"});
    // Failures are not registered under the path, so a later Load tries the file again.
    if (!file) return kWhiteTexture;  // ResolveFile logged the missing path
    SDL_Surface* surface = IMG_Load(file->c_str());
    if (surface == nullptr) {
        Log::Error("texture '%.*s': cannot read %s: %s", static_cast<int>(path.size()), path.data(), file->c_str(),
                   IMG_GetError());
        return kWhiteTexture;
    }
    Image image;
    bool ok = SurfaceToImage(surface, image);
    // Released before the result is tested, so success and failure both free it.
    SDL_FreeSurface(surface);
    if (!ok || image.empty()) return kWhiteTexture;
    TextureHandle h = Create(std::move(image), path);
    Register(path, h);
    return h;
}

// A name already in use is pointed at the new texture; the old one stays alive. One texture may
// have several names.
void TextureStore::Register(std::string_view name, TextureHandle texture) { names_[std::string(name)] = texture; }

bool TextureStore::Find(std::string_view name, TextureHandle& out) const {
    auto it = names_.find(std::string(name));
    if (it == names_.end() || !IsValid(it->second)) return false;
    out = it->second;
    return true;
}

// Puts the slot back to its never-uploaded state while keeping the pixels, so the next Acquire can
// upload again. It leaves uploadFailed alone.
void TextureStore::FreeGpu(Slot& slot) {
    // A copy on a renderer that is gone was freed with it.
    if (slot.gpu != nullptr && !slot.gpuContext.expired()) SDL_DestroyTexture(slot.gpu);
    slot.gpu = nullptr;
    slot.gpuContext.reset();
    slot.gpuContextRaw = nullptr;
    slot.gpuVersion = 0;
}

void TextureStore::Destroy(TextureHandle texture) {
    if (texture == kWhiteTexture) return;
    Slot* s = Get(texture);
    if (s == nullptr) return;
    // SDL pointers obtained from Acquire for this texture end here, so they must not be kept
    // across a Destroy.
    FreeGpu(*s);
    // Read before the fields are cleared. White doubles as "no copy", since Destroy ignores it
    // anyway.
    TextureHandle grey = s->hasGreyscale ? s->greyscale : kWhiteTexture;
    s->alive = false;
    s->image = Image{};
    s->name.clear();
    s->hasGreyscale = false;
    // Advancing now, not on reuse, makes existing handles stale at once. The mask keeps the value
    // within the handle's 12 bits, so 4095 is followed by 0.
    s->generation = (s->generation + 1) & kGenerationMask;
    freeIds_.push_back(IndexOf(texture));
    for (auto it = names_.begin(); it != names_.end();) {
        // The scan covers the whole map because several names can refer to this texture.
        if (it->second == texture) {
            it = names_.erase(it);
        } else {
            ++it;
        }
    }
    // Done last, when this slot is fully retired. A grey copy can have its own grey copy, and the
    // recursion follows that chain.
    if (grey != kWhiteTexture) Destroy(grey);
}

bool TextureStore::IsValid(TextureHandle texture) const { return Get(texture) != nullptr; }

int TextureStore::Width(TextureHandle texture) const {
    const Slot* s = Get(texture);
    return s != nullptr ? s->image.width : 0;
}

int TextureStore::Height(TextureHandle texture) const {
    const Slot* s = Get(texture);
    return s != nullptr ? s->image.height : 0;
}

const Image* TextureStore::Pixels(TextureHandle texture) const {
    const Slot* s = Get(texture);
    return s != nullptr ? &s->image : nullptr;
}

void TextureStore::SetFilter(TextureHandle texture, TextureFilter filter) {
    Slot* s = Get(texture);
    if (s == nullptr || s->filter == filter) return;
    s->filter = filter;
    // A filter change does not raise the version, so Acquire would keep returning the live copy
    // with its old scale mode unless it is set here.
    if (s->gpu != nullptr && !s->gpuContext.expired()) {
        SDL_SetTextureScaleMode(s->gpu, filter == TextureFilter::Nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    }
}

TextureFilter TextureStore::Filter(TextureHandle texture) const {
    const Slot* s = Get(texture);
    return s != nullptr ? s->filter : TextureFilter::Linear;
}

uint32_t TextureStore::Version(TextureHandle texture) const {
    const Slot* s = Get(texture);
    return s != nullptr ? s->version : 0;
}

TextureHandle TextureStore::Greyscale(TextureHandle texture) {
    Slot* s = Get(texture);
    if (s == nullptr) return texture;
    // White is its own grey version, so no copy is made.
    if (texture == kWhiteTexture) return texture;
    if (s->hasGreyscale && IsValid(s->greyscale)) return s->greyscale;
    Image grey = s->image;
    for (size_t i = 0; i + 3 < grey.rgba.size(); i += 4) {
        // Rec. 601 luma, the usual weights for "looks equally bright".
        float l = 0.299f * grey.rgba[i] + 0.587f * grey.rgba[i + 1] + 0.114f * grey.rgba[i + 2];
        // Adding 0.5 before the cast rounds to nearest: pure red gives 76.245 and stores 76, pure
        // green gives 149.685 and stores 150. The fourth byte, alpha, is left as copied.
        auto g = static_cast<uint8_t>(std::min(255.0f, l + 0.5f));
        grey.rgba[i] = grey.rgba[i + 1] = grey.rgba[i + 2] = g;
    }
    TextureFilter filter = s->filter;
    // This only labels the slot, for instance in upload errors. It is not registered, so Find does
    // not answer to it.
    std::string name = s->name.empty() ? std::string() : s->name + "#grey";
    TextureHandle h = Create(std::move(grey), name);
    // Create may have grown slots_: look the source up again.
    s = Get(texture);
    s->hasGreyscale = true;
    s->greyscale = h;
    if (Slot* g = Get(h)) g->filter = filter;
    return h;
}

// The returned pointer belongs to the slot. It holds until the texture is destroyed, released, or
// uploaded afresh for another renderer or size, so fetch it for each draw.
SDL_Texture* TextureStore::Acquire(TextureHandle texture, const std::shared_ptr<RendererContext>& context) {
    if (!context || context->renderer == nullptr) return nullptr;
    Slot* s = Get(texture);
    if (s == nullptr) return nullptr;
    if (s->gpu != nullptr && s->gpuContextRaw == context.get() && !s->gpuContext.expired()) {
        if (s->gpuVersion == s->version) return s->gpu;
        // Same-sized pixels are written into the existing SDL texture. A changed size or a failed
        // write falls through to building a new one.
        if (s->gpuWidth == s->image.width && s->gpuHeight == s->image.height &&
            SDL_UpdateTexture(s->gpu, nullptr, s->image.rgba.data(), s->image.width * 4) == 0) {
            s->gpuVersion = s->version;
            return s->gpu;
        }
    }
    if (s->uploadFailed) return nullptr;
    // A slot holds one upload at a time, so drawing the same texture on two renderers in turn
    // uploads it again at each switch.
    FreeGpu(*s);
    SDL_Texture* t = SDL_CreateTexture(context->renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                       s->image.width, s->image.height);
    if (t == nullptr || SDL_UpdateTexture(t, nullptr, s->image.rgba.data(), s->image.width * 4) != 0) {
        Log::Error("texture '%s' (%dx%d): upload failed: %s", s->name.c_str(), s->image.width, s->image.height,
                   SDL_GetError());
        if (t != nullptr) SDL_DestroyTexture(t);
        s->uploadFailed = true;
        return nullptr;
    }
    SDL_SetTextureScaleMode(t, s->filter == TextureFilter::Nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    s->gpu = t;
    s->gpuContext = context;
    s->gpuContextRaw = context.get();
    s->gpuVersion = s->version;
    s->gpuWidth = s->image.width;
    s->gpuHeight = s->image.height;
    return t;
}

void TextureStore::ReleaseGpu() {
    for (auto& s : slots_) {
        FreeGpu(*s);
        // Gives textures that failed to upload another try, for example on a new renderer.
        s->uploadFailed = false;
    }
}

size_t TextureStore::Count() const {
    size_t n = 0;
    // Counts the white texture and cached grey copies too, so a fresh store reports 1.
    for (const auto& s : slots_) n += s->alive ? 1 : 0;
    return n;
}

namespace Textures {
// Needs a current world, as the pointer is dereferenced directly.
TextureStore& Store() { return World::Current()->Service<TextureStore>(); }
}  // namespace Textures

}  // namespace kestrix::engine
