#include "battle/Backdrop.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/Records.h"

namespace kestrix {

using engine::Color;
using engine::Vector2;
using engine::Vertex;

namespace {

// Screen-fixed layers are built for the widest view the battle camera uses.
constexpr float kViewHeight = 2.0f * 175.0f;
constexpr float kViewWidth = kViewHeight * engine::Camera::aspect();

struct MeshBuilder {
    std::vector<Vertex>& v;
    std::vector<uint16_t>& i;
    bool Room(size_t more) const { return v.size() + more < 65535; }
    uint16_t Add(Vector2 p, Color c) {
        v.push_back({p, engine::ToColor32(c), {0.5f, 0.5f}});
        return static_cast<uint16_t>(v.size() - 1);
    }
    void Tri(uint16_t a, uint16_t b, uint16_t c) {
        i.push_back(a);
        i.push_back(b);
        i.push_back(c);
    }
    void Quad(Vector2 min, Vector2 max, Color top, Color bottom) {
        if (!Room(4)) return;
        uint16_t a = Add({min.x, max.y}, top), b = Add({max.x, max.y}, top);
        uint16_t c = Add({max.x, min.y}, bottom), d = Add({min.x, min.y}, bottom);
        Tri(a, b, c);
        Tri(a, c, d);
    }
    void Disc(Vector2 center, float radius, Color inner, Color outer, int segments = 24) {
        if (!Room(static_cast<size_t>(segments) + 2)) return;
        uint16_t mid = Add(center, inner);
        uint16_t first = 0, prev = 0;
        for (int s = 0; s <= segments; ++s) {
            float a = static_cast<float>(s) / static_cast<float>(segments) * 6.2831853f;
            uint16_t cur = Add({center.x + std::cos(a) * radius, center.y + std::sin(a) * radius}, outer);
            if (s == 0) {
                first = cur;
            } else {
                Tri(mid, prev, cur);
            }
            prev = cur;
        }
        (void)first;
    }
};

bool ReadPoint(const nlohmann::json& j, Vector2& out) {
    if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
        out = {j[0].get<float>(), j[1].get<float>()};
        return true;
    }
    if (j.is_object() && j.contains("x") && j.contains("y") && j["x"].is_number() && j["y"].is_number()) {
        out = {j["x"].get<float>(), j["y"].get<float>()};
        return true;
    }
    return false;
}

Color ReadColor(const nlohmann::json& j, const char* key, Color fallback) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return fallback;
    Color c;
    return Color::FromHex(it->get<std::string>().c_str(), c) ? c : fallback;
}

float ReadFloat(const nlohmann::json& j, const char* key, float fallback) {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<float>() : fallback;
}

Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, c.a * a}; }

// A small deterministic generator so a map looks the same in every run and world.
struct Lcg {
    uint32_t s;
    float Next() {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / 16777216.0f;
    }
};

void AddShape(MeshBuilder& mb, const nlohmann::json& shape, Color layerColor, const std::string& context) {
    std::string type = engine::JsonOr(shape, "type", std::string());
    Color color = WithAlpha(ReadColor(shape, "color", layerColor), ReadFloat(shape, "alpha", 1.0f));
    if (type == "rect") {
        Vector2 min, max;
        if (!shape.contains("min") || !shape.contains("max") || !ReadPoint(shape["min"], min) ||
            !ReadPoint(shape["max"], max)) {
            engine::Log::Warning("%s: rect without min/max", context.c_str());
            return;
        }
        mb.Quad(min, max, color, color);
    } else if (type == "heightfield") {
        float baseY = ReadFloat(shape, "baseY", 0.0f);
        auto it = shape.find("points");
        if (it == shape.end() || !it->is_array()) return;
        Vector2 prev;
        bool havePrev = false;
        for (const auto& p : *it) {
            Vector2 cur;
            if (!ReadPoint(p, cur)) continue;
            if (havePrev && mb.Room(4)) {
                uint16_t a = mb.Add(prev, color), b = mb.Add(cur, color);
                uint16_t c = mb.Add({cur.x, baseY}, color), d = mb.Add({prev.x, baseY}, color);
                mb.Tri(a, b, c);
                mb.Tri(a, c, d);
            }
            prev = cur;
            havePrev = true;
        }
    } else if (type == "polygon") {
        Vector2 center;
        auto it = shape.find("points");
        if (!shape.contains("center") || !ReadPoint(shape["center"], center) || it == shape.end() ||
            !it->is_array() || it->size() < 2 || !mb.Room(it->size() + 1))
            return;
        uint16_t mid = mb.Add(center, color);
        uint16_t first = 0, prev = 0;
        bool started = false;
        for (const auto& p : *it) {
            Vector2 cur;
            if (!ReadPoint(p, cur)) continue;
            uint16_t idx = mb.Add(cur, color);
            if (!started) {
                first = idx;
                started = true;
            } else {
                mb.Tri(mid, prev, idx);
            }
            prev = idx;
        }
        if (started) mb.Tri(mid, prev, first);
    } else if (type == "disc") {
        Vector2 c;
        if (!shape.contains("center") || !ReadPoint(shape["center"], c)) return;
        float radius = ReadFloat(shape, "radius", 0.1f);
        float glow = ReadFloat(shape, "glow", 0.0f);
        if (engine::JsonOr(shape, "space", std::string()) == "screen_fraction") {
            c = {(c.x - 0.5f) * kViewWidth, (0.5f - c.y) * kViewHeight};
            radius *= kViewHeight;
            glow *= kViewHeight;
        }
        if (glow > 0.0f) mb.Disc(c, radius + glow, WithAlpha(color, 0.35f), WithAlpha(color, 0.0f));
        mb.Disc(c, radius, color, color);
    } else {
        engine::Log::Warning("%s: unknown backdrop shape \"%s\"", context.c_str(), type.c_str());
    }
}

