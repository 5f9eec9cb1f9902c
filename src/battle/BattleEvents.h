#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kestrix {

/// What happened in a fight. The HUD, the camera, the tutorial, the modes, audio
/// and analytics listen; the fight never calls them.
enum class BattleEventKind : uint8_t {
    BattleStarted,        ///< the opening ended and both fighters fight
    Hit,                  ///< `side` took a hit: value = damage, detail = HitType, blocked
    Block,                ///< `side` blocked a hit
    Counter,              ///< `side` countered
    Teleport,             ///< `side` teleported
    UltimateUsed,         ///< `side` started an ultimate: detail = its kind
    UltimatePhase,        ///< `side`'s ultimate moved on: detail = UltimatePhase
    ClashStart,           ///< `side`'s beam met the other one: the push contest begins (the push button shows)
    ClashEnd,             ///< `side`'s push contest is over
    KnockOut,             ///< `side` was knocked out (the first time its HP reached 0)
    Death,                ///< the knocked-out `side` lies on the ground
    Win,                  ///< `side` entered its win pose: value = its HP
    OpponentReplaced,     ///< a new opponent came in: value = its fighter id
    BattleFinished,       ///< the end sequence handed over: side = the winner, value = 1 perfect
    ControlTutorialSeen,  ///< the fight opened, so the control tutorial counts as shown
    FighterSpawned,       ///< `side`'s fighter was built: value = its fighter id
    Opening,              ///< a step of the opening: detail = OpeningStep
    CameraCue,            ///< what the camera should show of `side`: detail = CameraCue (not printed)
    HpChanged,            ///< `side`'s HP gauge: value = HP, detail = max HP (not printed)
    KiChanged,            ///< `side`'s ki gauge: amount = ki, detail = max ki (not printed)
    Transformed,          ///< `side`'s fighter reached a new form: value = its power level (0 = base form)
    Push,                 ///< a tap of the player pushed its beam in a clash
    Count
};

/// Where an ultimate is.
enum class UltimatePhase : uint8_t { Charge = 0, Release = 1, Hit = 2, End = 3 };

/// The opening's steps, in order (Tutorial only in the tutorial match).
enum class OpeningStep : uint8_t { Begin = 0, Music = 1, Ready = 2, Fight = 3, MenuButton = 4, Tutorial = 5 };

/// The camera work a moment of the fight asks for.
enum class CameraCue : uint8_t {
    Shake = 0,         ///< a short shake (a hit, a dash, a charge, a volley shot)
    FlashShake = 1,    ///< the strong shake with the screen flash (an ultimate's release)
    CloseUpStart = 2,  ///< the ultimate's close-up on `fighter`
    CloseUpEnd = 3,
    KnockOut = 4,  ///< the knock-out slow motion on `fighter`
};

enum class BattleSide : uint8_t { Player = 0, Npc = 1, None = 2 };

class BaseCharacter;

struct BattleEvent {
    BattleEventKind kind = BattleEventKind::BattleStarted;
    BattleSide side = BattleSide::None;
    int32_t frame = 0;   ///< Time::frameCount() when it happened
    int32_t value = 0;   ///< damage, HP or id, by kind
    int32_t detail = 0;  ///< hit type, ultimate kind or phase, by kind
    bool blocked = false;
    float amount = 0.0f;  ///< ki, by kind
    /// The fighter it happened to, valid only while the listeners run (never kept).
    BaseCharacter* fighter = nullptr;
    int32_t hitIndex = 0;  ///< Hit: the HitDataIndexName of the record taken
};

/// Gauge updates and camera cues come every frame something moves; printed streams leave them out.
[[nodiscard]] constexpr bool IsGaugeEvent(BattleEventKind kind) {
    return kind == BattleEventKind::HpChanged || kind == BattleEventKind::KiChanged ||
           kind == BattleEventKind::CameraCue;
}

/// The printed names ("battle_started", "hit", "ko", ...).
[[nodiscard]] const char* BattleEventName(BattleEventKind kind);
[[nodiscard]] const char* BattleSideName(BattleSide side);
/// One JSON object on one line: {"frame":N,"event":"ko","side":"npc",...}.
[[nodiscard]] std::string BattleEventJson(const BattleEvent& event);

/// One battle's stream of events. Listeners are called at once, in the order they
/// subscribed, on the thread of the fight; Emit allocates nothing.
class BattleEvents {
public:
    using Listener = std::function<void(const BattleEvent&)>;

    /// Returns a token for Unsubscribe.
    int Subscribe(Listener listener);
    void Unsubscribe(int token);
    void Emit(const BattleEvent& event);
    /// Emits with the current frame filled in.
    void Emit(BattleEventKind kind, BattleSide side, int32_t value = 0, int32_t detail = 0, bool blocked = false,
              float amount = 0.0f);

    /// Events emitted so far by kind (tests, the run's summary).
    [[nodiscard]] int Count(BattleEventKind kind) const { return counts_[static_cast<size_t>(kind)]; }
    void ResetCounts();

private:
    struct Entry {
        int token;
        Listener listener;
    };
    std::vector<Entry> listeners_;
    int nextToken_ = 1;
    int counts_[static_cast<size_t>(BattleEventKind::Count)] = {};
};

}  // namespace kestrix
