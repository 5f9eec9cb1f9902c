/*
 * Turns JSON layout documents into trees of UI objects and lets behaviour code reach the nodes by
 * name. Parse reads a document into a UILayout, gathering problems as it goes and giving up only
 * when the document or its root node is missing or not an object. Build then walks that tree,
 * giving each node its own components first, then its children, then the arranging that depends on
 * them. Load shares parsed layouts through the asset cache, while ReadFile bypasses it and hands
 * the problems to its caller. FindNode, BindButton and SetNodeText work on the built objects, so
 * Build has to come first.
 */
#include "ui/menus/UILayout.h"

#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/resources/AssetCache.h"
#include "engine/resources/Records.h"
#include "engine/resources/Resources.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIFactory.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UISkeleton.h"
#include "ui/HudStyle.h"
#include "ui/menus/LayoutParts.h"
#include "ui/menus/MenuSounds.h"

namespace kestrix {

// The names listed in these records are the very keys ParseNode looks up in the JSON, so renaming
// a field changes the file format. A field left out of a list is not read by the visitor:
// LayoutNodeDoc::isDefault is left out, and ParseNode fills it by hand.
KX_RECORD(LayoutVec2, x, y)
KX_RECORD_ENUM(LayoutNodeKind, {LayoutNodeKind::Node, "node"}, {LayoutNodeKind::Panel, "panel"},
               {LayoutNodeKind::Image, "image"}, {LayoutNodeKind::Text, "text"}, {LayoutNodeKind::Button, "button"},
               {LayoutNodeKind::Grid, "grid"}, {LayoutNodeKind::List, "list"}, {LayoutNodeKind::Scroll, "scroll"},
               {LayoutNodeKind::Skeleton, "skeleton"})
KX_RECORD_ENUM(LayoutFont, {LayoutFont::Title, "title"}, {LayoutFont::Body, "body"}, {LayoutFont::BodyBold, "bodyBold"},
               {LayoutFont::BodyMedium, "bodyMedium"})
KX_RECORD_ENUM(LayoutImageKind, {LayoutImageKind::Plain, "plain"}, {LayoutImageKind::Panel, "panel"},
               {LayoutImageKind::Gradient, "gradient"}, {LayoutImageKind::Glow, "glow"},
               {LayoutImageKind::File, "file"})
KX_RECORD_ENUM(eUILayer, {eUILayer::Background, "Background"}, {eUILayer::Menu, "Menu"}, {eUILayer::Popup, "Popup"},
               {eUILayer::AlwaysOnTop, "AlwaysOnTop"})
KX_RECORD_ENUM(engine::TextAnchor, {engine::TextAnchor::UpperLeft, "UpperLeft"},
               {engine::TextAnchor::UpperCenter, "UpperCenter"}, {engine::TextAnchor::UpperRight, "UpperRight"},
               {engine::TextAnchor::MiddleLeft, "MiddleLeft"}, {engine::TextAnchor::MiddleCenter, "MiddleCenter"},
               {engine::TextAnchor::MiddleRight, "MiddleRight"}, {engine::TextAnchor::LowerLeft, "LowerLeft"},
               {engine::TextAnchor::LowerCenter, "LowerCenter"}, {engine::TextAnchor::LowerRight, "LowerRight"})
KX_RECORD(LayoutTextDoc, value, font, size, color, align, wrap, outline, shadow, richText)
KX_RECORD(LayoutImageDoc, kind, radius, from, to, vertical, path, preserveAspect)
KX_RECORD(LayoutGroupDoc, columns, cell, spacing, padding)
KX_RECORD(LayoutScrollDoc, horizontal, vertical)
KX_RECORD(LayoutNodeDoc, name, kind, stretch, anchorMin, anchorMax, pivot, pos, size, offsetMin, offsetMax, color,
          active, raycast, text, image, layout, scroll, skeleton, focusLook, interactable)

}  // namespace kestrix

