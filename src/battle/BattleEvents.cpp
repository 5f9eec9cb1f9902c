/*
 * Delivers fight events to subscribers synchronously and turns single events into one line of
 * JSON. The full Emit bumps the counter of the event's kind and then calls the listeners, so a
 * listener that reads Count already finds the event it is handling included. The short overload
 * stamps the current frame and forwards to the full one. The JSON code shares no state with the
 * stream: it looks names up by enum position and appends the fields that belong to the kind.
 */
#include "battle/BattleEvents.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "engine/core/Time.h"
#include "ui/MenuId.h"

namespace kestrix {

namespace {
// Indexed by the enum's numeric value, so the names must stand in the same order as
// BattleEventKind.
constexpr const char* kNames[] = {"battle_started",
                                  "hit",
                                  "block",
                                  "counter",
                                  "teleport",
                                  "ultimate",
                                  "ultimate_phase",
                                  "clash_start",
                                  "clash_end",
                                  "ko",
                                  "death",
                                  "win",
                                  "opponent_replaced",
                                  "battle_finished",
                                  "control_tutorial_seen",
                                  "fighter_spawned",
                                  "opening",
                                  "camera",
                                  "hp",
                                  "ki",
                                  "transformed",
                                  "push"};
// Catches a kind added without a name, but not two names in the wrong order.
static_assert(std::size(kNames) == static_cast<size_t>(BattleEventKind::Count));
constexpr const char* kSides[] = {"player", "npc", "none"};
}  // namespace

const char* BattleEventName(BattleEventKind kind) {
    auto i = static_cast<size_t>(kind);
    return i < std::size(kNames) ? kNames[i] : "?";
}

const char* BattleSideName(BattleSide side) {
    auto i = static_cast<size_t>(side);
    return i < std::size(kSides) ? kSides[i] : "?";
}

std::string BattleEventJson(const BattleEvent& e) {
    char line[192];
    int n = std::snprintf(line, sizeof line, R"({"frame":%d,"event":"%s","side":"%s")", e.frame,
                          BattleEventName(e.kind), BattleSideName(e.side));
    // snprintf returns the length it wanted to write, so n can pass the buffer size. The check
    // then stops later appends, because the size minus n would wrap round to a huge unsigned
    // number.
    auto add = [&](const char* fmt, auto... args) {
        if (n > 0 && n < static_cast<int>(sizeof line)) {
            n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), fmt, args...);
        }
    };
    switch (e.kind) {
        case BattleEventKind::Hit:
            add(R"(,"damage":%d,"hit_type":%d,"blocked":%s)", e.value, e.detail, e.blocked ? "true" : "false");
            break;
        case BattleEventKind::UltimateUsed: add(R"(,"kind":%d)", e.detail); break;
        case BattleEventKind::UltimatePhase: add(R"(,"phase":%d)", e.detail); break;
        case BattleEventKind::Win: add(R"(,"hp":%d)", e.value); break;
        case BattleEventKind::OpponentReplaced: add(R"(,"fighter":%d)", e.value); break;
        case BattleEventKind::BattleFinished:
            add(R"(,"perfect":%s,"menu":"%s")", e.value != 0 ? "true" : "false",
                MenuIdName(static_cast<MenuId>(e.detail)));
            break;
        case BattleEventKind::KnockOut: add(R"(,"final":%s)", e.detail != 0 ? "true" : "false"); break;
        case BattleEventKind::FighterSpawned: add(R"(,"fighter":%d)", e.value); break;
        case BattleEventKind::Transformed: add(R"(,"form":%d)", e.value); break;
        case BattleEventKind::Opening: add(R"(,"step":%d)", e.detail); break;
        case BattleEventKind::CameraCue: add(R"(,"cue":%d)", e.detail); break;
        case BattleEventKind::HpChanged: add(R"(,"hp":%d,"max":%d)", e.value, e.detail); break;
        case BattleEventKind::KiChanged: add(R"(,"ki":%.2f,"max":%d)", static_cast<double>(e.amount), e.detail); break;
        // The other kinds carry nothing extra, so a block prints as
        // {"frame":120,"event":"block","side":"npc"}.
        default: break;
    }
    add("}");
    return line;
}

int BattleEvents::Subscribe(Listener listener) {
    // Tokens count up from 1 and are not handed out twice by one stream, so an old token cannot
    // remove a later listener.
    int token = nextToken_++;
    listeners_.push_back({token, std::move(listener)});
    return token;
}

void BattleEvents::Unsubscribe(int token) {
    std::erase_if(listeners_, [token](const Entry& e) { return e.token == token; });
}

void BattleEvents::Emit(const BattleEvent& event) {
    auto k = static_cast<size_t>(event.kind);
    // Guards the array: an event whose kind is Count or above still reaches the listeners but is
    // not counted.
    if (k < std::size(counts_)) ++counts_[k];
    // By index: a listener may subscribe another while it runs (the new one hears the next event).
    for (size_t i = 0, n = listeners_.size(); i < n && i < listeners_.size(); ++i) listeners_[i].listener(event);
}

void BattleEvents::Emit(BattleEventKind kind, BattleSide side, int32_t value, int32_t detail, bool blocked,
                        float amount) {
    // The aggregate stops at amount, so fighter stays null and hitIndex 0. An event that needs
    // them has to go through the full Emit.
    Emit(BattleEvent{kind, side, engine::Time::frameCount(), value, detail, blocked, amount});
}

// Subscriptions and the next token stay, so listeners carry over from one battle to the next.
void BattleEvents::ResetCounts() { std::fill(std::begin(counts_), std::end(counts_), 0); }

}  // namespace kestrix