void AddParticles(MeshBuilder& mb, const nlohmann::json& p, BackdropLayerDescription& layer) {
    Vector2 min{-500, -200}, max{500, 300};
    if (auto area = p.find("area"); area != p.end() && area->is_object()) {
        if (area->contains("min")) (void)ReadPoint((*area)["min"], min);
        if (area->contains("max")) (void)ReadPoint((*area)["max"], max);
    }
    Color color = WithAlpha(ReadColor(p, "color", Color::White()), ReadFloat(p, "alpha", 1.0f));
    int count = engine::JsonOr(p, "count", 0);
    float sizeMin = 2.0f, sizeMax = 4.0f;
    if (auto size = p.find("size"); size != p.end() && size->is_object()) {
        sizeMin = ReadFloat(*size, "min", sizeMin);
        sizeMax = ReadFloat(*size, "max", sizeMax);
    }
    Lcg rng{static_cast<uint32_t>(engine::JsonOr(p, "seed", 1))};
    float width = max.x - min.x;
    // Two copies side by side so a drifting layer wraps without a gap.
    for (int copy = 0; copy < 2; ++copy) {
        Lcg r = rng;
        for (int n = 0; n < count; ++n) {
            Vector2 c{min.x + r.Next() * width - copy * width, min.y + r.Next() * (max.y - min.y)};
            float size = sizeMin + r.Next() * (sizeMax - sizeMin);
            mb.Disc(c, size * 0.5f, color, WithAlpha(color, 0.0f), 12);
        }
    }
    Vector2 velocity;
    if (p.contains("velocity")) (void)ReadPoint(p["velocity"], velocity);
    layer.drift = layer.drift + velocity;
    if (engine::JsonOr(p, "wrap", false)) layer.wrapWidth = width;
}

}  // namespace

BackdropDescription ParseBackdrop(const nlohmann::json& backdrop, const std::string& context) {
    BackdropDescription out;
    auto layers = backdrop.find("layers");
    if (layers == backdrop.end() || !layers->is_array()) {
        engine::Log::Warning("%s: backdrop has no layers", context.c_str());
        return out;
    }
    for (const auto& l : *layers) {
        if (!l.is_object()) continue;
        BackdropLayerDescription layer;
        layer.name = engine::JsonOr(l, "name", std::string("layer"));
        if (l.contains("cameraFollow")) (void)ReadPoint(l["cameraFollow"], layer.cameraFollow);
        if (l.contains("drift")) (void)ReadPoint(l["drift"], layer.drift);
        layer.sortingOrder = engine::JsonOr(l, "sortingOrder", 0);
        MeshBuilder mb{layer.vertices, layer.indices};
        Color layerColor = WithAlpha(ReadColor(l, "color", Color::White()), ReadFloat(l, "alpha", 1.0f));
        std::string layerContext = context + ".backdrop." + layer.name;
        if (engine::JsonOr(l, "kind", std::string()) == "sky_gradient") {
            // Bands between the stops, top (t = 0) to bottom, over the whole view.
            auto stops = l.find("stops");
            if (stops != l.end() && stops->is_array() && stops->size() >= 2) {
                for (size_t s = 0; s + 1 < stops->size(); ++s) {
                    float t0 = ReadFloat((*stops)[s], "t", 0.0f), t1 = ReadFloat((*stops)[s + 1], "t", 1.0f);
                    Color c0 = ReadColor((*stops)[s], "color", layerColor);
                    Color c1 = ReadColor((*stops)[s + 1], "color", layerColor);
                    mb.Quad({-kViewWidth / 2, kViewHeight / 2 - t1 * kViewHeight},
                            {kViewWidth / 2, kViewHeight / 2 - t0 * kViewHeight}, c0, c1);
                }
            }
        }
        if (auto shapes = l.find("shapes"); shapes != l.end() && shapes->is_array()) {
            for (const auto& shape : *shapes) {
                if (shape.is_object()) AddShape(mb, shape, layerColor, layerContext);
            }
        }
        if (auto particles = l.find("particles"); particles != l.end() && particles->is_object())
            AddParticles(mb, *particles, layer);
        out.layers.push_back(std::move(layer));
    }
    return out;
}

void BuildBackdrop(engine::GameObject* mapRoot, const std::shared_ptr<const BackdropDescription>& description) {
    engine::GameObject* backdrop = engine::GameObject::Create("Backdrop");
    backdrop->transform()->SetParent(mapRoot->transform(), false);
    for (const auto& layer : description->layers) {
        engine::GameObject* go = engine::GameObject::Create(layer.name);
        go->transform()->SetParent(backdrop->transform(), false);
        auto* mesh = go->AddComponent<engine::MeshRenderer>();
        mesh->SetMesh(layer.vertices, layer.indices);
        mesh->SetSortingLayer(engine::SortingLayer::Background);
        mesh->SetSortingOrder(layer.sortingOrder);
        auto* parallax = go->AddComponent<BackdropParallax>();
        parallax->cameraFollow = layer.cameraFollow;
        parallax->drift = layer.drift;
        parallax->wrapWidth = layer.wrapWidth;
    }
}

void BackdropParallax::LateUpdate() {
    engine::Vector3 cam{0, 0, 0};
    if (engine::Camera* main = engine::Camera::main()) cam = main->transform()->position();
    float t = engine::Time::time();
    float dx = drift.x * t;
    if (wrapWidth > 0.0f) {
        dx = std::fmod(dx, wrapWidth);
        if (dx < 0.0f) dx += wrapWidth;
    }
    transform()->SetLocalPosition({cam.x * cameraFollow.x + dx, cam.y * cameraFollow.y + drift.y * t, 0.0f});
}

}  // namespace kestrix