KX_RECORD_ARRAY_FORM(kestrix::LayoutVec2)

namespace kestrix {

// Canvas units are 1280x720 reference pixels; anything far beyond is a typing slip.
void KxCheckRecord(LayoutVec2& v, engine::RecordCheck& check) {
    // Anchors and pivots are LayoutVec2 as well, so they share this wide range and are not held to
    // 0..1.
    check.Clamp("x", v.x, -4096.0f, 4096.0f);
    check.Clamp("y", v.y, -4096.0f, 4096.0f);
}
void KxCheckRecord(LayoutTextDoc& t, engine::RecordCheck& check) {
    check.Clamp("size", t.size, 6, 256);
    check.Clamp("outline", t.outline, 0, 16);
}
// The lower bound 0 doubles as "not given": AddImage then picks its own radius for a panel.
void KxCheckRecord(LayoutImageDoc& i, engine::RecordCheck& check) { check.Clamp("radius", i.radius, 0.0f, 128.0f); }
// The grid takes this as its fixed column count, so it must be at least 1.
void KxCheckRecord(LayoutGroupDoc& g, engine::RecordCheck& check) { check.Clamp("columns", g.columns, 1, 64); }

namespace {

constexpr const char* kChildren = "children";
constexpr const char* kDefault = "default";

// What one Parse call shares down the recursion. `names` gathers node names over the whole
// document, so a clash is found between distant branches too. `context` and `problems` belong to
// the caller and must outlive the parse.
struct ParseState {
    std::string_view context;
    std::vector<std::string>& problems;
    std::set<std::string> names;
    std::set<std::string> known;  // members a node may have

