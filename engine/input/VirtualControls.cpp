/*
 * Turns pointer events in canvas coordinates into held buttons and a joystick direction. OnPointer
 * gives a pointer a slot in a fixed table, picks its target once on Down and frees the slot on Up
 * or Cancel. buttons() and axis() work out their answer from that state when asked, so there is no
 * per-frame step. The joystick follows one slot through joystickPointer_, which is cleared
 * together with knobOffset_ wherever that slot is let go.
 */
#include "engine/input/VirtualControls.h"

namespace kestrix::engine {

bool CanvasRect::EllipseContains(Vector2 p) const {
    // An unset rect has no size: it must hit nothing, and the divisions below need a nonzero half
    // size.
    if (w <= 0.0f || h <= 0.0f) return false;
    Vector2 c = Center();
    // Scales the offset so the ellipse becomes a unit circle. For ATK, centred at (1130, 600) and
    // 160 wide, a touch at (1190, 650) gives 0.75 and 0.625, squares adding to about 0.95: a hit.
    // The rect's corner gives 2: a miss.
    float dx = (p.x - c.x) / (w * 0.5f);
    float dy = (p.y - c.y) / (h * 0.5f);
    return dx * dx + dy * dy <= 1.0f;
}

VirtualControlsLayout VirtualControlsLayout::Default() {
    VirtualControlsLayout l;
    // Left 44% of the lower two thirds: a thumb lands anywhere near the stick.
    l.joystickRegion = {0.0f, 240.0f, 560.0f, 480.0f};
    l.joystick = {90.0f, 420.0f, 240.0f, 240.0f};
    auto circle = [](float cx, float cy, float r) { return CanvasRect{cx - r, cy - r, 2.0f * r, 2.0f * r}; };
    // A fan around ATK, the most pressed button, in the bottom-right corner.
    l.buttons[static_cast<int>(InputButton::ATK)] = circle(1130.0f, 600.0f, 80.0f);
    l.buttons[static_cast<int>(InputButton::BLOCK)] = circle(965.0f, 650.0f, 55.0f);
    l.buttons[static_cast<int>(InputButton::KI)] = circle(985.0f, 505.0f, 55.0f);
    l.buttons[static_cast<int>(InputButton::CHARGE)] = circle(1075.0f, 430.0f, 55.0f);
    l.buttons[static_cast<int>(InputButton::TELEPORT)] = circle(1200.0f, 420.0f, 50.0f);
    return l;
}

VirtualControls::VirtualControls(const VirtualControlsLayout& layout) : layout_(layout) {}

void VirtualControls::SetLayout(const VirtualControlsLayout& layout) {
    // Held buttons and the knob offset were measured against the old rects, so they must go before
    // the new ones arrive.
    ReleaseAll();
    layout_ = layout;
}

int VirtualControls::Find(int64_t id) const {
    for (int i = 0; i < kMaxPointers; ++i) {
        // A free slot has id 0, which could also be a real pointer id, so `used` has to be tested
        // too.
        if (pointers_[i].used && pointers_[i].id == id) return i;
    }
    return -1;
}

int VirtualControls::Allocate(int64_t id) {
    for (int i = 0; i < kMaxPointers; ++i) {
        if (!pointers_[i].used) {
            pointers_[i] = Pointer{id, true, Target::None, 0};
            return i;
        }
    }
    return -1;
}

// Buttons are tested before the joystick region, so a button wins where they overlap. A second
// finger in the region while the stick is taken falls through to a screen tap.
VirtualControls::Target VirtualControls::Down(Pointer& p, int slot, Vector2 pos) {
    if (interactive_) {
        // Nearest centre wins where two button ellipses would both take the touch.
        int best = -1;
        float bestDist = 0.0f;
        for (int b = 0; b < kOnScreenButtonCount; ++b) {
            const CanvasRect& r = layout_.buttons[b];
            if (!r.EllipseContains(pos)) continue;
            float d = (pos - r.Center()).SqrMagnitude();
            if (best < 0 || d < bestDist) {
                best = b;
                bestDist = d;
            }
        }
        if (best >= 0) {
            p.target = Target::Button;
            p.button = static_cast<uint8_t>(best);
            return p.target;
        }
        if (joystickPointer_ < 0 && layout_.joystickRegion.Contains(pos)) {
            p.target = Target::Joystick;
            joystickPointer_ = slot;
            // The base is put under the finger, so the stick starts centred and reads zero until
            // the finger moves.
            joystickBase_ = pos;
            knobOffset_ = {};
            return p.target;
        }
    }
    p.target = Target::ScreenTab;
    return p.target;
}

void VirtualControls::UpdateKnob(Vector2 pos) {
    Vector2 offset = pos - joystickBase_;
    float radius = layout_.ThrowRadius();
    float len = offset.Magnitude();
    // Shortens the offset but keeps its direction: with radius 120, (160, 120) has length 200 and
    // becomes (96, 72).
    if (radius > 0.0f && len > radius) offset *= radius / len;
    knobOffset_ = offset;
}

VirtualControls::Target VirtualControls::OnPointer(int64_t pointerId, PointerPhase phase, Vector2 canvasPos) {
    int slot = Find(pointerId);
    switch (phase) {
        case PointerPhase::Down: {
            // A down for a pointer we still track means its up got lost: start over.
            if (slot >= 0) OnPointer(pointerId, PointerPhase::Up, canvasPos);
            slot = Allocate(pointerId);
            if (slot < 0) return Target::None;
            return Down(pointers_[slot], slot, canvasPos);
        }
        case PointerPhase::Move: {
            if (slot < 0) return Target::None;
            if (slot == joystickPointer_) UpdateKnob(canvasPos);
            return pointers_[slot].target;
        }
        case PointerPhase::Up:
        case PointerPhase::Cancel: {
            if (slot < 0) return Target::None;
            Target held = pointers_[slot].target;
            // Slots are reused, so a stale index here would let the next pointer in this slot
            // steer the stick.
            if (slot == joystickPointer_) {
                joystickPointer_ = -1;
                knobOffset_ = {};
            }
            pointers_[slot] = Pointer{};
            return held;
        }
    }
    return Target::None;
}

void VirtualControls::SetInteractive(bool interactive) {
    if (interactive_ == interactive) return;
    interactive_ = interactive;
    if (interactive) return;
    for (auto& p : pointers_) {
        // The slot stays in use without a target, so the finger still down neither counts as a tap
        // nor regains its button if the controls come back before it lifts.
        if (p.used && (p.target == Target::Button || p.target == Target::Joystick)) p.target = Target::None;
    }
    joystickPointer_ = -1;
    knobOffset_ = {};
}

void VirtualControls::ReleaseAll() {
    pointers_.fill(Pointer{});
    joystickPointer_ = -1;
    knobOffset_ = {};
}

ButtonMask VirtualControls::buttons() const {
    ButtonMask m = 0;
    for (const auto& p : pointers_) {
        if (!p.used) continue;
        if (p.target == Target::Button) m |= ButtonBit(static_cast<InputButton>(p.button));
        if (p.target == Target::ScreenTab) m |= ButtonBit(InputButton::SCREEN_TAB);
    }
    return m;
}

Vector2 VirtualControls::axis() const {
    if (joystickPointer_ < 0) return {};
    float radius = layout_.ThrowRadius();
    if (radius <= 0.0f) return {};
    // Canvas y grows downwards, hence the sign change: a knob offset of (96, -72) at radius 120
    // reads (0.8, 0.6). With a dead zone of 0.1, offsets shorter than 12 read as zero; beyond that
    // the value is not rescaled.
    Vector2 v{knobOffset_.x / radius, -knobOffset_.y / radius};
    if (v.Magnitude() < layout_.deadZone) return {};
    v.x = Mathf::Clamp(v.x, -1.0f, 1.0f);
    v.y = Mathf::Clamp(v.y, -1.0f, 1.0f);
    return v;
}

Vector2 VirtualControls::joystickCenter() const {
    return joystickPointer_ >= 0 ? joystickBase_ : layout_.joystick.Center();
}

Vector2 VirtualControls::knobPosition() const { return joystickCenter() + knobOffset_; }

int VirtualControls::activePointers() const {
    int n = 0;
    for (const auto& p : pointers_) n += p.used ? 1 : 0;
    return n;
}

}  // namespace kestrix::engine
