#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Text.h"

namespace kestrix::engine {

class RectTransform;

/// Space kept free inside a layout group's rectangle, in canvas units.
struct RectPadding {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
};

/// Base of the components that place their object's children: active
/// children in sibling order, inactive ones skipped. The group re-lays its
/// children whenever something it reads changed (its own rectangle, its
/// settings, the set, order, activity or size of its children) and does
/// nothing otherwise, so a still screen pays one short walk over the children
/// per frame and allocates nothing. The UI system runs it before it lays out
/// or draws the children; Relayout forces it (tests, a menu that must read the
/// result in the same frame).
///
/// A placed child keeps its pivot; its anchors become its parent's upper-left
/// corner (rows and grids) so its anchoredPosition and sizeDelta are the
/// group's to write.
class LayoutGroup : public Component {
public:
    LayoutGroup() = default;

    RectPadding padding;
    /// Where the block of children sits when it does not fill the rectangle.
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    /// Resize this rectangle to hold the children along the axis the
    /// children run (the height of a grid or column, the width of a row):
    /// what a scroll view's content needs.
    bool fitContent = false;

    /// Lays the children out now if anything changed since the last time.
    void Relayout();
    /// The same even when nothing seems to have changed.
    void ForceRelayout();
    /// How many times the children were actually placed (a changed frame counts once).
    [[nodiscard]] uint32_t layoutPasses() const { return passes_; }

    void Awake() override;
    void OnDestroy() override;
    void OnEnable() override { dirty_ = true; }

protected:
    /// Places the children (and fits the group's own size when asked).
    virtual void Place(RectTransform& self) = 0;
    /// Folds the subclass's settings into the change check.
    virtual uint64_t SettingsHash(uint64_t h) const = 0;
    /// Whether the group writes the children's size on each axis (their own size is then not watched).
    [[nodiscard]] virtual bool ControlsWidth() const = 0;
    [[nodiscard]] virtual bool ControlsHeight() const = 0;

    /// Puts `child`'s upper-left corner `fromTopLeft` away from the group's
    /// upper-left corner (x right, y down) with `size`; writes only what differs.
    static void PlaceChild(RectTransform& child, Vector2 fromTopLeft, Vector2 size);
    /// Offset of a block of `content` inside `space` for the alignment (x right, y down).
    [[nodiscard]] Vector2 AlignedOffset(Vector2 space, Vector2 content) const;

    static uint64_t Mix(uint64_t h, uint64_t v);
    static uint64_t MixFloat(uint64_t h, float f);

private:
    friend class RectTransform;
    [[nodiscard]] uint64_t Signature() const;

    RectTransform* rect_ = nullptr;
    uint64_t signature_ = 0;
    uint32_t passes_ = 0;
    bool dirty_ = true;
};

enum class GridConstraint : uint8_t {
    Flexible,          // as many columns as fit the width
    FixedColumnCount,  // `constraintCount` columns
};

/// Cells of one size in rows from the upper-left corner: left to right, then
/// the next row down. With fitContent the height follows the row count.
class GridLayoutGroup final : public LayoutGroup {
public:
    GridLayoutGroup() = default;

    Vector2 cellSize{100.0f, 100.0f};
    Vector2 spacing{0.0f, 0.0f};
    GridConstraint constraint = GridConstraint::Flexible;
    int constraintCount = 2;

    /// Columns for the current width and settings (at least 1).
    [[nodiscard]] int ColumnCount() const;
    /// Columns and rows of the last layout.
    [[nodiscard]] int columns() const { return columns_; }
    [[nodiscard]] int rows() const { return rows_; }

protected:
    void Place(RectTransform& self) override;
    uint64_t SettingsHash(uint64_t h) const override;
    [[nodiscard]] bool ControlsWidth() const override { return true; }
    [[nodiscard]] bool ControlsHeight() const override { return true; }

private:
    int columns_ = 0;
    int rows_ = 0;
};

/// Children one after another along an axis with `spacing` between them.
/// With `controlChildWidth` / `controlChildHeight` the group sets that size:
/// across the run a child fills the free space; along it the free space is
/// shared equally (unless fitContent, which grows the group instead). Otherwise
/// each child keeps its own size. The block is placed by `childAlignment`.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0.0f;
    bool controlChildWidth = false;
    bool controlChildHeight = false;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}
    void Place(RectTransform& self) override;
    uint64_t SettingsHash(uint64_t h) const override;
    // Fitting leaves the size along the run to the children, so it is watched.
    [[nodiscard]] bool ControlsWidth() const override { return controlChildWidth && (vertical_ || !fitContent); }
    [[nodiscard]] bool ControlsHeight() const override { return controlChildHeight && (!vertical_ || !fitContent); }

private:
    bool vertical_;
};

/// Children top to bottom.
class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

/// Children left to right.
class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

}  // namespace kestrix::engine
