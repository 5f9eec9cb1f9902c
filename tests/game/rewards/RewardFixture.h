#pragma once

#include <memory>
#include <string>

#include "ScreenFixture.h"
#include "engine/platform/Clock.h"
#include "ui/screens/CasinoMenu.h"

namespace kestrix::test {

/// The menus booted on a clock that stands still until a test moves it (UTC, no offset unless asked).
class RewardFixture : public ScreenFixture {
protected:
    void SetUp() override {
        clock = std::make_shared<engine::FixedClock>(Utc("2026-03-10T12:00:00Z"), offset);
        scoped = std::make_unique<engine::ScopedClock>(clock);
        RegisterRewardScreens();
        ScreenFixture::SetUp();
    }
    void TearDown() override {
        ScreenFixture::TearDown();
        scoped.reset();
    }
    static int64_t Utc(const std::string& iso) {
        int64_t micros = 0;
        std::optional<int32_t> off;
        std::string error;
        EXPECT_TRUE(engine::ParseClockTime(iso, micros, off, error)) << error;
        return micros;
    }
    void SetNow(const std::string& iso) { clock->Set(Utc(iso)); }

    std::optional<int32_t> offset = 0;
    std::shared_ptr<engine::FixedClock> clock;
    std::unique_ptr<engine::ScopedClock> scoped;
};

}  // namespace kestrix::test
