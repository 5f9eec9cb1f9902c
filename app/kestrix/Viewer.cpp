/*
 * Builds a small scene around one skeleton and lets buttons step through its sets, skins and
 * animations. BuildViewer creates the objects by hand and gives the controller its options and
 * references; the controller's Start then turns the requested names into indexes. From there the
 * buttons and the timer in Update change an index and call Apply, which alone passes the skin and
 * animation to the skeleton and rewrites the info line. The indexes belong to the active set, so a
 * change of set has to choose them again.
 */
#include "Viewer.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/ProceduralTextures.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIFactory.h"
#include "engine/ui/UIImage.h"

namespace kestrix::app {
namespace {

using namespace engine;

// Drives the viewer: which set, skin and animation are showing, and the labels.
class ViewerController : public Component {
public:
    // The controller's own copy. Start may clear `animation` in it, and an empty name is what
    // makes Update and Apply play the animations in turn.
    ViewerOptions options;
    Ref<SkeletonAnimation> fighter;
    Ref<Text> info;
    Ref<Text> hint;
    bool paused = false;

    void Start() override {
        SkeletonAnimation* f = fighter.Get();
        if (f == nullptr || f->setCount() == 0) {
            SetInfo("no skeleton sets found (content/Skeletons/SkeletonSets.json)");
            return;
        }
        int set = PickSet(*f);
        // The set goes first: FirstSkin and the name lookups below read the skeleton of the active
        // set.
        f->SetActiveSet(set);
        skin_ = FirstSkin();
        // An unknown skin name changes nothing, so the choice made by FirstSkin stands.
        if (!options.skin.empty()) {
            const auto& skins = f->skeleton()->data().skins();
            for (size_t i = 0; i < skins.size(); ++i)
                if (skins[i].name == options.skin) skin_ = static_cast<int>(i);
        }
        animation_ = 0;
        if (!options.animation.empty()) {
            const auto& anims = f->skeleton()->data().animations();
            auto it =
                std::find_if(anims.begin(), anims.end(), [&](const auto& a) { return a.name == options.animation; });
            if (it == anims.end()) {
                Log::Warning("viewer: no animation '%s' in this skeleton; showing all", options.animation.c_str());
                // Left in place, the unknown name would stop Update from advancing and Apply would
                // loop the first animation for good.
                options.animation.clear();
            } else {
                animation_ = static_cast<int>(it - anims.begin());
            }
        }
        Apply();
    }

    void Update() override {
        SkeletonAnimation* f = fighter.Get();
        // A requested animation is looped by Apply, so the timer has nothing to do for it.
        if (f == nullptr || f->setCount() == 0 || paused || !options.animation.empty()) return;
        elapsed_ += Time::deltaTime();
        const auto& anims = f->skeleton()->data().animations();
        if (anims.empty()) return;
        // Short animations keep their turn for at least 1.2 seconds: one of 0.4 stays for 1.2, one
        // of 2.0 for 2.0.
        float shown = std::max(anims[static_cast<size_t>(animation_)].duration, 1.2f);
        if (elapsed_ >= shown) NextAnimation();
    }

    void NextSet() {
        SkeletonAnimation* f = fighter.Get();
        if (f == nullptr || f->setCount() == 0) return;
        f->SetActiveSet((f->activeSet() + 1) % f->setCount());
        // The new set has its own lists, where the old indexes could lie past the end, so both are
        // chosen again before Apply uses them.
        skin_ = FirstSkin();
        animation_ = 0;
        Apply();
    }

    void NextSkin() {
        SkeletonAnimation* f = fighter.Get();
        if (f == nullptr || f->setCount() == 0) return;
        int count = static_cast<int>(f->skeleton()->data().skins().size());
        // Wraps to the first skin after the last: with 3 skins, 2 becomes 0. The max keeps an
        // empty list from causing a division by zero.
        skin_ = (skin_ + 1) % std::max(count, 1);
        Apply();
    }

    // Serves both the button and the timer in Update. When an animation was requested by name, the
    // button still moves on, and Apply loops the one it lands on.
    void NextAnimation() {
        SkeletonAnimation* f = fighter.Get();
        if (f == nullptr || f->setCount() == 0) return;
        int count = static_cast<int>(f->skeleton()->data().animations().size());
        animation_ = (animation_ + 1) % std::max(count, 1);
        Apply();
    }

