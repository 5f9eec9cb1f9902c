#include "ui/Hub.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Time.h"
#include "engine/resources/Resources.h"

namespace kestrix {

void Hub::SetAvatar(const std::string& image) {
    avatarImage = image;
    avatarPath = "UI/MenuAvatar/" + image;
}

void Hub::SetAvatarForm(int form) {
    std::string path = "UI/MenuAvatar/" + avatarImage;
    if (form > 0) {
        std::string own = path + "_" + std::to_string(form + 1);
        if (engine::Resources::Exists(own, {".png"})) path = std::move(own);
    }
    avatarPath = std::move(path);
}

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

void Hub::SetKi(float ki, float maxKi) {
    lastKi = ki;
    // A share of the fighter's maximum (forms differ); the stored ki may pass the maximum,
    // the gauge never shows past full.
    float share = maxKi > 0.0f ? ki * 100.0f / maxKi : ki;
    float shown = std::isfinite(share) ? std::clamp(std::trunc(share), 0.0f, 100.0f) : 0.0f;
    char text[32];
    std::snprintf(text, sizeof text, "%d%%", static_cast<int>(shown));
    kiText = text;
}

void Hub::Update() {
    mLastTime -= engine::Time::deltaTime();
    if (mLastTime < 0.0f) delayHpFill = std::max(hpFill, delayHpFill - 0.001f);
}

}  // namespace kestrix