    void Problem(const std::string& line) {
        // The line quotes file content, so it goes in as an argument; a '%' in a node name must
        // not be read as a format.
        engine::Log::Warning("%s", line.c_str());
        problems.push_back(line);
    }
};

// Empty counts as valid because it means "not given"; ColorOr supplies the default when the node
// is built.
bool ValidColor(const std::string& text) {
    engine::Color c;
    return text.empty() || engine::Color::FromHex(text.c_str(), c);
}

// Checks what single members can't show, such as a kind that lacks the member it needs. It only
// reports: the node stays in the tree and BuildNode copes with the gap, for instance by adding no
// Text to a text node without 'text'.
void CheckNode(const LayoutNodeDoc& d, const std::string& where, ParseState& s) {
    auto color = [&](const char* field, const std::string& value) {
        if (!ValidColor(value))
            s.Problem(where + ": field '" + field + "' is \"" + value + "\", expected #rrggbb or #rrggbbaa");
    };
    color("color", d.color);
    if (d.text) color("text.color", d.text->color);
    if (d.image) {
        color("image.from", d.image->from);
        color("image.to", d.image->to);
        // Tests the image kind, not the node kind, so a button or panel that uses a picture file
        // is checked as well.
        if (d.image->kind == LayoutImageKind::File &&
            (d.image->path.empty() || !engine::Resources::Exists(d.image->path, {".png"})))
            s.Problem(where + ": field 'image.path' '" + d.image->path + "' does not exist");
    }
    if (d.kind == LayoutNodeKind::Text && !d.text) s.Problem(where + ": a text node needs a 'text' member");
    if (d.kind == LayoutNodeKind::Skeleton && d.skeleton.empty())
        s.Problem(where + ": a skeleton node needs a 'skeleton' member");
    if (d.kind == LayoutNodeKind::Image && !d.image) s.Problem(where + ": an image node needs an 'image' member");
}

// Reads one node and, recursively, its children into `out`. `at` is the position used in messages
// while the node has no usable name. False comes back only when `j` is not an object; other faults
// are reported and the node is kept with what could be read.
bool ParseNode(const nlohmann::json& j, LayoutNode& out, const std::string& at, ParseState& s) {
    if (!j.is_object()) {
        s.Problem(std::string(s.context) + ": " + at + " is " + j.type_name() + ", expected a node object");
        return false;
    }
    // The name is read ahead of the other members so that their problem lines can already carry
    // it.
    std::string name;
    if (auto it = j.find("name"); it != j.end() && it->is_string()) name = it->get<std::string>();
    // With context "Prefabs/UI/Shop", a node named "Buy" is reported as "Prefabs/UI/Shop: node
    // 'Buy'". An unnamed third child of "Row" becomes "Prefabs/UI/Shop: node 'Row' child 2", since
    // children count from 0.
    const std::string where = std::string(s.context) + (name.empty() ? ": " + at : ": node '" + name + "'");
    if (name.empty()) s.Problem(where + ": needs a non-empty 'name'");
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!s.known.count(it.key())) s.Problem(where + ": unknown member '" + it.key() + "'");
    }
    // Member by member, so every bad member is one problem line (the reader logs it too).
    KxVisitRecord(out.doc, [&](const char* member, auto& field) {
        auto it = j.find(member);
        // An absent member is no problem; the field keeps the default from its struct.
        if (it == j.end()) return;
        const std::string context = where + ": field '" + member + "'";
        std::string first;
        // Pushed directly instead of through Problem, which would log the same line a second time.
        if (!engine::ParseRecordStrict(*it, field, context, &first) && !first.empty()) s.problems.push_back(first);
    });
    // "default" is a word of C++, so it is read by hand.
    if (auto it = j.find(kDefault); it != j.end()) {
        if (it->is_boolean()) {
            out.doc.isDefault = it->get<bool>();
        } else {
            s.Problem(where + ": field 'default' expected boolean, got " + it->type_name());
        }
    }
    // Names must be unique because behaviour binds by name and FindNode stops at the first match.
    // A repeated name is reported, but both nodes stay.
    if (!name.empty() && !s.names.insert(name).second) s.Problem(where + ": the name is used by another node");
    CheckNode(out.doc, where, s);
    if (auto it = j.find(kChildren); it != j.end()) {
        if (!it->is_array()) {
            s.Problem(where + ": field 'children' expected array, got " + it->type_name());
        } else {
            for (size_t i = 0; i < it->size(); ++i) {
                LayoutNode child;
                // Positions chain through unnamed parents: under an unnamed root, the first child
                // of its second child is "root child 1 child 0".
                const std::string childAt = (name.empty() ? at : "node '" + name + "'") + " child " + std::to_string(i);
                // A child that is not an object is dropped and its siblings are still read, so
                // later children move up one place in the built tree.
                if (ParseNode((*it)[i], child, childAt, s)) out.children.push_back(std::move(child));
            }
        }
    }
    return true;
}

engine::FontFace Face(LayoutFont f) {
    switch (f) {
        case LayoutFont::Title: return engine::FontFace::Title;
        case LayoutFont::BodyBold: return engine::FontFace::BodyBold;
        case LayoutFont::BodyMedium: return engine::FontFace::BodyMedium;
        // Leaves the switch for the shared return below, which also covers a value outside the
        // enum.
        case LayoutFont::Body: break;
    }
    return engine::FontFace::Body;
}

engine::Color ColorOr(const std::string& text, engine::Color fallback) {
    engine::Color c = fallback;
    // Returns `fallback` rather than `c`, so whatever FromHex may have written before failing is
    // not used.
    if (text.empty() || !engine::Color::FromHex(text.c_str(), c)) return fallback;
    return c;
}

engine::Vector2 V(const LayoutVec2& v) { return {v.x, v.y}; }

