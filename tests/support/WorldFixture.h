#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Singleton.h"
#include "engine/core/World.h"

namespace kestrix::test {

/// A fresh world per test, stepped by hand at 30 frames a second.
class WorldFixture : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 30.0;

    void SetUp() override { world = std::make_unique<engine::World>(); }
    void TearDown() override {
        world.reset();
        engine::ResetAllSingletons();
    }
    void Step(int frames = 1, double seconds = kFrame) {
        for (int i = 0; i < frames; ++i) world->Step(seconds);
    }

    std::unique_ptr<engine::World> world;
};

}  // namespace kestrix::test