    void TogglePause() {
        paused = !paused;
        if (SkeletonAnimation* f = fighter.Get()) f->SetTimeScale(paused ? 0.0f : 1.0f);
        // Needed for the PAUSED mark on the info line; it also sets the current animation again
        // and restarts its turn.
        Apply();
    }

private:
    int PickSet(const SkeletonAnimation& f) const {
        const std::string& want = options.skeleton;
        if (want.empty()) return 0;
        int index = -1;
        auto [p, ec] = std::from_chars(want.data(), want.data() + want.size(), index);
        // The whole text has to be a number within range. With 3 sets "2" is an index, while "2b"
        // and "7" go on to be tried as names.
        if (ec == std::errc() && p == want.data() + want.size() && index >= 0 && index < f.setCount()) return index;
        for (int i = 0; i < f.setCount(); ++i) {
            auto* sk = const_cast<SkeletonAnimation&>(f).skeleton(i);
            if (sk == nullptr) continue;
            const std::string& name = sk->data().name();
            // For "standard" this accepts "standard", "Skeletons/standard" or any path ending in
            // "/standard"; the lowest matching index wins.
            if (name == want || name == "Skeletons/" + want || name.ends_with("/" + want)) return i;
        }
        Log::Warning("viewer: no skeleton set '%s'; showing the first", want.c_str());
        return 0;
    }

    // Skip "default" (bare bones) in favour of a dressed skin.
    int FirstSkin() const {
        const SkeletonAnimation* f = fighter.Get();
        // Goes by position and not by name: index 1 when there are at least two skins, otherwise
        // 0.
        return f != nullptr && f->skeleton()->data().skins().size() > 1 ? 1 : 0;
    }

    // Callers set skin_ and animation_ first, within the active set's lists, since they are used
    // here as indexes without a range check.
    void Apply() {
        SkeletonAnimation* f = fighter.Get();
        if (f == nullptr) return;
        const SkeletonData& data = f->skeleton()->data();
        const auto& skins = data.skins();
        const auto& anims = data.animations();
        if (!skins.empty()) {
            f->SetSkin(skins[static_cast<size_t>(skin_)].name);
            // Comes after the skin change and before the new animation, so that one starts from
            // the setup pose and not from where the last one stopped.
            f->skeleton()->SetToSetupPose();
        }
        if (!anims.empty()) {
            // Without a requested name each animation plays unlooped, and Update moves on when its
            // turn is over.
            bool loop = !options.animation.empty();
            f->SetAnimation(anims[static_cast<size_t>(animation_)].name, loop, true);
        }
        elapsed_ = 0.0f;
        char line[512];
        // Indexes are shown counting from one, so index 0 of 4 skins reads "(1/4)". Text too long
        // for the buffer is cut off.
        std::snprintf(line, sizeof line,
                      "<color=#9fb4d8ff>SKELETON</color> %s    <color=#9fb4d8ff>SKIN</color> %s (%d/%zu)    "
                      "<color=#9fb4d8ff>ANIMATION</color> %s (%d/%zu)%s",
                      data.name().c_str(), skins.empty() ? "-" : skins[static_cast<size_t>(skin_)].name.c_str(),
                      skin_ + 1, skins.size(),
                      anims.empty() ? "-" : anims[static_cast<size_t>(animation_)].name.c_str(), animation_ + 1,
                      anims.size(), paused ? "    <color=#ffcc55ff>PAUSED</color>" : "");
        SetInfo(line);
    }

    void SetInfo(const std::string& text) {
        if (Text* t = info.Get()) t->SetText(text);
    }

