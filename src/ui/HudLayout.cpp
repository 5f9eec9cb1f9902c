/*
 * Turns the layout document into canvas rectangles and answers whether a point or a fighter lies
 * beneath the interface. Parse reads the JSON into the Doc structs, whose optional members tell
 * "absent" from "zero", and copies the usable ones over a HudLayout that starts out with its
 * defaults. Bad shapes are therefore dropped one by one without spoiling the rest. Get keeps one
 * parsed result for the process, and the cover tests take whichever layout the caller passes in.
 */
#include "ui/HudLayout.h"

#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/resources/Records.h"
#include "engine/resources/Resources.h"

namespace kestrix {

using engine::CanvasRect;
using engine::Vector2;

namespace {

constexpr const char* kLayoutPath = "UI/HudLayout";
constexpr float kWidth = engine::VirtualControlsLayout::kCanvasWidth;
constexpr float kHeight = engine::VirtualControlsLayout::kCanvasHeight;

bool Finite(float v) { return std::isfinite(v); }

}  // namespace

// A round control: centre and radius.
struct HudCircleDoc {
    float x = 0.0f;
    float y = 0.0f;
    float radius = 0.0f;
};
struct HudRectDoc {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
};
struct HudButtonsDoc {
    // An empty entry leaves that button where the default layout has it.
    std::optional<HudCircleDoc> ATK;
    std::optional<HudCircleDoc> CHARGE;
    std::optional<HudCircleDoc> BLOCK;
    std::optional<HudCircleDoc> KI;
    std::optional<HudCircleDoc> TELEPORT;
};
struct HudControlsDoc {
    std::optional<HudRectDoc> joystickRegion;
    std::optional<HudCircleDoc> joystick;
    std::optional<HudButtonsDoc> buttons;
    std::optional<float> deadZone;
};
struct HudLayoutDoc {
    std::optional<HudControlsDoc> controls;
    std::optional<HudRectDoc> leftGauge;
    std::optional<HudRectDoc> pauseButton;
    std::optional<float> coveredAlpha;
};

namespace {
// Touching the edge is allowed: a radius of 60 centred at x = 60 passes, a radius of 61 there does
// not. NaN and infinite values are refused.
bool OnCanvas(const HudCircleDoc& c) {
    return Finite(c.x) && Finite(c.y) && Finite(c.radius) && c.radius > 0.0f && c.x - c.radius >= 0.0f &&
           c.x + c.radius <= kWidth && c.y - c.radius >= 0.0f && c.y + c.radius <= kHeight;
}
// The far edges are inclusive too, so x = 900 with w = 380 ends exactly at 1280 and passes.
bool OnCanvas(const HudRectDoc& r) {
    return Finite(r.x) && Finite(r.y) && Finite(r.w) && Finite(r.h) && r.w > 0.0f && r.h > 0.0f && r.x >= 0.0f &&
           r.y >= 0.0f && r.x + r.w <= kWidth && r.y + r.h <= kHeight;
}
}  // namespace

KX_RECORD(HudCircleDoc, x, y, radius)
KX_RECORD(HudRectDoc, x, y, w, h)
KX_RECORD(HudButtonsDoc, ATK, CHARGE, BLOCK, KI, TELEPORT)
KX_RECORD(HudControlsDoc, joystickRegion, joystick, buttons, deadZone)
KX_RECORD(HudLayoutDoc, controls, leftGauge, pauseButton, coveredAlpha)

// Everything must sit on the canvas; a control or panel that does not is refused whole.
void KxCheckRecord(HudCircleDoc& c, engine::RecordCheck& check) {
    check.Require(OnCanvas(c), "radius", "the circle must lie on the 1280x720 canvas with a positive radius");
}

void KxCheckRecord(HudRectDoc& r, engine::RecordCheck& check) {
    check.Require(OnCanvas(r), "w", "the rectangle must lie on the 1280x720 canvas with a positive size");
}

void KxCheckRecord(HudControlsDoc& c, engine::RecordCheck& check) {
    // A number out of range is pulled to the nearest limit rather than refused: 1.5 becomes 0.9.
    if (c.deadZone) check.Clamp("deadZone", *c.deadZone, 0.0f, 0.9f);
}

void KxCheckRecord(HudLayoutDoc& d, engine::RecordCheck& check) {
    if (d.coveredAlpha) check.Clamp("coveredAlpha", *d.coveredAlpha, 0.05f, 1.0f);
    // The right panel mirrors the left one, so the left one must stay in the left half.
    if (d.leftGauge && d.leftGauge->x + d.leftGauge->w > kWidth * 0.5f) {
        check.Require(false, "leftGauge", "must stay in the left half of the canvas");
        // Emptying the member is what makes Parse keep the default. For example x = 100 with w =
        // 560 ends at 660, past the middle at 640, and its mirror image would overlap it.
        d.leftGauge.reset();
    }
}

namespace {

// A refused member was logged when read; it keeps the default.
template <class Doc>
bool Valid(const std::optional<Doc>& doc) {
    // Tests the shape itself, not whether an error was reported; a shape left at its zero defaults
    // fails as well.
    return doc && OnCanvas(*doc);
}

// The square around the circle: centre (100, 600) with radius 50 becomes {50, 550, 100, 100}.
// EllipseContains on such a square is a test against the circle.
CanvasRect Circle(const HudCircleDoc& c) { return {c.x - c.radius, c.y - c.radius, 2.0f * c.radius, 2.0f * c.radius}; }
CanvasRect Rect(const HudRectDoc& r) { return {r.x, r.y, r.w, r.h}; }

// Inside, or straight above it off the screen's top.
bool UnderOrAbove(const CanvasRect& r, Vector2 p) { return p.x >= r.x && p.x <= r.x + r.w && p.y <= r.y + r.h; }

}  // namespace

CanvasRect HudLayout::rightGauge() const {
    // Keeps the same margin on the other side: with the default gauge, x = 1280 - 18 - 560 = 702,
    // and the panel ends 18 short of the right edge.
    return {kWidth - leftGauge.x - leftGauge.w, leftGauge.y, leftGauge.w, leftGauge.h};
}

HudLayout HudLayout::Parse(const nlohmann::json& json, std::string_view context) {
    HudLayout out;
    HudLayoutDoc doc;
    // A document that cannot be read as a record yields the complete default layout.
    if (!engine::ParseRecord(json, doc, context)) return out;
    if (doc.controls) {
        const HudControlsDoc& c = *doc.controls;
        engine::VirtualControlsLayout& l = out.controls;
        if (Valid(c.joystickRegion)) l.joystickRegion = Rect(*c.joystickRegion);
        if (Valid(c.joystick)) l.joystick = Circle(*c.joystick);
        if (c.deadZone) l.deadZone = *c.deadZone;
        if (c.buttons) {
            using engine::InputButton;
            const HudButtonsDoc& b = *c.buttons;
            // Pairs each button with its entry because the target array is indexed by the
            // InputButton value, not by the order of the document's members.
            const std::pair<InputButton, const std::optional<HudCircleDoc>*> buttons[] = {
                {InputButton::ATK, &b.ATK},
                {InputButton::CHARGE, &b.CHARGE},
                {InputButton::BLOCK, &b.BLOCK},
                {InputButton::KI, &b.KI},
                {InputButton::TELEPORT, &b.TELEPORT}};
            for (const auto& [button, doc] : buttons) {
                // Inside this loop doc is a pointer to an optional and hides the outer document:
                // one star reaches the optional, two reach the circle.
                if (Valid(*doc)) l.buttons[static_cast<size_t>(button)] = Circle(**doc);
            }
        }
    }
    if (Valid(doc.leftGauge)) out.leftGauge = Rect(*doc.leftGauge);
    if (Valid(doc.pauseButton)) out.pauseButton = Rect(*doc.pauseButton);
    if (doc.coveredAlpha) out.coveredAlpha = *doc.coveredAlpha;
    return out;
}

// The static is initialised on the first call, and C++ makes other threads that arrive meanwhile
// wait for it.
const HudLayout& HudLayout::Get() {
    // Read once per process and never changed, so every world may share it.
    static const HudLayout kLayout = [] {
        engine::Resources::Json json = engine::Resources::LoadJson(kLayoutPath);
        if (json == nullptr) {
            engine::Log::Warning("%s: not found, the built-in layout is used", kLayoutPath);
            return HudLayout{};
        }
        return Parse(*json, kLayoutPath);
    }();
    return kLayout;
}

bool UnderControl(const HudLayout& layout, Vector2 canvas) {
    if (layout.controls.joystick.EllipseContains(canvas)) return true;
    for (const CanvasRect& b : layout.controls.buttons) {
        if (b.EllipseContains(canvas)) return true;
    }
    return false;
}

bool UnderTopPanel(const HudLayout& layout, Vector2 canvas) {
    // There is no upper limit on height: under the default left gauge, whose bottom is at 16 + 116
    // = 132, a point at y = -40 still counts while y = 133 does not.
    return UnderOrAbove(layout.leftGauge, canvas) || UnderOrAbove(layout.rightGauge(), canvas) ||
           UnderOrAbove(layout.pauseButton, canvas);
}

HudCover CoverOf(const HudLayout& layout, const engine::Camera& camera, Vector2 centre, float headY) {
    // Controls are tested with the body's centre and panels with the head, each projected
    // separately. A fighter under both is reported as Control, because that test comes first.
    if (UnderControl(layout, camera.WorldToCanvasPoint({centre.x, centre.y, 0.0f}))) return HudCover::Control;
    if (UnderTopPanel(layout, camera.WorldToCanvasPoint({centre.x, headY, 0.0f}))) return HudCover::TopPanel;
    return HudCover::Clear;
}

}  // namespace kestrix
