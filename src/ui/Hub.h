#pragma once

#include <string>

#include "engine/core/Component.h"

namespace kestrix {

/// One fighter's gauge panel: avatar, HP bar with a trailing damage bar, ki text.
/// Keeps the values; the panel's drawing comes with the HUD's look.
class Hub : public engine::Component {
public:
    std::string avatarPath;     ///< "UI/MenuAvatar/<image>" of IMG_AVATAR
    std::string avatarImage;    ///< the fighter record's `image` (its base form's avatar)
    float hpFill = 1.0f;        ///< IMG_HP fill amount
    float delayHpFill = 1.0f;   ///< IMG_DELAYHP fill amount
    std::string kiText = "0%";  ///< TXT_KI
    float mLastTime = 0.0f;     ///< time left before the trailing bar moves
    int lastHp = 0;
    int lastMaxHp = 0;
    float lastKi = 0.0f;

    /// Loads the avatar "UI/MenuAvatar/{0}".
    void SetAvatar(const std::string& image);
    /// The avatar of power level `form`: "UI/MenuAvatar/<image>_<form + 1>" for a transformed form,
    /// the base avatar for form 0 or when that form has no avatar of its own.
    void SetAvatarForm(int form);
    /// HP bar = hp / maxHP; the trailing bar snaps on healing, else waits 0.8 s.
    void SetHp(int hp, int maxHP);
    /// "{0}%": ki as a share of `maxKi`, truncated toward zero, at most 100 %.
    void SetKi(float ki, float maxKi = 100.0f);
    void SetMaxHp(int /*maxHp*/) {}

    void Update() override;
};

}  // namespace kestrix
