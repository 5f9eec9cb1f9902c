/*
 * Looks the map up by tag on each call, so no pointer is cached here.
 */
#include "battle/MapInfo.h"

#include "engine/core/GameObject.h"

namespace kestrix {

MapInfo* MapInfo::FindCurrent() {
    engine::GameObject* map = engine::GameObject::FindWithTag("MAP");
    return map != nullptr ? map->GetComponent<MapInfo>() : nullptr;
}

}  // namespace kestrix
