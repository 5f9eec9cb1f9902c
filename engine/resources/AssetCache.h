#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/resources/Resources.h"

namespace kestrix::engine {

/// Values made from content, shared by every world and thread: one per kind
/// of value and resource path, kept for as long as the document it was made
/// from is the one Resources hands out (a cleared cache or another content
/// root makes it again). Values never change once stored.
///
///   auto design = AssetCache::Load<EffectDesign>(path, [&](const Json& doc) { return Parse(doc); });
///
/// Making runs outside the lock; when two threads make the same value at once
/// the first stored wins and both get it.
class AssetCache {
public:
    template <class T>
    using Ptr = std::shared_ptr<const T>;

    /// The value made from `path`'s document, made by `make(const nlohmann::json&)`
    /// (a Ptr<T>; null for a document it refuses) the first time. A missing
    /// document or a refused one is remembered too, so it is reported once.
    template <class T, class Make>
    [[nodiscard]] static Ptr<T> Load(std::string_view path, Make&& make) {
        return Keep<T>(path, [&]() -> Ptr<T> {
            const Resources::Json doc = Resources::LoadJson(path);
            return doc ? Ptr<T>(make(*doc)) : nullptr;
        });
    }

    /// Load for values handed out as plain pointers: the value stays alive for
    /// the process even after it is cleared or made again.
    template <class T, class Make>
    [[nodiscard]] static const T* LoadPinned(std::string_view path, Make&& make) {
        return Keep<T>(
                   path,
                   [&]() -> Ptr<T> {
                       const Resources::Json doc = Resources::LoadJson(path);
                       return doc ? Ptr<T>(make(*doc)) : nullptr;
                   },
                   true, true)
            .get();
    }

    /// A value made by `make()` from the content under `key` (a path, or a path
    /// and what was asked of it), kept until the content root changes or the
    /// resource cache is cleared. A null result is kept only when `keepNull`.
    template <class T, class Make>
    [[nodiscard]] static Ptr<T> Keep(std::string_view key, Make&& make, bool keepNull = true, bool pin = false) {
        const uint64_t generation = Resources::Generation();
        std::shared_ptr<const void> known;
        if (Lookup(Kind<T>(), key, nullptr, generation, known)) return std::static_pointer_cast<const T>(known);
        Ptr<T> made = make();
        if (!made && !keepNull) return nullptr;
        return std::static_pointer_cast<const T>(Store(Kind<T>(), key, nullptr, generation, std::move(made), pin));
    }

    /// The value made from `doc` (the document of `path` the caller holds);
    /// made again when `path` is asked for with another document. A null
    /// result is not remembered.
    template <class T, class Make>
    [[nodiscard]] static Ptr<T> FromDocument(std::string_view path, const Resources::Json& doc, Make&& make) {
        if (!doc) return nullptr;
        std::shared_ptr<const void> known;
        if (Lookup(Kind<T>(), path, doc.get(), 0, known)) return std::static_pointer_cast<const T>(known);
        Ptr<T> made = make(*doc);
        if (!made) return nullptr;
        return std::static_pointer_cast<const T>(Store(Kind<T>(), path, doc, 0, std::move(made), false));
    }

    /// Drops every value (tests; Resources::ClearCache already makes them stale).
    static void Clear();
    /// How many values are held (tests).
    [[nodiscard]] static size_t Size();

private:
    using KindId = const void*;
    template <class T>
    static KindId Kind() {
        static const char id = 0;
        return &id;
    }
    // `doc` non-null: valid while the entry's document is `doc`; else while the
    // resource generation is `generation`.
    static bool Lookup(KindId kind, std::string_view path, const void* doc, uint64_t generation,
                       std::shared_ptr<const void>& out);
    static std::shared_ptr<const void> Store(KindId kind, std::string_view path, Resources::Json doc,
                                             uint64_t generation, std::shared_ptr<const void> value, bool pin);
};

}  // namespace kestrix::engine
