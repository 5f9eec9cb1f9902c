#include "ui/Hub.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Time.h"

namespace kestrix {

void Hub::SetAvatar(const std::string& image) { avatarPath = "UI/MenuAvatar/" + image; }

void Hub::SetHp(int hp, int maxHP) {
    lastHp = hp;
    lastMaxHp = maxHP;
    float fill = maxHP > 0 ? static_cast<float>(hp) / static_cast<float>(maxHP) : 0.0f;
    if (hpFill > delayHpFill || mLastTime < 0.0f) delayHpFill = hpFill;
    mLastTime = 0.8f;
    hpFill = fill;
    // Healing: the trailing bar is never shown below the HP bar.
    if (hpFill > delayHpFill) delayHpFill = hpFill;
}

void Hub::SetKi(float ki) {
    lastKi = ki;
    char text[32];
    std::snprintf(text, sizeof text, "%d%%", static_cast<int>(std::trunc(ki)));
    kiText = text;
}

void Hub::Update() {
    mLastTime -= engine::Time::deltaTime();
    if (mLastTime < 0.0f) delayHpFill = std::max(hpFill, delayHpFill - 0.001f);
}

}  // namespace kestrix
