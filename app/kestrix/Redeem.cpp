/*
 * Redeems one gift code without a window: it starts a headless host, loads the save, sends the
 * code, steps frames until the callback has run, then prints the message and what the progress
 * gained. The callback writes to locals of RunRedeem, which the loop polls.
 */
#include "Redeem.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/runtime/Host.h"
#include "modes/GameManager.h"
#include "modes/GiftCodeManager.h"
#include "save/ProgressDiff.h"
#include "save/SaveProfile.h"

namespace kestrix::app {

int RunRedeem(const Options& options) {
    if (!options.redeemCode) return -1;
    engine::HostOptions ho = options.host;
    ho.headless = true;
    // Overrides any --frames value, so a frame limit from the command line does not apply to the
    // wait.
    ho.frames = -1;
    engine::Host host(ho);
    if (!host.Init()) return 1;
    BootSaveData(!options.noSave);
    // Must be taken after the save is loaded and before the code is sent, or the difference
    // printed below would be wrong.
    const auto before = LiveProgressSnapshot();
    bool done = false;
    GiftCodeManager::Outcome outcome;
    (void)GiftCodeManager::I()->SendGiftCode(*options.redeemCode, [&](const GiftCodeManager::Outcome& o) {
        outcome = o;
        done = true;
    });
    // The frames carry the reply to the main thread; the lookup's own time-out ends the wait,
    // the limit here only guards against a fault.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done && std::chrono::steady_clock::now() < limit) {
        host.StepOnce();
        if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!done) {
        outcome.code = GiftCodeManager::eReturnCode::InternalError;
        outcome.message = GiftCodeManager::ErrorMessage(outcome.code);
        outcome.detail = "no answer";
    }
    std::printf("%s\n", outcome.message.c_str());
    std::printf("%s\n", FormatProgressLine(ProgressDiff(before, LiveProgressSnapshot())).c_str());
    std::fflush(stdout);
    (void)SaveProfile::Current().FlushPrefs();
    return outcome.ok() ? 0 : 1;
}

}  // namespace kestrix::app