    // Indexes into the active set's skins and animations; elapsed_ counts the seconds since the
    // last Apply and stands still while paused.
    int skin_ = 0;
    int animation_ = 0;
    float elapsed_ = 0.0f;
};

// Makes one button that calls the given controller method. The height of 60 is provisional, as
// BuildViewer moves the finished buttons down.
Button* MakeButton(Transform* parent, const char* label, float x, ViewerController* ctl,
                   void (ViewerController::*fn)()) {
    Button* b = UI::CreateButton(label, parent, label, {x, 60.0f}, {220.0f, 64.0f});
    if (auto* img = b->GetComponent<UIImage>()) img->color = {0.16f, 0.42f, 0.86f, 0.92f};
    if (Transform* t = b->transform()->Find("Text")) {
        if (auto* label = t->gameObject()->GetComponent<Text>()) label->color = {0.97f, 0.98f, 1, 1};
    }
    // The click handler keeps a Ref and looks it up on each click, so a controller that no longer
    // exists is skipped.
    Ref<ViewerController> ref(ctl);
    b->onClick.Add([ref, fn] {
        if (ViewerController* c = ref.Get()) (c->*fn)();
    });
    return b;
}

// Creates the backdrop, the fighter and the interface. The controller's options, fighter and info
// are filled in after AddComponent, and its Start depends on them.
void BuildViewer(const ViewerOptions& options) {
    // Camera framing a 50-unit fighter standing on y = 0.
    GameObject* cam = GameObject::Create("Main Camera");
    cam->transform()->SetPosition({0, 30, -10});
    auto* camera = cam->AddComponent<Camera>();
    camera->SetOrthographicSize(56.0f);
    camera->SetBackgroundColor({0.07f, 0.08f, 0.12f, 1});

    GameObject* sky = GameObject::Create("Backdrop");
    auto* skyRenderer = sky->AddComponent<SpriteRenderer>();
    skyRenderer->SetTexture(
        Textures::Create(procedural::VerticalGradient(8, 128, {0.18f, 0.22f, 0.34f, 1}, {0.06f, 0.07f, 0.11f, 1}),
                         "Viewer/Sky"));
    skyRenderer->SetSize({220, 110});
    skyRenderer->SetSortingLayer(SortingLayer::Background);
    sky->transform()->SetPosition({0, 30, 5});

    GameObject* ground = GameObject::Create("Ground");
    auto* groundRenderer = ground->AddComponent<SpriteRenderer>();
    groundRenderer->SetTexture(kWhiteTexture);
    groundRenderer->SetSize({220, 30});
    groundRenderer->SetColor({0.13f, 0.15f, 0.2f, 1});
    groundRenderer->SetSortingLayer(SortingLayer::Background);
    groundRenderer->SetSortingOrder(1);
    // At 30 units high and centred on -15, the ground has its top edge at y = 0, level with the
    // fighter's feet.
    ground->transform()->SetPosition({0, -15, 4});

    GameObject* shadow = GameObject::Create("Shadow");
    auto* shadowRenderer = shadow->AddComponent<SpriteRenderer>();
    shadowRenderer->SetTexture(Textures::Load("Procedural/SoftCircle"));
    shadowRenderer->SetSize({34, 6});
    shadowRenderer->SetColor({0, 0, 0, 0.45f});
    shadowRenderer->SetSortingLayer(SortingLayer::Background);
    // Ground and shadow share a sorting layer; order 2 against 1 draws the shadow over the ground.
    shadowRenderer->SetSortingOrder(2);
    shadow->transform()->SetPosition({0, 0, 3});

    GameObject* fighterGo = GameObject::Create("Fighter");
    // The skeleton's origin is the centre of its body box; its feet are 25 below.
    fighterGo->transform()->SetPosition({0, 25, 0});
    auto* fighter = fighterGo->AddComponent<SkeletonAnimation>();
    // The controller's Start needs at least one set here, or it just shows a message.
    fighter->AddSkeletonSets();

    GameObject* canvas = UI::CreateCanvas("Canvas");
    auto* ctl = canvas->AddComponent<ViewerController>();
    ctl->options = options;
    ctl->fighter = fighter;

    Text* title = UI::CreateText("Title", canvas->transform(), "KESTRIX  SKELETON VIEWER", 44, FontFace::Title,
                                 {0, 320}, {1200, 56});
    title->color = {0.95f, 0.97f, 1, 1};
    UIImage* panel =
        UI::CreateImage("InfoPanel", canvas->transform(), {0.02f, 0.03f, 0.06f, 0.7f}, {0, 262}, {1200, 48});
    (void)panel;
    Text* info = UI::CreateText("Info", canvas->transform(), "", 22, FontFace::Body, {0, 262}, {1180, 44});
    // Apply writes colour tags into this text, which would otherwise show as plain characters.
    info->SetRichText(true);
    ctl->info = info;
    Text* hint = UI::CreateText("Hint", canvas->transform(),
                                "Click a button, or move with the arrows / d-pad and press Enter / A", 18,
                                FontFace::Body, {0, -330}, {1200, 30});
    hint->color = {0.7f, 0.75f, 0.85f, 1};
    ctl->hint = hint;

    GameObject* bar = UI::CreateElement("Buttons", canvas->transform(), {0, 0}, {1280, 720});
    Button* first = MakeButton(bar->transform(), "SKELETON", -360, ctl, &ViewerController::NextSet);
    MakeButton(bar->transform(), "SKIN", -120, ctl, &ViewerController::NextSkin);
    MakeButton(bar->transform(), "ANIMATION", 120, ctl, &ViewerController::NextAnimation);
    MakeButton(bar->transform(), "PAUSE", 360, ctl, &ViewerController::TogglePause);
    // Buttons sit near the bottom edge of the canvas.
    for (Transform* t : bar->transform()->children()) {
        // Keeps each button's x and replaces its height: SKELETON stays at -360 and goes from 60
        // to -270.
        if (auto* rt = t->gameObject()->GetComponent<RectTransform>())
            rt->SetAnchoredPosition({rt->anchoredPosition().x, -270});
    }
    // Gives the arrows and d-pad a button to start from, so the viewer works without a mouse.
    first->Select();
}

}  // namespace

void RegisterViewerScene(World& world, const ViewerOptions& options) {
    // The options are captured by copy because the scene is built later, when the caller's object
    // may be gone.
    world.scenes().Register(0, "Viewer", [options](Scene&) { BuildViewer(options); });
}

}  // namespace kestrix::app