// Applies only the members the file gives; the rest keep what CreateElement set. The order
// matters: `stretch` comes first so that explicit anchors, size or offsets can adjust a
// full-screen node instead of being overwritten by it.
void Place(engine::RectTransform* r, const LayoutNodeDoc& d) {
    if (d.stretch) r->SetFullScreen();
    if (d.anchorMin) r->SetAnchorMin(V(*d.anchorMin));
    if (d.anchorMax) r->SetAnchorMax(V(*d.anchorMax));
    if (d.pivot) r->SetPivot(V(*d.pivot));
    if (d.size) r->SetSizeDelta(V(*d.size));
    if (d.pos) r->SetAnchoredPosition(V(*d.pos));
    if (d.offsetMin) r->SetOffsetMin(V(*d.offsetMin));
    if (d.offsetMax) r->SetOffsetMax(V(*d.offsetMax));
}

void AddText(engine::GameObject* go, const LayoutTextDoc& t) {
    auto* text = go->AddComponent<engine::Text>();
    text->SetText(t.value);
    text->SetFont(Face(t.font));
    text->SetFontSize(t.size);
    text->SetAlignment(t.align);
    text->SetWrap(t.wrap);
    // The record's own default colour is not empty, so this fallback serves a colour that is
    // explicitly empty or malformed.
    text->color = ColorOr(t.color, hud::Hex(hud::kPaper));
    // Text lets presses through, so a label doesn't take them from the button it covers. BuildNode
    // can turn this back on for a text node that sets 'raycast'.
    text->raycastTarget = false;
    if (t.outline > 0) text->SetOutline(t.outline, hud::Hex(hud::kInk));
    text->SetRichText(t.richText);
    if (t.shadow) text->SetShadow({0, 3}, engine::Color{0, 0, 0, 0.55f});
}

engine::UIImage* AddImage(engine::GameObject* go, const LayoutImageDoc& i) {
    engine::UIImage* img = nullptr;
    switch (i.kind) {
        case LayoutImageKind::Plain: img = go->AddComponent<engine::UIImage>(); break;
        case LayoutImageKind::Panel:
            img = go->AddComponent<engine::UIImage>();
            // Radius 0 becomes 16. A panel node whose 'image' asks for a panel without a radius
            // therefore gets 16, while one with no 'image' at all arrives here with the 24 that
            // BuildNode chose.
            img->SetRoundedPanel(i.radius > 0.0f ? i.radius : 16.0f);
            break;
        case LayoutImageKind::Gradient:
        case LayoutImageKind::Glow:
        case LayoutImageKind::File: {
            auto* pic = go->AddComponent<LayoutPicture>();
            pic->kind = i.kind == LayoutImageKind::Gradient ? LayoutPicture::Kind::Gradient
                        : i.kind == LayoutImageKind::Glow   ? LayoutPicture::Kind::Glow
                                                            : LayoutPicture::Kind::File;
            pic->path = i.path;
            pic->from = ColorOr(i.from, engine::Color::White());
            pic->to = ColorOr(i.to, engine::Color::White());
            pic->vertical = i.vertical;
            img = pic;
            break;
        }
    }
    img->preserveAspect = i.preserveAspect;
    return img;
}

