/*
 * Draws the tutorial over the battle: dark pieces round the highlighted controls, bright frames,
 * animated hands, a message box and a skip button. Awake builds the elements once and hides all
 * but the skip button; later calls reuse them. ShowTutorial comes first, because SetMask and
 * SetMessage use the size it measures to turn their positions into the centre-relative ones the
 * elements are anchored by. SetMask places the pieces, and RefreshDim then cuts the fight's area
 * out of their dimming. Each hand animates itself from its StateIndex. The animations run on real
 * time.
 */
#include "ui/TutorialCanvas.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIFactory.h"
#include "engine/ui/UIImage.h"
#include "services/TutorialManager.h"
#include "ui/HudStyle.h"
#include "ui/menus/MenuSounds.h"

namespace kestrix {

using engine::Color;
using engine::Vector2;
using hud::Hex;

namespace {

// Above the HUD and the controls, under the pause screen and the menus' dialogs.
constexpr int kCanvasOrder = 30;
// The border adds 3 units on each side; the text is inset by 18 and 8, which leaves it 560 - 36 =
// 524 by 118 - 16 = 102.
constexpr float kMessageWidth = 560.0f;
constexpr float kMessageHeight = 118.0f;
// The fight stays readable under the dimming.
constexpr float kDimAlpha = 0.55f;
// From the fingertip to the cuff.
constexpr float kHandLength = 115.0f;

engine::RectTransform* RT(engine::GameObject* go) { return go->GetComponent<engine::RectTransform>(); }

// Centred on the canvas: positions are relative to its centre.
void Centre(engine::GameObject* go, Vector2 pos, Vector2 size) {
    hud::Place(go, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
}

// Accepts null and leaves an object alone that is already in the wanted state.
void Show(engine::GameObject* go, bool on) {
    if (go != nullptr && go->activeSelf() != on) go->SetActive(on);
}

// A bright frame of four edges round a highlighted area, with a faint tint inside.
engine::GameObject* MakeFrame(const std::string& name, engine::Transform* parent) {
    engine::UIImage* fill = hud::Panel(name, parent, Hex(hud::kAccent, 0.10f), 14.0f);
    engine::Transform* t = fill->transform();
    const Color edge = Hex(hud::kAccent, 0.95f);
    struct Edge {
        Vector2 min, max, pivot, size;
    };
    // Top, bottom, left, right. Each pivot lies on the bar's inner side, so the bar sits outside
    // the area: the top one is 5 high and 8 wider than the area, 4 past each corner.
    const Edge edges[] = {{{0, 1}, {1, 1}, {0.5f, 0}, {8, 5}},
                          {{0, 0}, {1, 0}, {0.5f, 1}, {8, 5}},
                          {{0, 0}, {0, 1}, {1, 0.5f}, {5, 8}},
                          {{1, 0}, {1, 1}, {0, 0.5f}, {5, 8}}};
    for (const Edge& e : edges) {
        engine::UIImage* bar = hud::Image("Edge", t, edge);
        engine::RectTransform* r = bar->rectTransform();
        r->SetAnchors(e.min, e.max);
        r->SetPivot(e.pivot);
        r->SetAnchoredPosition({});
        // Stretched along its edge with a small overhang, fixed across it.
        r->SetSizeDelta(e.size);
    }
    return fill->gameObject();
}

// A hand drawn from rounded pieces: the index finger points up to the fingertip at the origin.
engine::GameObject* MakeHand(const std::string& name, engine::Transform* parent) {
    // The holder's position is the fingertip's. TutorialHand moves only the children it builds, so
    // the place SetMask gives the holder is kept.
    engine::GameObject* holder = engine::UI::CreateElement(name, parent, {}, {10, 10});
    holder->AddComponent<TutorialHand>();
    return holder;
}

}  // namespace

// ---- the hand ----

void TutorialHand::Awake() {
    engine::Transform* t = transform();
    // Made before the body, so it lies beneath the hand, and beside it rather than inside it, so
    // it need not follow the finger up and down.
    engine::UIImage* ripple = hud::Panel("Ripple", t, Color{1, 1, 1, 0.0f}, 30.0f);
    Centre(ripple->gameObject(), {0, 0}, {60, 60});
    ripple_ = ripple;
    engine::GameObject* body = engine::UI::CreateElement("Body", t, {}, {10, 10});
    body_ = body;
    engine::Transform* b = body->transform();
    const Color ink = Hex(hud::kInk, 0.95f);
    const Color skin = Hex("#ffe3c4");
    // Outline first, then the fill over it: finger, palm, thumb, and a cuff.
    struct Piece {
        Vector2 pos, size;
        float radius;
    };
    // The finger is 50 high and centred at -24, so its top is at +1, practically the origin.
    const Piece pieces[] = {{{0, -24}, {20, 50}, 10.0f},
                            {{8, -64}, {52, 50}, 16.0f},
                            {{-20, -54}, {16, 30}, 8.0f},
                            {{20, -44}, {16, 30}, 8.0f},
                            {{32, -50}, {14, 26}, 7.0f}};
    // All outlines come before any skin, so no outline crosses a neighbouring piece and the hand
    // reads as one shape. The 20x50 finger gets a 26x56 outline, a rim of 3.
    for (const Piece& p : pieces) {
        engine::UIImage* o = hud::Panel("Outline", b, ink, p.radius + 3.0f);
        Centre(o->gameObject(), p.pos, {p.size.x + 6, p.size.y + 6});
    }
    for (const Piece& p : pieces) {
        engine::UIImage* f = hud::Panel("Skin", b, skin, p.radius);
        Centre(f->gameObject(), p.pos, p.size);
    }
    engine::UIImage* cuff = hud::Panel("Cuff", b, Hex(hud::kAccent), 6.0f);
    Centre(cuff->gameObject(), {8, -96}, {58, 16});
    // The hand leans a little, as a right hand reaching up does.
    b->SetLocalEulerZ(-12.0f);
}

// Works the pose out from the clock each frame and carries nothing over, so a changed StateIndex
// simply takes effect. The press value drives the body's scale and the mark's size and opacity,
// and for taps and holds the height too. An index without a case leaves the hand still at its
// target with the mark invisible.
void TutorialHand::LateUpdate() {
    engine::GameObject* body = body_.Get();
    engine::UIImage* ripple = ripple_.Get();
    if (body == nullptr || ripple == nullptr) return;
    const float t = engine::Time::realtimeSinceStartup();
    Vector2 offset{};
    float press = 0.0f;  // 1 = fingertip on the glass
    switch (static_cast<eTutorialInputType>(StateIndex)) {
        case eTutorialInputType::Touch: {
            float phase = std::fmod(t, 0.9f) / 0.9f;
            // A 0.9 s cycle: down in the first quarter, up again by 45%, then a rest. At t = 0.09
            // the phase is 0.1, press is 0.4 and the hand is 26 x 0.6 = 15.6 below its target.
            press = phase < 0.25f ? phase / 0.25f : (phase < 0.45f ? 1.0f - (phase - 0.25f) / 0.2f : 0.0f);
            offset = {0, -26.0f * (1.0f - press)};
            break;
        }
        case eTutorialInputType::Drag: {
            // The finger stays down and swings 70 units to either side; a full swing takes 2 pi /
            // 3.2, about 1.96 s.
            float s = std::sin(t * 3.2f);
            offset = {70.0f * s, 0};
            press = 1.0f;
            break;
        }
        case eTutorialInputType::Hold: {
            float phase = std::fmod(t, 2.0f) / 2.0f;
            // A 2 s cycle: 0.3 s to press, 1.4 s held, 0.3 s to lift.
            press = phase < 0.15f ? phase / 0.15f : (phase < 0.85f ? 1.0f : 1.0f - (phase - 0.85f) / 0.15f);
            offset = {0, -26.0f * (1.0f - press)};
            break;
        }
        default: break;
    }
    RT(body)->SetAnchoredPosition(offset);
    float scale = 1.0f - 0.08f * press;
    body->transform()->SetLocalScale({scale, scale, 1.0f});
    // The touch mark under the fingertip: grows while pressed (a held press pulses).
    float pulse = static_cast<eTutorialInputType>(StateIndex) == eTutorialInputType::Hold
                      ? 0.85f + 0.15f * std::sin(t * 8.0f)
                      : 1.0f;
    // From 34 unpressed, when it is invisible, to 70 fully pressed. For a hold the pulse runs from
    // 0.7 to 1, so the pressed mark breathes between 49 and 70.
    float size = (34.0f + 36.0f * press) * pulse;
    engine::RectTransform* r = ripple->rectTransform();
    r->SetSizeDelta({size, size});
    // Follows a drag sideways but stays at height 0: the mark belongs to the glass, not to the
    // lifted finger.
    r->SetAnchoredPosition({offset.x, 0});
    ripple->color = Color{1, 1, 1, 0.45f * press};
}

// ---- the canvas ----

void TutorialCanvas::Awake() {
    engine::GameObject* canvas = engine::UI::CreateCanvas("TutorialCanvas", kCanvasOrder);
    engine::GameObject* root = engine::UI::CreateFullScreen("Tutorial", canvas->transform());
    root_ = root;
    engine::Transform* parent = root->transform();

    // Sibling order decides what covers what, so the elements are made from back to front: fade,
    // pieces, frames, hands, message box, skip button.
    engine::UIImage* fade = hud::Image("FadeBG", parent, Hex("#05040a", 0.55f));
    fade->rectTransform()->SetFullScreen();
    FadeBG = fade;
    for (int i = 0; i < kPieces; ++i) {
        // The piece is the area; its four children dim it, leaving out the fight's area when one is shown.
        engine::GameObject* piece = engine::UI::CreateElement("IgnoreImage-" + std::to_string(i), parent);
        Centre(piece, {}, {0, 0});
        for (int k = 0; k < 4; ++k) {
            engine::UIImage* dim = hud::Image("Dim", piece->transform(), Hex("#05040a", kDimAlpha));
            Centre(dim->gameObject(), {}, {0, 0});
        }
        IgnoreImage[static_cast<size_t>(i)] = RT(piece);
    }
    for (int i = 0; i < kMasks; ++i) {
        Mask[static_cast<size_t>(i)] = RT(MakeFrame("Mask-" + std::to_string(i), parent));
    }
    for (int i = 0; i < kMasks; ++i) {
        HandHolder[static_cast<size_t>(i)] = RT(MakeHand("HandHolder-" + std::to_string(i), parent));
    }

    engine::UIImage* box = hud::Panel("MC", parent, Hex(hud::kPanel, 0.92f), 18.0f);
    hud::Place(box->gameObject(), {0.5f, 0.5f}, {0.5f, 1.0f}, {}, {kMessageWidth, kMessageHeight});
    engine::UIImage* border = hud::Panel("Border", box->transform(), Hex(hud::kAccent, 0.9f), 20.0f);
    border->rectTransform()->SetFullScreen();
    border->rectTransform()->SetOffsetMin({-3, -3});
    border->rectTransform()->SetOffsetMax({3, 3});
    // Goes behind the inner panel made next, which covers all of it but the 3-unit rim given by
    // the offsets.
    border->transform()->SetAsFirstSibling();
    engine::UIImage* inner = hud::Panel("Inner", box->transform(), Hex(hud::kPanel, 0.96f), 18.0f);
    inner->rectTransform()->SetFullScreen();
    engine::Text* text =
        hud::Label("TutorialText", box->transform(), "", 24, engine::FontFace::BodyBold, Hex(hud::kPaper), 2);
    text->SetRichText(true);
    text->SetWrap(true);
    text->SetAlignment(engine::TextAnchor::MiddleCenter);
    text->rectTransform()->SetFullScreen();
    text->rectTransform()->SetOffsetMin({18, 8});
    text->rectTransform()->SetOffsetMax({-18, -8});
    MC = box->rectTransform();
    TutorialText = text;

    // Clear of the opponent's gauge, top right; Backspace or a pad's B press it too (the manager reads them).
    engine::Button* skip = hud::MenuButton("SkipButton", parent, "SKIP", 30, {150, 52});
    hud::Place(skip->gameObject(), {1, 1}, {1, 1}, {-22, -150}, {150, 52});
    // The manager is looked up at the press instead of being captured, so the button holds no
    // pointer to it; without a manager a press only plays the click.
    skip->onClick.Add([] {
        MenuSounds::Play(MenuSoundIndex::CLICK);
        if (TutorialManager* tutorial = TutorialManager::Peek()) tutorial->SkipTutorial();
    });
    SkipButton = skip;

    // At creation nothing shows but the skip button.
    for (auto& m : Mask) Show(m->gameObject(), false);
    for (auto& h : HandHolder) Show(h->gameObject(), false);
    for (auto& p : IgnoreImage) Show(p->gameObject(), false);
    Show(fade->gameObject(), false);
    Show(box->gameObject(), false);
}

// The fade started by HideTutorial has this object as its target, the scalings have the transforms
// they change. Each must be stopped by its own target, or it could go on writing to elements that
// are going away.
void TutorialCanvas::OnDestroy() {
    engine::Tween::Kill(static_cast<const engine::Object*>(this));
    if (engine::RectTransform* box = MC.Get()) engine::Tween::Kill(box->transform());
    for (auto& m : Mask) {
        if (m) engine::Tween::Kill(m->transform());
    }
}

// Only measures the canvas; making things visible is left to SetMask and SetMessage. If the root
// has no size yet, mCanvasSize keeps its last value, 1280x720 at first.
void TutorialCanvas::ShowTutorial() {
    if (engine::GameObject* root = root_.Get()) {
        const engine::RectTransform* r = RT(root);
        Vector2 size = r != nullptr ? Vector2{r->rect().w, r->rect().h} : Vector2{};
        if (size.x > 0.0f && size.y > 0.0f) mCanvasSize = size;
    }
}

// The position counts only with zoomFX; without it the box stays where it is and just changes its
// text. Hiding returns early and leaves text and place untouched.
void TutorialCanvas::SetMessage(bool isShow, const std::string& message, Vector2 pos, bool zoomFX) {
    engine::RectTransform* box = MC.Get();
    if (box == nullptr) return;
    Show(box->gameObject(), isShow);
    if (!isShow) return;
    // A shrink still running from HideTutorial would otherwise keep scaling the box and switch it
    // off at its end.
    engine::Tween::Kill(box->transform());
    if (zoomFX) {
        // pos is a fraction of the canvas; the box hangs from its top edge, centred on x.
        Vector2 at{pos.x * mCanvasSize.x * WorldScale(), pos.y * mCanvasSize.y * WorldScale()};
        // With pos (0.5, 0.8) on 1280x720, at is (640, 576) and the anchored position (0, 216). As
        // the box hangs from there, it covers y 216 down to 98.
        box->SetAnchoredPosition({at.x - mCanvasSize.x * 0.5f, at.y - mCanvasSize.y * 0.5f});
        box->transform()->SetLocalScale({0.5f, 0.5f, 1.0f});
        engine::Tween::Scale(box->transform(), 1.0f, 0.2f).SetEase(engine::Ease::OutBack).SetRealtime();
    } else {
        box->transform()->SetLocalScale({1.0f, 1.0f, 1.0f});
    }
    if (engine::Text* t = TutorialText.Get()) t->SetText(message);
}

// Moves, sizes and shows a piece but not its dimming, so RefreshDim must follow. A size below
// zero, as when a target reaches past the canvas edge, becomes zero; RefreshDim relies on that,
// since std::clamp needs its lower limit not to exceed the upper one.
void TutorialCanvas::PlacePiece(int index, Vector2 centre, Vector2 size) {
    engine::RectTransform* r = IgnoreImage[static_cast<size_t>(index)].Get();
    if (r == nullptr) return;
    r->SetAnchoredPosition(centre);
    r->SetSizeDelta({std::max(size.x, 0.0f), std::max(size.y, 0.0f)});
    Show(r->gameObject(), true);
}

// Highlights one area. targetPos is its centre and handPos the fingertip, both measured from the
// canvas's bottom-left corner. With a gesture, dark pieces are placed round the area and its hand
// is shown. With None the area becomes the hole in the dimming, and pieces and hands from earlier
// calls stay. The other frames are left as they are.
void TutorialCanvas::SetMask(int maskIndex, Vector2 targetPos, Vector2 targetSize, bool zoomFX, Vector2 handPos,
                             eTutorialInputType inputType) {
    if (maskIndex < 0 || maskIndex >= kMasks) return;
    engine::RectTransform* mask = Mask[static_cast<size_t>(maskIndex)].Get();
    if (mask == nullptr) return;
    const Vector2 half{mCanvasSize.x * 0.5f, mCanvasSize.y * 0.5f};
    Show(mask->gameObject(), true);
    // An earlier zoom still running on this frame would overwrite the scale set below.
    engine::Tween::Kill(mask->transform());
    mask->SetAnchoredPosition({targetPos.x - half.x, targetPos.y - half.y});
    mask->SetSizeDelta(targetSize);
    if (zoomFX) {
        mask->transform()->SetLocalScale({1.5f, 1.5f, 1.0f});
        engine::Tween::Scale(mask->transform(), 1.0f, 0.2f).SetRealtime();
    } else {
        mask->transform()->SetLocalScale({1.0f, 1.0f, 1.0f});
    }
    if (inputType != eTutorialInputType::None) {
        const float W = mCanvasSize.x, H = mCanvasSize.y;
        const Vector2 c = mask->anchoredPosition();
        const float xMin = c.x - targetSize.x * 0.5f, xMax = c.x + targetSize.x * 0.5f;
        const float yMin = c.y - targetSize.y * 0.5f, yMax = c.y + targetSize.y * 0.5f;
        // The side pieces take the full height, the ones below and above only the target's width,
        // so they do not overlap. A 160x160 target at (200, 150) on 1280x720 is centred at (-440,
        // -210): right covers x -360 to 640, below y -360 to -290, above y -130 to 360.
        const Vector2 right{(xMax + W / 2) / 2, 0}, rightSize{W / 2 - xMax, H};
        const Vector2 below{c.x, (yMin - H / 2) / 2}, belowSize{targetSize.x, H / 2 + yMin};
        const Vector2 above{c.x, (yMax + H / 2) / 2}, aboveSize{targetSize.x, H / 2 - yMax};
        if (maskIndex == 0) {
            PlacePiece(0, right, rightSize);
            // The left side; in the example x -640 to -520.
            PlacePiece(1, {(xMin - W / 2) / 2, 0}, {W / 2 + xMin, H});
            PlacePiece(2, below, belowSize);
            PlacePiece(3, above, aboveSize);
        } else {
            // A second area, right of the first: piece 0 shrinks to the strip between the two.
            PlacePiece(4, right, rightSize);
            // Piece 0 reaches from the first area to the right edge, and the cut takes the second
            // area and all beyond it off that end. With a second 160x160 area at (900, 150), right
            // is 300 wide, cut is 460, and piece 0 goes from x -360..640 to -360..180. Every call
            // cuts again, so a mask 0 call has to lay piece 0 out afresh beforehand.
            if (engine::RectTransform* p0 = IgnoreImage[0].Get()) {
                const float cut = targetSize.x + rightSize.x;
                Vector2 pos = p0->anchoredPosition();
                Vector2 size = p0->sizeDelta();
                PlacePiece(0, {pos.x - cut / 2, pos.y}, {size.x - cut, size.y});
            }
            PlacePiece(5, below, belowSize);
            PlacePiece(6, above, aboveSize);
        }
        if (engine::RectTransform* hand = HandHolder[static_cast<size_t>(maskIndex)].Get()) {
            hand->SetAnchoredPosition({handPos.x - half.x, handPos.y - half.y});
            // A hand reaching up from below a control on the bottom edge would be off the screen:
            // there it points down from above.
            hand->transform()->SetLocalEulerZ(handPos.y < kHandLength ? 180.0f : 0.0f);
            // Set before the hand is shown, so it appears with the right gesture.
            hand->gameObject()->GetComponent<TutorialHand>()->StateIndex = static_cast<int32_t>(inputType);
            Show(hand->gameObject(), true);
            hand->transform()->SetAsLastSibling();
        }
    }
    if (inputType == eTutorialInputType::None) {
        // A highlight without a gesture is the fight's area: it stays clear of the dimming.
        hole_ = Area{mask->anchoredPosition(), targetSize};
        // Stays set through later calls, so the fight remains clear while controls are
        // highlighted, until DoneTutorial or HideTutorial resets it.
        hasHole_ = true;
    }
    RefreshDim();
    // The hand has just been raised to the top, so the box and then the skip button are put above
    // it again.
    if (engine::RectTransform* box = MC.Get()) box->transform()->SetAsLastSibling();
    if (engine::Button* skip = SkipButton.Get()) skip->transform()->SetAsLastSibling();
}

// Lays out hidden pieces as well as shown ones. Without a hole the first dim takes the whole piece
// and the other three shrink to nothing.
void TutorialCanvas::RefreshDim() {
    for (const auto& ref : IgnoreImage) {
        engine::RectTransform* piece = ref.Get();
        if (piece == nullptr) continue;
        const Vector2 c = piece->anchoredPosition(), size = piece->sizeDelta();
        const float x0 = c.x - size.x / 2, x1 = c.x + size.x / 2, y0 = c.y - size.y / 2, y1 = c.y + size.y / 2;
        // The piece less the hole: the band above it, the band below, and left and right of it between.
        struct Box {
            float x0, y0, x1, y1;
        };
        std::array<Box, 4> boxes{Box{x0, y0, x1, y1}, Box{}, Box{}, Box{}};
        if (hasHole_) {
            const float hx0 = hole_.centre.x - hole_.size.x / 2, hx1 = hole_.centre.x + hole_.size.x / 2;
            const float hy0 = hole_.centre.y - hole_.size.y / 2, hy1 = hole_.centre.y + hole_.size.y / 2;
            // Clamping also covers a hole that misses the piece. For a piece x -360..640, y
            // -360..360 and a hole x -200..200, y 0..200, the bands are y 200..360 and -360..0,
            // the sides x -360..-200 and 200..640. For a piece at y -360..-290 both limits become
            // -290: the lower band is the whole piece and the rest is empty.
            const float my0 = std::clamp(hy0, y0, y1), my1 = std::clamp(hy1, y0, y1);
            boxes = {Box{x0, my1, x1, y1}, Box{x0, y0, x1, my0}, Box{x0, my0, std::clamp(hx0, x0, x1), my1},
                     Box{std::clamp(hx1, x0, x1), my0, x1, my1}};
        }
        size_t k = 0;
        for (engine::Transform* child : piece->transform()->children()) {
            if (k >= boxes.size()) break;
            const Box& b = boxes[k++];
            auto* r = child->gameObject()->GetComponent<engine::RectTransform>();
            // The dims are children of the piece, so its centre is taken off their canvas
            // position.
            r->SetAnchoredPosition({(b.x0 + b.x1) / 2 - c.x, (b.y0 + b.y1) / 2 - c.y});
            r->SetSizeDelta({std::max(b.x1 - b.x0, 0.0f), std::max(b.y1 - b.y0, 0.0f)});
        }
    }
}

// Ends the highlighting but keeps the screen dark for a closing message. Only the text of the box
// changes: it is neither shown nor moved here.
void TutorialCanvas::DoneTutorial(const std::string& content) {
    for (auto& m : Mask) Show(m->gameObject(), false);
    for (auto& h : HandHolder) Show(h->gameObject(), false);
    // The whole screen dimmed by the first piece; the others would only darken it twice.
    hasHole_ = false;
    PlacePiece(0, {0, 0}, mCanvasSize);
    for (int i = 1; i < kPieces; ++i) Show(IgnoreImage[static_cast<size_t>(i)]->gameObject(), false);
    // Has to come after the hole is cleared and piece 0 resized, because the dims still have their
    // former layout.
    RefreshDim();
    if (engine::Text* t = TutorialText.Get()) t->SetText(content);
}

// Frames, pieces and hands vanish at once, while the box shrinks for 0.2 s before it is switched
// off, so MessageShown can stay true that long. The skip button is left to HideSkipButton.
void TutorialCanvas::HideTutorial() {
    if (engine::UIImage* fade = FadeBG.Get()) {
        engine::Tween::Fade(&fade->color, 0.0f, 0.3f).SetRealtime().SetTarget(this);
    }
    if (engine::RectTransform* box = MC.Get()) {
        engine::Tween::Kill(box->transform());
        // Held as a Ref and checked on completion, since the box may be gone by then.
        engine::Ref<engine::GameObject> boxObject = box->gameObject();
        engine::Tween::Scale(box->transform(), 0.5f, 0.2f).SetRealtime().OnComplete([boxObject] {
            if (engine::GameObject* go = boxObject.Get()) go->SetActive(false);
        });
    }
    for (auto& m : Mask) Show(m->gameObject(), false);
    for (auto& p : IgnoreImage) Show(p->gameObject(), false);
    for (auto& h : HandHolder) Show(h->gameObject(), false);
    hasHole_ = false;
}

// Nothing in this class shows the button again.
void TutorialCanvas::HideSkipButton() {
    if (engine::Button* skip = SkipButton.Get()) Show(skip->gameObject(), false);
}

// A bad index or a missing piece gives an empty area; a hidden piece still reports its last place.
TutorialCanvas::Area TutorialCanvas::PieceArea(int index) const {
    if (index < 0 || index >= kPieces) return {};
    const engine::RectTransform* r = IgnoreImage[static_cast<size_t>(index)].Get();
    return r != nullptr ? Area{r->anchoredPosition(), r->sizeDelta()} : Area{};
}

bool TutorialCanvas::PieceShown(int index) const {
    if (index < 0 || index >= kPieces) return false;
    const engine::RectTransform* r = IgnoreImage[static_cast<size_t>(index)].Get();
    return r != nullptr && r->gameObject()->activeSelf();
}

bool TutorialCanvas::MaskShown(int index) const {
    if (index < 0 || index >= kMasks) return false;
    const engine::RectTransform* r = Mask[static_cast<size_t>(index)].Get();
    return r != nullptr && r->gameObject()->activeSelf();
}

bool TutorialCanvas::HandShown(int index) const {
    if (index < 0 || index >= kMasks) return false;
    const engine::RectTransform* r = HandHolder[static_cast<size_t>(index)].Get();
    return r != nullptr && r->gameObject()->activeSelf();
}

// Gives -1 for a bad index, the same value as None. A hidden hand reports its last gesture, or 0
// (Touch) if it never had one.
int32_t TutorialCanvas::HandGesture(int index) const {
    if (index < 0 || index >= kMasks) return -1;
    const engine::RectTransform* r = HandHolder[static_cast<size_t>(index)].Get();
    return r != nullptr ? r->gameObject()->GetComponent<TutorialHand>()->StateIndex : -1;
}

bool TutorialCanvas::MessageShown() const {
    const engine::RectTransform* box = MC.Get();
    return box != nullptr && box->gameObject()->activeSelf();
}

// Returns the text last set, even while the box is hidden.
std::string TutorialCanvas::MessageText() const {
    const engine::Text* t = TutorialText.Get();
    return t != nullptr ? std::string(t->text()) : std::string();
}

bool TutorialCanvas::SkipShown() const {
    const engine::Button* skip = SkipButton.Get();
    return skip != nullptr && skip->gameObject()->activeSelf();
}

}  // namespace kestrix
