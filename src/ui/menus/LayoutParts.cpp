/*
 * Holds the working parts that menu layouts attach to their nodes: a fallback fighter skeleton,
 * the choice of the first selected node, and an image that makes its own texture. Both the
 * skeleton and the picture do their work late, at Start and at first draw, so a screen can set
 * their fields or dress the node beforehand. Generated textures are shared through the texture
 * store by name.
 */
#include "ui/menus/LayoutParts.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/ProceduralTextures.h"
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/resources/Resources.h"
#include "engine/ui/MenuNavigation.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISkeleton.h"
#include "ui/HudStyle.h"

namespace kestrix {

using engine::Vector2;

void LayoutSkeletonSlot::Start() {
    auto* view = gameObject()->GetComponent<engine::UISkeleton>();
    // A view that already has sets was dressed by its screen, and must not be overridden by the
    // fallback.
    if (view == nullptr || view->setCount() > 0 || skeleton.empty()) return;
    // The set index lists "Skeletons/<name>" in skeleton_set_index order.
    view->AddSkeletonSets();
    engine::Resources::Json index = engine::Resources::LoadJson("Skeletons/SkeletonSets");
    if (!index) return;
    auto sets = index->find("sets");
    if (sets == index->end() || !sets->is_array()) return;
    const std::string wanted = "Skeletons/" + skeleton;
    // The position in the list is the set's index: a match in third place gives i = 2. The
    // is_string test comes first because get<std::string> throws on other JSON types. A negative
    // ListedSet leaves the active set alone.
    for (size_t i = 0; i < sets->size(); ++i) {
        if ((*sets)[i].is_string() && (*sets)[i].get<std::string>() == wanted) {
            if (const int set = view->ListedSet(static_cast<int>(i)); set >= 0) (void)view->SetActiveSet(set);
            return;
        }
    }
}

// When neither a marked node nor a focus look is found, first stays unset and the choice is left
// to DefaultSelection.
void AddDefaultSelection(engine::GameObject* root) {
    if (root == nullptr) return;
    auto* selection = root->AddComponent<engine::DefaultSelection>();
    if (auto* marked = root->GetComponentInChildren<LayoutDefaultNode>(true)) {
        selection->first = marked->gameObject();
    } else if (auto* look = root->GetComponentInChildren<hud::FocusLook>(true)) {
        selection->first = look->gameObject();
    }
}

void LayoutPicture::Draw(engine::UIDrawContext& ctx) {
    if (!made_) {
        // Set before the texture is made, so the work is tried once per picture. Changing kind,
        // path or colours after the first draw has no effect.
        made_ = true;
        char name[96];
        engine::TextureHandle tex;
        switch (kind) {
            case Kind::Gradient:
                // The name is the sharing key, built from everything that varies: opaque white to
                // opaque white, vertical, gives UI/Gradient/ffffffff-ffffffff-v. That is 31
                // characters, well inside the buffer. A new gradient parameter must join the name,
                // or different pictures would share one texture.
                std::snprintf(name, sizeof name, "UI/Gradient/%08x-%08x-%c", from.ToRGBA8(), to.ToRGBA8(),
                              vertical ? 'v' : 'h');
                if (!ctx.textures.Find(name, tex)) {
                    tex = ctx.textures.Create(engine::procedural::LinearGradient(64, 64, from, to, vertical), name);
                    ctx.textures.Register(name, tex);
                }
                break;
            case Kind::Glow:
                // A glow takes no parameters, so one texture serves every glow picture.
                std::snprintf(name, sizeof name, "UI/Glow");
                if (!ctx.textures.Find(name, tex)) {
                    tex = ctx.textures.Create(engine::procedural::RadialGlow(128), name);
                    ctx.textures.Register(name, tex);
                }
                break;
            case Kind::File: tex = ctx.textures.Load(path); break;
        }
        sprite = engine::Sprite::Whole(tex);
    }
    UIImage::Draw(ctx);
}

}  // namespace kestrix
