/*
 * Holds the ids that the fighter code shares for states, hits, sounds and animations, with the
 * text that belongs to some of them. Many of the numbers double as array positions: states index
 * the slots of StateTable, and hits and animations index name tables. Inserting or reordering an
 * enumerator therefore means changing the matching table and count as well.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kestrix {

// HitHardStateID must stay the highest value, because StateTable derives its extra slots from it:
// 12 + 1 = 13 for the dead state and 14 for the win state. NullStateID stands for no state, and a
// lookup with it returns null.
enum class StateID : int32_t {
    NullStateID = 0,
    IdleStateID = 1,
    MoveStateID = 2,
    BlockStateID = 3,
    ChargeEnergyStateID = 4,
    DashStateID = 5,
    AtkComboStateID = 6,
    SuperMoveStateID = 7,
    NormalMoveStateID = 8,
    CounterStateID = 9,
    UltimateMoveStateID = 10,
    HitNormalStateID = 11,
    HitHardStateID = 12,
};

// The values are positions in kNames below, so they must run from 0 without gaps.
enum class HitDataIndexName : int32_t {
    NONE = 0,
    ATK_COMBO_1 = 1,
    ATK_COMBO_2 = 2,
    ATK_COMBO_3 = 3,
    ATK_COMBO_4 = 4,
    NORMAL_MOVE = 5,
    ULTIMATE_MOVE_0 = 6,
    SUPER_ATK_1 = 7,
    SUPER_ATK_2 = 8,
    SUPER_ATK_PUSH = 9,
    DASH_ATK = 10,
    COUNTER = 11,
    COUNTER_ATK = 12,
    ULTIMATE_MOVE_1 = 13,
    ULTIMATE_MOVE_LOSE = 14,
};

/// The enumerator's name ("ATK_COMBO_1"), for log lines; "?" outside the range.
[[nodiscard]] constexpr const char* HitDataIndexNameText(HitDataIndexName index) {
    constexpr const char* kNames[] = {"NONE",        "ATK_COMBO_1",     "ATK_COMBO_2",       "ATK_COMBO_3",
                                      "ATK_COMBO_4", "NORMAL_MOVE",     "ULTIMATE_MOVE_0",   "SUPER_ATK_1",
                                      "SUPER_ATK_2", "SUPER_ATK_PUSH",  "DASH_ATK",          "COUNTER",
                                      "COUNTER_ATK", "ULTIMATE_MOVE_1", "ULTIMATE_MOVE_LOSE"};
    auto i = static_cast<int32_t>(index);
    // The 15 is the number of entries in kNames and must grow with it. Value 9 gives
    // "SUPER_ATK_PUSH"; 15 or -1 gives "?" instead of reading outside the array.
    return i >= 0 && i < 15 ? kNames[i] : "?";
}

enum class HitType : int32_t { Normal = 0, Hard = 1, Broken = 2 };

enum class HitDirection : int32_t { Horizontal = 0, Vertical = 1, None = 2 };

enum class SoundIndex : int32_t {
    None = 0,
    TELEPORT = 1,
    KI_CHARGE_START = 2,
    KI_CHARGE_LOOP = 3,
    JUMP = 4,
    ATK_1 = 5,
    ATK_2 = 6,
    ATK_3 = 7,
    HIT_1 = 8,
    HIT_2 = 9,
    HIT_3 = 10,
    HIT_4 = 11,
    HIT_5 = 12,
    NORMAL_SKILL = 13,
    FINAL_SKILL_CHARGE = 14,
    FINAL_SKILL_LAUNCH = 15,
    TRANSFORM = 16,
    COUNTER = 17,
    GROUND_SMASH = 18,
};
// One more than the last sound, GROUND_SMASH (18); a sound added at the end must raise it.
inline constexpr int kSoundIndexCount = 19;

/// The default skeletal-animation names, by eAnimationIndex.
struct AnimationIndex {
    // Unscoped inside the struct, so a value converts to int by itself and can be compared with
    // kCount or used as an index.
    enum eAnimationIndex : int32_t {
        WIN = 0,
        INTRO = 1,
        IDLE = 2,
        PREPARE = 3,
        SHOW_UP = 4,
        BLOCK = 5,
        COUNTER = 6,
        COUNTER_PREPARE = 7,
        CHARGE = 8,
        TRANSFORM = 9,
        MOVE_UP = 10,
        MOVE_DOWN = 11,
        MOVE_FORWARD = 12,
        MOVE_BACK = 13,
        JUMP_UP = 14,
        JUMP_DOWN = 15,
        ATK_COMBO_0 = 16,
        ATK_COMBO_1 = 17,
        ATK_COMBO_2 = 18,
        ATK_COMBO_3 = 19,
        SUPER_ATK = 20,
        SUPER_ATK_DASH = 21,
        NORMAL_SKILL_0 = 22,
        NORMAL_SKILL_1 = 23,
        ULTIMATE_SKILL = 24,
        HIT_NORMAL_0 = 25,
        HIT_NORMAL_1 = 26,
        HIT_HARD = 27,
        DEAD = 28,
        FALL = 29,
        TELEPORT = 30,
        TELEPORT_ATK_UP = 31,
        TELEPORT_ATK_DOWN = 32,
        TELEPORT_ATK_FORWARD = 33,
        TELEPORT_ATK_BACK = 34,
    };
    // The last index, 34, plus one. It also sizes the name tables; a table with too few entries
    // still compiles, but its tail is null pointers.
    static constexpr int kCount = 35;

    // "Tranform" is spelled so in the animation assets.
    static constexpr std::array<const char*, kCount> sAnimationName = {
        "Tranform_2_2",     "Tranform_2_2",    "idle_3_1",       "Tranform_2_1",
        "Tranform_2_2",     "Block",           "Push",           "Counter_prepare",
        "buff_power_2_1_2", "Tranform_1_1",    "Move_Up",        "Move_Down",
        "Move_Forward",     "Move_Back",       "Jump_Up_1_1",    "Jump_Down_1_1",
        "Atk_Combo_0",      "Atk_Combo_7",     "Atk_Combo_2",    "Atk_Combo_3",
        "Atk_Strong_1",     "Atk_Strong_Dash", "Normal_Skill_0", "Normal_Skill_1",
        "Skill_Ultimate_1", "Hit_Normal_0",    "Hit_Normal_1",   "Hit_Normal_1",
        "Hit_die",          "Hit_die",         "Teleport",       "Atk_Combo_1",
        "Atk_Combo_4",      "Atk_Combo_1",     "Atk_Combo_5",
    };

    /// The default name of an index; empty for an index outside 0..34.
    static std::string FindAnimationName(int index) {
        // Checked before the cast, since -1 as a size_t would be a huge position.
        if (index < 0 || index >= kCount) return {};
        return sAnimationName[static_cast<size_t>(index)];
    }
};

}  // namespace kestrix
