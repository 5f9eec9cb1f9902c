/*
 * Arranges a UI object's active children in a grid, row or column, and skips the work while a hash
 * of the inputs stays the same. Relayout compares Signature with the stored value and, if they
 * differ or dirty_ is set, calls ForceRelayout, which runs the subclass's Place and stores a new
 * signature. Place counts the children, fits the group's own size if asked, reads that size again
 * and positions each child through PlaceChild. Any new input to Place must also go into Signature
 * or SettingsHash, or changing it will not cause a relayout.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace kestrix::engine {
namespace {

// x: 0 left, 0.5 centre, 1 right; y: 0 upper, 0.5 middle, 1 lower (y runs down here).
Vector2 AlignmentFractions(TextAnchor a) {
    // Reads the value as row * 3 + column: 5 is column 2 of row 1, giving (1, 0.5).
    const auto i = static_cast<int>(a);
    return {static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f};
}

// Visits children in sibling order. The counting and placing passes both go through here, so they
// agree on which children take up a slot.
template <class F>
void ForEachPlaced(Transform* parent, F&& f) {
    for (Transform* child : parent->children()) {
        GameObject* go = child->gameObject();
        if (!go->activeSelf()) continue;
        if (auto* rt = go->GetComponent<RectTransform>()) f(*rt);
    }
}

}  // namespace

uint64_t LayoutGroup::Mix(uint64_t h, uint64_t v) {
    // FNV-1a over the value's bytes, folded 8 bytes at a time.
    h ^= v;
    h *= 0x100000001b3ull;
    // Multiplication carries differences only towards higher bits; this shift brings them back
    // down.
    h ^= h >> 29;
    return h;
}

// Hashes the bit pattern, so the comparison is exact and has no tolerance.
uint64_t LayoutGroup::MixFloat(uint64_t h, float f) { return Mix(h, std::bit_cast<uint32_t>(f)); }

void LayoutGroup::Awake() {
    rect_ = gameObject()->GetComponent<RectTransform>();
    if (rect_ == nullptr) rect_ = gameObject()->AddComponent<RectTransform>();
    if (rect_->layout_ == nullptr) rect_->layout_ = this;
}

void LayoutGroup::OnDestroy() {
    if (rect_ != nullptr && rect_->layout_ == this) rect_->layout_ = nullptr;
    rect_ = nullptr;
}

uint64_t LayoutGroup::Signature() const {
    uint64_t h = 0xcbf29ce484222325ull;
    RectF r = rect_->rect();
    h = MixFloat(h, r.w);
    h = MixFloat(h, r.h);
    h = MixFloat(h, padding.left);
    h = MixFloat(h, padding.right);
    h = MixFloat(h, padding.top);
    h = MixFloat(h, padding.bottom);
    h = Mix(h, static_cast<uint64_t>(childAlignment) | (fitContent ? 0x100u : 0u));
    h = SettingsHash(h);
    const bool ownWidth = !ControlsWidth();
    const bool ownHeight = !ControlsHeight();
    for (Transform* child : transform()->children()) {
        GameObject* go = child->gameObject();
        // Mixing the addresses in sequence makes a reordering change the hash, as well as an added
        // or removed child.
        h = Mix(h, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(child)));
        h = Mix(h, go->activeSelf() ? 1u : 0u);
        // A hidden child adds only its address and flag, so resizing it causes no relayout until
        // it is shown.
        if (!go->activeSelf()) continue;
        auto* rt = go->GetComponent<RectTransform>();
        if (rt == nullptr) continue;
        Vector2 pv = rt->pivot();
        h = MixFloat(h, pv.x);
        h = MixFloat(h, pv.y);
        // Positions and anchors are not hashed at all, so moving a placed child by hand does not
        // by itself trigger a new layout.
        if (ownWidth || ownHeight) {
            Vector2 sz = rt->size();
            if (ownWidth) h = MixFloat(h, sz.x);
            if (ownHeight) h = MixFloat(h, sz.y);
        }
    }
    return h;
}

void LayoutGroup::Relayout() {
    if (rect_ == nullptr || !enabled()) return;
    // dirty_ starts true and is set on every enable, so the first call after enabling places the
    // children without comparing hashes.
    if (!dirty_ && Signature() == signature_) return;
    ForceRelayout();
}

void LayoutGroup::ForceRelayout() {
    if (rect_ == nullptr) return;
    Place(*rect_);
    ++passes_;
    dirty_ = false;
    // Taken after placing: fitting changes the group's own size, which must not read as a change next frame.
    signature_ = Signature();
}

void LayoutGroup::PlaceChild(RectTransform& child, Vector2 fromTopLeft, Vector2 size) {
    const Vector2 corner{0.0f, 1.0f};
    if (child.anchorMin() != corner || child.anchorMax() != corner) child.SetAnchors(corner, corner);
    if (child.sizeDelta() != size) child.SetSizeDelta(size);
    Vector2 pv = child.pivot();
    // anchoredPosition locates the pivot, measured y-up from the parent's upper-left corner. For
    // offset (10, 20), size 100 x 40 and a centred pivot this gives x = 10 + 50 = 60 and y = -20 -
    // 20 = -40.
    Vector2 pos{fromTopLeft.x + pv.x * size.x, -fromTopLeft.y - (1.0f - pv.y) * size.y};
    if (child.anchoredPosition() != pos) child.SetAnchoredPosition(pos);
}

Vector2 LayoutGroup::AlignedOffset(Vector2 space, Vector2 content) const {
    Vector2 f = AlignmentFractions(childAlignment);
    // Negative when the content is larger than the space: 140 centred in 100 starts at -20 and
    // overhangs both sides equally.
    return {(space.x - content.x) * f.x, (space.y - content.y) * f.y};
}

// ---- grid

int GridLayoutGroup::ColumnCount() const {
    if (constraint == GridConstraint::FixedColumnCount) return std::max(1, constraintCount);
    const RectTransform* self = gameObject()->GetComponent<RectTransform>();
    float width = (self != nullptr ? self->size().x : 0.0f) - padding.left - padding.right;
    float step = cellSize.x + spacing.x;
    // Guards the division below against a zero or negative step.
    if (step <= 0.0f) return 1;
    // n columns need n * step - spacing, hence the added spacing. Width 320, cells of 100 and
    // spacing 10 give 330 / 110 = 3; the small term keeps rounding from turning an exact fit into
    // 2.
    return std::max(1, static_cast<int>(std::floor((width + spacing.x) / step + 1e-4f)));
}

uint64_t GridLayoutGroup::SettingsHash(uint64_t h) const {
    h = MixFloat(h, cellSize.x);
    h = MixFloat(h, cellSize.y);
    h = MixFloat(h, spacing.x);
    h = MixFloat(h, spacing.y);
    // The constraint takes the low 8 bits and the count starts at bit 8. Going through uint32_t
    // keeps a negative count from sign-extending into the upper bits.
    return Mix(h, static_cast<uint64_t>(constraint) |
                      (static_cast<uint64_t>(static_cast<uint32_t>(constraintCount)) << 8));
}

void GridLayoutGroup::Place(RectTransform& self) {
    int count = 0;
    ForEachPlaced(transform(), [&](RectTransform&) { ++count; });
    columns_ = ColumnCount();
    // Rounds up: 7 children in 3 columns give (7 + 2) / 3 = 3 rows.
    rows_ = count == 0 ? 0 : (count + columns_ - 1) / columns_;
    // With fewer children than columns, only the occupied columns count, so alignment centres what
    // is there and not the empty cells.
    const int usedColumns = std::min(columns_, count);
    Vector2 block{usedColumns > 0
                      ? static_cast<float>(usedColumns) * cellSize.x + static_cast<float>(usedColumns - 1) * spacing.x
                      : 0.0f,
                  rows_ > 0 ? static_cast<float>(rows_) * cellSize.y + static_cast<float>(rows_ - 1) * spacing.y
                            : 0.0f};
    // Must come before the size is read below, because alignment works on the fitted height. The
    // column count stays valid, as it depends on width alone.
    if (fitContent) {
        float h = block.y + padding.top + padding.bottom;
        if (std::fabs(self.size().y - h) > 1e-4f) self.SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, h);
    }
    Vector2 size = self.size();
    Vector2 inner{size.x - padding.left - padding.right, size.y - padding.top - padding.bottom};
    Vector2 at = AlignedOffset(inner, block) + Vector2{padding.left, padding.top};
    int i = 0;
    ForEachPlaced(transform(), [&](RectTransform& child) {
        const int col = i % columns_;
        const int row = i / columns_;
        PlaceChild(child,
                   {at.x + static_cast<float>(col) * (cellSize.x + spacing.x),
                    at.y + static_cast<float>(row) * (cellSize.y + spacing.y)},
                   cellSize);
        ++i;
    });
}

// ---- rows and columns

uint64_t HorizontalOrVerticalLayoutGroup::SettingsHash(uint64_t h) const {
    h = MixFloat(h, spacing);
    return Mix(h, (controlChildWidth ? 1u : 0u) | (controlChildHeight ? 2u : 0u) | (vertical_ ? 4u : 0u));
}

void HorizontalOrVerticalLayoutGroup::Place(RectTransform& self) {
    // Axis 0 runs along the children, axis 1 across; y is measured downwards.
    auto along = [this](Vector2 v) { return vertical_ ? v.y : v.x; };
    auto across = [this](Vector2 v) { return vertical_ ? v.x : v.y; };
    auto make = [this](float a, float c) { return vertical_ ? Vector2{c, a} : Vector2{a, c}; };
    // Fitting derives the group's length from the children's own lengths, so it cannot also share
    // that length out among them; fitContent wins.
    const bool controlAlong = (vertical_ ? controlChildHeight : controlChildWidth) && !fitContent;
    const bool controlAcross = vertical_ ? controlChildWidth : controlChildHeight;

    int count = 0;
    float ownTotal = 0.0f;
    ForEachPlaced(transform(), [&](RectTransform& child) {
        ++count;
        ownTotal += along(child.size());
    });
    const float gaps = count > 1 ? spacing * static_cast<float>(count - 1) : 0.0f;
    const float padAlong = vertical_ ? padding.top + padding.bottom : padding.left + padding.right;
    const float padAcross = vertical_ ? padding.left + padding.right : padding.top + padding.bottom;
    if (fitContent) {
        float want = ownTotal + gaps + padAlong;
        auto axis = vertical_ ? RectTransform::Axis::Vertical : RectTransform::Axis::Horizontal;
        if (std::fabs(along(self.size()) - want) > 1e-4f) self.SetSizeWithCurrentAnchors(axis, want);
    }
    const Vector2 size = self.size();
    const float innerAlong = along(size) - padAlong;
    const float innerAcross = across(size) - padAcross;
    // An inner length of 320 with 3 children and spacing 10 gives (320 - 20) / 3 = 100 each. It
    // stops at 0 when the gaps alone exceed the space.
    const float shared = count > 0 ? std::max(0.0f, (innerAlong - gaps) / static_cast<float>(count)) : 0.0f;
    const float total = controlAlong ? innerAlong : ownTotal + gaps;

    const Vector2 frac = AlignmentFractions(childAlignment);
    const float fracAlong = vertical_ ? frac.y : frac.x;
    const float fracAcross = vertical_ ? frac.x : frac.y;
    // When lengths are shared, total equals innerAlong and the run starts right at the padding.
    // Otherwise the slack is split by alignment: 300 inner, 200 used and centred starts 50 further
    // in.
    float cursor = (vertical_ ? padding.top : padding.left) + (innerAlong - total) * fracAlong;
    const float startAcross = vertical_ ? padding.left : padding.top;
    ForEachPlaced(transform(), [&](RectTransform& child) {
        Vector2 own = child.size();
        float a = controlAlong ? shared : along(own);
        float c = controlAcross ? innerAcross : across(own);
        // Worked out per child, since each may have its own cross size; a stretched child has no
        // slack and gets offset 0.
        float offAcross = startAcross + (innerAcross - c) * fracAcross;
        PlaceChild(child, make(cursor, offAcross), make(a, c));
        cursor += a + spacing;
    });
}

}  // namespace kestrix::engine