// Builds one node and its subtree and returns its object. `parentIsScroll` tells whether the
// parent is a scroll node, whose first child has to grow with its entries. Steps that need the
// children, such as Relayout and the scroll content, come after the recursion.
engine::GameObject* BuildNode(const LayoutNode& node, engine::Transform* parent, bool parentIsScroll) {
    const LayoutNodeDoc& d = node.doc;
    engine::GameObject* go = engine::UI::CreateElement(d.name, parent);
    auto* rect = go->GetComponent<engine::RectTransform>();
    Place(rect, d);
    engine::Graphic* graphic = nullptr;
    const bool isButton = d.kind == LayoutNodeKind::Button;
    // An 'image' member gives a node of whatever kind a picture; panels, images and buttons get
    // one even without it.
    if (d.image || d.kind == LayoutNodeKind::Panel || d.kind == LayoutNodeKind::Image || isButton) {
        LayoutImageDoc look = d.image.value_or(LayoutImageDoc{});
        // Only a missing 'image' brings the rounded default look. An 'image' without 'kind' is
        // taken as written and stays plain, even on a button.
        if (!d.image && (d.kind == LayoutNodeKind::Panel || isButton)) {
            look.kind = LayoutImageKind::Panel;
            look.radius = isButton ? 20.0f : 24.0f;
        }
        engine::UIImage* img = AddImage(go, look);
        img->color = ColorOr(d.color, isButton ? hud::Hex("#2a2833", 0.98f) : hud::Hex(hud::kPanel, 0.92f));
        // Pictures are decoration unless asked: only buttons (and blockers) take presses.
        img->raycastTarget = d.raycast.value_or(isButton);
        graphic = img;
    } else if (d.kind == LayoutNodeKind::Text && d.text) {
        AddText(go, *d.text);
        // The node's own 'color' wins over 'text.color', which AddText has already applied.
        if (!d.color.empty()) go->GetComponent<engine::Text>()->color = ColorOr(d.color, engine::Color::White());
        if (d.raycast) go->GetComponent<engine::Text>()->raycastTarget = *d.raycast;
    }
    // A button's or panel's "text" is its label, on a child named "Text" covering it.
    if (d.text && d.kind != LayoutNodeKind::Text) {
        // SetNodeText looks this child up by the name "Text", so the two must change together.
        engine::GameObject* label = engine::UI::CreateFullScreen("Text", go->transform());
        AddText(label, *d.text);
    }
    if (isButton) {
        auto* b = go->AddComponent<engine::Button>();
        b->SetInteractable(d.interactable);
        b->colors.normalColor = engine::Color{0.9f, 0.9f, 0.9f, 1.0f};
        b->colors.highlightedColor = engine::Color::White();
        b->colors.selectedColor = engine::Color::White();
        b->colors.pressedColor = engine::Color{0.7f, 0.7f, 0.7f, 1.0f};
        if (d.focusLook && graphic != nullptr) {
            auto* look = go->AddComponent<hud::FocusLook>();
            // Copied from the graphic after its colour was settled above, so the resting look
            // matches what the file asked for.
            look->restFill = graphic->color;
            look->focusFill = hud::Hex(hud::kAccent);
            // Has to resolve to the same colour AddText gave the label, hence the same fallback.
            look->restLabel = d.text ? ColorOr(d.text->color, hud::Hex(hud::kPaper)) : hud::Hex(hud::kPaper);
            look->focusLabel = hud::Hex(hud::kInk);
            look->focusScale = 1.06f;
        } else {
            // Without the focus look a button still scales, by the same 1.06.
            auto* grow = go->AddComponent<engine::HoldToScaleButton>();
            grow->ScaleValue = {1.06f, 1.06f, 1.0f};
        }
    }
    const LayoutGroupDoc g = d.layout.value_or(LayoutGroupDoc{});
    // One value serves two sides each: a padding of x 8 and y 12 becomes 8, 8, 12, 12.
    const engine::RectPadding padding{g.padding.x, g.padding.x, g.padding.y, g.padding.y};
    // The content of a scroll view grows with its entries.
    const bool scrolled = parentIsScroll && parent != nullptr && parent->childCount() == 1;
    // `scrolled` was worked out after this object joined its parent, so a count of 1 means it is
    // the first child, the one that becomes the scroll content. Later children of a scroll node
    // see 2 or more and keep their own size.
    if (d.kind == LayoutNodeKind::Grid) {
        auto* grid = go->AddComponent<engine::GridLayoutGroup>();
        grid->cellSize = V(g.cell);
        grid->spacing = V(g.spacing);
        grid->constraint = engine::GridConstraint::FixedColumnCount;
        grid->constraintCount = g.columns;
        grid->padding = padding;
        grid->fitContent = scrolled;
    } else if (d.kind == LayoutNodeKind::List) {
        auto* list = go->AddComponent<engine::VerticalLayoutGroup>();
        list->spacing = g.spacing.y;
        list->padding = padding;
        list->fitContent = scrolled;
    }
    if (d.kind == LayoutNodeKind::Skeleton) {
        auto* view = go->AddComponent<engine::UISkeleton>();
        view->raycastTarget = d.raycast.value_or(false);
        // Only the name of the set is recorded here, on the slot; nothing is loaded into the view.
        go->AddComponent<LayoutSkeletonSlot>()->skeleton = d.skeleton;
    }
    if (d.isDefault) go->AddComponent<LayoutDefaultNode>();
    for (const LayoutNode& child : node.children) {
        engine::GameObject* made = BuildNode(child, go->transform(), d.kind == LayoutNodeKind::Scroll);
        // A list keeps each child's own size, so one without 'size' is given the cell, 240 by 72
        // unless the file says otherwise. This must precede Relayout, which stacks by those sizes.
        // A grid needs no such step, as it has a cell size of its own.
        if (d.kind == LayoutNodeKind::List && !child.doc.size)
            made->GetComponent<engine::RectTransform>()->SetSizeDelta(V(g.cell));
    }
    // Runs once all children exist. Nested groups have been arranged by then, because each child's
    // BuildNode finished first. The lookup by base type finds a grid as well as a list.
    if (auto* group = go->GetComponent<engine::LayoutGroup>()) group->Relayout();
    if (d.kind == LayoutNodeKind::Scroll) {
        // The first child is the moving content; the node itself is the clipped window.
        go->AddComponent<engine::RectMask>();
        auto* scroll = go->AddComponent<engine::ScrollView>();
        const LayoutScrollDoc sd = d.scroll.value_or(LayoutScrollDoc{});
        scroll->horizontal = sd.horizontal;
        scroll->vertical = sd.vertical;
        scroll->viewport = rect;
        // A scroll node without children leaves `content` unset.
        if (go->transform()->childCount() > 0)
            scroll->content = go->transform()->GetChild(0)->gameObject()->GetComponent<engine::RectTransform>();
    }
    // Switched off last, when the whole subtree is in place; FindNode still reaches it, as it
    // doesn't look at the active state.
    if (!d.active) go->SetActive(false);
    return go;
}

}  // namespace

