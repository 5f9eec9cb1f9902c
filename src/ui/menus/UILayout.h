#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/ui/Text.h"
#include "services/AudioManager.h"
#include "ui/menus/UILayer.h"

namespace kestrix::engine {
class Button;
class Transform;
}  // namespace kestrix::engine

namespace kestrix {

// The layout of a menu or dialog is content: "Prefabs/UI/<identifier>.json" holds its node tree
// (see docs/ARCHITECTURE.md, Menus). These are the file's records as read; UILayoutLoader turns them
// into engine objects and behaviour binds to the nodes by name.

struct LayoutVec2 {
    float x = 0.0f;
    float y = 0.0f;
};

enum class LayoutNodeKind : uint8_t { Node, Panel, Image, Text, Button, Grid, List, Scroll, Skeleton };
enum class LayoutFont : uint8_t { Title, Body, BodyBold, BodyMedium };
/// Where an image's picture comes from: a plain colour, a rounded panel, a gradient or a glow made
/// by the texture store, or a picture of the content.
enum class LayoutImageKind : uint8_t { Plain, Panel, Gradient, Glow, File };

struct LayoutTextDoc {
    std::string value;
    LayoutFont font = LayoutFont::Body;
    int size = 28;
    std::string color = "#f4f1ea";
    engine::TextAnchor align = engine::TextAnchor::MiddleCenter;
    bool wrap = true;
    int outline = 0;
    bool shadow = false;
    bool richText = false;  ///< <color> and <size> tags
};

struct LayoutImageDoc {
    LayoutImageKind kind = LayoutImageKind::Plain;
    float radius = 0.0f;  ///< panel corners, canvas units
    std::string from;     ///< gradient colours
    std::string to;
    bool vertical = true;  ///< gradient from top (from) to bottom (to)
    std::string path;      ///< file: resource path of a PNG
    bool preserveAspect = false;
};

/// A grid places its active children in cells of one size, `columns` to a row; a list stacks
/// them top to bottom, each keeping its own size (a child with no size of its own gets `cell`).
struct LayoutGroupDoc {
    int columns = 1;
    LayoutVec2 cell{240.0f, 72.0f};
    LayoutVec2 spacing{16.0f, 16.0f};
    LayoutVec2 padding{0.0f, 0.0f};
};

struct LayoutScrollDoc {
    bool horizontal = false;
    bool vertical = true;
};

/// One node: an object with a RectTransform and what its kind brings.
struct LayoutNodeDoc {
    std::string name;
    LayoutNodeKind kind = LayoutNodeKind::Node;
    /// Covers the parent (anchors 0,0-1,1, offsets below or zero).
    bool stretch = false;
    std::optional<LayoutVec2> anchorMin;
    std::optional<LayoutVec2> anchorMax;
    std::optional<LayoutVec2> pivot;
    std::optional<LayoutVec2> pos;   ///< anchoredPosition
    std::optional<LayoutVec2> size;  ///< sizeDelta
    std::optional<LayoutVec2> offsetMin;
    std::optional<LayoutVec2> offsetMax;
    std::string color;  ///< "#rrggbb" or "#rrggbbaa"; empty keeps the kind's default
    bool active = true;
    std::optional<bool> raycast;  ///< default: buttons and panels named as blockers only
    std::optional<LayoutTextDoc> text;
    std::optional<LayoutImageDoc> image;
    std::optional<LayoutGroupDoc> layout;
    std::optional<LayoutScrollDoc> scroll;
    std::string skeleton;   ///< skeleton placeholder: the set it will show
    bool focusLook = true;  ///< buttons: the focused one takes the accent fill, grows and is marked
    bool interactable = true;
    /// "default": the node the menu or dialog selects when it opens.
    bool isDefault = false;
};

/// A node and its children, as read.
struct LayoutNode {
    LayoutNodeDoc doc;
    std::vector<LayoutNode> children;
};

/// One layout file.
struct UILayout {
    std::string path;
    eUILayer layer = eUILayer::Menu;
    LayoutNode root;
};

class UILayoutLoader {
public:
    /// The folder of every menu and dialog layout.
    static constexpr const char* kFolder = "Prefabs/UI/";

    /// Reads a layout document. Each problem is one line naming `context` (the file) and the node
    /// ("Prefabs/UI/MainMenu: node 'PlayButton': ..."), appended to `problems` and logged. A node
    /// with a bad member keeps that member's default; a document that is not a layout at all
    /// (no root node) gives nothing.
    [[nodiscard]] static std::optional<UILayout> Parse(const nlohmann::json& doc, std::string_view context,
                                                       std::vector<std::string>& problems);
    /// Reads `resourcePath` as a layout without caching (the content check).
    [[nodiscard]] static std::optional<UILayout> ReadFile(std::string_view resourcePath,
                                                          std::vector<std::string>& problems);
    /// The layout at `resourcePath`, read once per process and shared (problems logged once); null
    /// when it is missing or unusable.
    [[nodiscard]] static std::shared_ptr<const UILayout> Load(std::string_view resourcePath);

    /// Builds the node tree under `parent` (or at the root) and returns the root node's object.
    static engine::GameObject* Build(const UILayout& layout, engine::Transform* parent);
};

/// The descendant of `root` (or `root` itself) named `name`, inactive ones included; null when none.
[[nodiscard]] engine::GameObject* FindNode(engine::GameObject* root, std::string_view name);
/// The component T on the node named `name`; null (and one log line naming the node) when missing.
template <class T>
[[nodiscard]] T* FindNode(engine::GameObject* root, std::string_view name);
/// Wires the button node `name` under `root` to play `sound` and run `onClick`; false (and one
/// log line) when there is no such button.
bool BindButton(engine::GameObject* root, std::string_view name, std::function<void()> onClick,
                MenuSoundIndex sound = MenuSoundIndex::CLICK);
/// Sets the text of the Text on node `name` (or of its label child "Text"); false when none.
bool SetNodeText(engine::GameObject* root, std::string_view name, std::string_view text);

namespace layout_detail {
void ReportMissing(engine::GameObject* root, std::string_view name, const char* what);
}

template <class T>
T* FindNode(engine::GameObject* root, std::string_view name) {
    engine::GameObject* go = FindNode(root, name);
    T* found = go != nullptr ? go->GetComponent<T>() : nullptr;
    if (found == nullptr) layout_detail::ReportMissing(root, name, go == nullptr ? "no such node" : "wrong kind");
    return found;
}

}  // namespace kestrix
