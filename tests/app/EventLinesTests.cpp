/*
 * Checks that battle events are written to a stream as JSON lines, and that the subscription
 * outlives a scene load. One event is emitted before the load and two after it, then the file must
 * hold exactly those three lines in order.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "battle/BattleContext.h"
#include "battle/BattleEvents.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Singleton.h"
#include "engine/core/World.h"
#include "kestrix/EventLines.h"

namespace kestrix::test {
namespace {

std::string ReadAll(std::FILE* f) {
    // Flush first so buffered output reaches the file, then go back to the start, since writing
    // left the position at the end.
    std::fflush(f);
    std::rewind(f);
    std::string out;
    char buf[256];
    while (size_t n = std::fread(buf, 1, sizeof buf, f)) out.append(buf, n);
    return out;
}

// Subscribed before the scene loads, as `kestrix --battle --print-events` does: the
// listener is the world's, so events after the load are printed too, one JSON line each.
TEST(EventLines, EveryEventIsOneJsonLineAcrossASceneLoad) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    {
        // The world lives in an inner block so that it is destroyed before the singletons are
        // reset and the file is closed; the listener writes to that file.
        engine::World world;
        world.MakeCurrent();
        world.scenes().Register(0, "Fight", [](engine::Scene&) { engine::GameObject::Create("Fighter"); });
        app::PrintEventLines(BattleContext::Current().events, out);
        BattleEvent before{BattleEventKind::BattleStarted, BattleSide::None, 4, 0, 0, false};
        BattleContext::Current().events.Emit(before);
        ASSERT_TRUE(world.scenes().LoadSceneImmediate(0));
        BattleEvent hit{BattleEventKind::Hit, BattleSide::Npc, 90, 35, 2, true};
        BattleEvent ko{BattleEventKind::KnockOut, BattleSide::Player, 91, 0, 0, false};
        BattleContext::Current().events.Emit(hit);
        BattleContext::Current().events.Emit(ko);
        EXPECT_EQ(ReadAll(out),
                  BattleEventJson(before) + "\n" + BattleEventJson(hit) + "\n" + BattleEventJson(ko) + "\n");
    }
    engine::ResetAllSingletons();
    std::fclose(out);
}

}  // namespace
}  // namespace kestrix::test