// A result can come with problems: callers that need a faultless file must look at `problems` as
// well as at the optional. When the result is empty, at least one line has been added.
std::optional<UILayout> UILayoutLoader::Parse(const nlohmann::json& doc, std::string_view context,
                                              std::vector<std::string>& problems) {
    ParseState s{context, problems, {}, {}};
    LayoutNodeDoc probe;
    // Takes the allowed member names from the record itself, so a field added to KX_RECORD is
    // accepted without a second list to keep up. 'children' and 'default' are not in the record
    // and are added by hand.
    KxVisitRecord(probe, [&](const char* name, auto&) { s.known.insert(name); });
    s.known.insert(kChildren);
    s.known.insert(kDefault);
    if (!doc.is_object()) {
        s.Problem(std::string(context) + ": expected a layout object, got " + doc.type_name());
        return std::nullopt;
    }
    UILayout out;
    out.path = std::string(context);
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        // An unknown top-level member is reported but doesn't stop the parse.
        if (it.key() != "_UILayer" && it.key() != "root")
            s.Problem(std::string(context) + ": unknown member '" + it.key() + "'");
    }
    // '_UILayer' may be left out; the layout then belongs to the Menu layer.
    if (auto it = doc.find("_UILayer"); it != doc.end()) {
        std::string first;
        if (!engine::ParseRecordStrict(*it, out.layer, std::string(context) + ": field '_UILayer'", &first))
            problems.push_back(first);
    }
    auto root = doc.find("root");
    if (root == doc.end()) {
        s.Problem(std::string(context) + ": has no 'root' node");
        return std::nullopt;
    }
    if (!ParseNode(*root, out.root, "root", s)) return std::nullopt;
    return out;
}

