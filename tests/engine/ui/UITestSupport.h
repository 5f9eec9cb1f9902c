#pragma once

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/input/InputTypes.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UIFactory.h"
#include "engine/ui/UISystem.h"
#include "support/WorldFixture.h"

namespace kestrix::test {

/// A world with one canvas; pointer helpers take canvas units (y up) and feed
/// the event system in draw-list pixels (y down), as the runtime does.
class UIFixture : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        canvas = engine::UI::CreateCanvas("Canvas");
        events = engine::EventSystem::Current();
        events->SetTextInputHook(nullptr);  // no platform text input in tests
    }

    static engine::Vector2 Screen(engine::Vector2 canvasPoint) {
        return {canvasPoint.x, static_cast<float>(engine::kCanvasHeight) - canvasPoint.y};
    }
    void Pointer(engine::PointerPhase phase, engine::Vector2 at, int64_t id = engine::EventSystem::kMousePointerId) {
        events->OnPointer(id, phase, Screen(at));
    }
    void Down(engine::Vector2 at, int64_t id = engine::EventSystem::kMousePointerId) {
        Pointer(engine::PointerPhase::Down, at, id);
    }
    void Move(engine::Vector2 at, int64_t id = engine::EventSystem::kMousePointerId) {
        Pointer(engine::PointerPhase::Move, at, id);
    }
    void Up(engine::Vector2 at, int64_t id = engine::EventSystem::kMousePointerId) {
        Pointer(engine::PointerPhase::Up, at, id);
    }
    /// Down and up at the same place, handled in one frame.
    void Tap(engine::Vector2 at, int64_t id = engine::EventSystem::kMousePointerId) {
        Down(at, id);
        Up(at, id);
        Step();
    }
    engine::GameObject* HitAt(engine::Vector2 at) const { return events->Raycast(Screen(at)); }

    engine::GameObject* canvas = nullptr;
    engine::EventSystem* events = nullptr;
};

}  // namespace kestrix::test