std::optional<UILayout> UILayoutLoader::ReadFile(std::string_view resourcePath, std::vector<std::string>& problems) {
    engine::LogCapture capture;  // the loader's own "missing" or "bad JSON" line becomes a problem
    engine::Resources::Json doc = engine::Resources::LoadJsonUncached(resourcePath);
    if (doc == nullptr) {
        for (const auto& l : capture.Lines()) problems.push_back(l);
        // Covers a load that failed without logging, so that an empty result still has an
        // explanation.
        if (capture.Lines().empty()) problems.push_back(std::string(resourcePath) + ": missing or unreadable");
        return std::nullopt;
    }
    return Parse(*doc, resourcePath, problems);
}

// The problem list is dropped here, so callers learn of faults only through the log. A layout with
// faults but a readable root is still returned and shared, hence the const.
std::shared_ptr<const UILayout> UILayoutLoader::Load(std::string_view resourcePath) {
    return engine::AssetCache::Load<UILayout>(resourcePath,
                                              [&](const nlohmann::json& doc) -> std::shared_ptr<UILayout> {
                                                  std::vector<std::string> problems;
                                                  auto layout = Parse(doc, resourcePath, problems);
                                                  return layout ? std::make_shared<UILayout>(std::move(*layout))
                                                                : nullptr;
                                              });
}

engine::GameObject* UILayoutLoader::Build(const UILayout& layout, engine::Transform* parent) {
    // Passes false because `parent` is not a scroll node of this layout; a list or grid at the
    // root therefore doesn't fit itself to its entries.
    return BuildNode(layout.root, parent, false);
}

// Searches depth first, a node before its children and siblings in order, and returns the first
// match. Parse checks names within one document only, so when several layouts hang under `root`,
// the earlier one wins.
engine::GameObject* FindNode(engine::GameObject* root, std::string_view name) {
    if (root == nullptr) return nullptr;
    if (root->name() == name) return root;
    for (engine::Transform* child : root->transform()->children()) {
        if (engine::GameObject* found = FindNode(child->gameObject(), name)) return found;
    }
    return nullptr;
}

namespace layout_detail {
void ReportMissing(engine::GameObject* root, std::string_view name, const char* what) {
    // A string_view need not end in a zero, so the name is printed with an explicit length.
    engine::Log::Warning("%s: node '%.*s': %s", root != nullptr ? root->name().c_str() : "(none)",
                         static_cast<int>(name.size()), name.data(), what);
}
}  // namespace layout_detail

// The handler is stored in the button's onClick, so whatever `onClick` captures must live as long
// as the button can be pressed. Binding the same button again adds another handler beside the
// first.
bool BindButton(engine::GameObject* root, std::string_view name, std::function<void()> onClick, MenuSoundIndex sound) {
    auto* button = FindNode<engine::Button>(root, name);
    if (button == nullptr) return false;
    button->onClick.Add([sound, fn = std::move(onClick)] {
        // The sound is asked for first, so it is counted whatever the callback then does to the
        // menu.
        if (sound != MenuSoundIndex::None) MenuSounds::Play(sound);
        if (fn) fn();
    });
    return true;
}

bool SetNodeText(engine::GameObject* root, std::string_view name, std::string_view text) {
    // Uses the plain lookup because FindNode<Text> would log "wrong kind" for a button, whose Text
    // sits on its label child.
    engine::GameObject* go = FindNode(root, name);
    if (go == nullptr) {
        layout_detail::ReportMissing(root, name, "no such node");
        return false;
    }
    auto* t = go->GetComponent<engine::Text>();
    if (t == nullptr) {
        if (engine::Transform* label = go->transform()->Find("Text"))
            t = label->gameObject()->GetComponent<engine::Text>();
    }
    if (t == nullptr) {
        layout_detail::ReportMissing(root, name, "has no text");
        return false;
    }
    t->SetText(text);
    return true;
}

}  // namespace kestrix
