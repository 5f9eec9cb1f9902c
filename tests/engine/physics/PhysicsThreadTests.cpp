#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "PhysicsTestHelpers.h"
#include "engine/core/World.h"
#include "engine/physics/Physics2D.h"

using namespace kestrix::engine;

namespace {

// One world per thread, each with its own boxes at its own places: every
// query must see only its own world, however the threads interleave.
int RunWorld(float base, int frames) {
    World world;
    std::vector<GameObject*> boxes;
    for (int i = 0; i < 20; ++i) {
        boxes.push_back(kestrix::test::MakeBox("b", {base + static_cast<float>(i) * 10.0f, 0}, {4, 4},
                                               i % 2 == 0 ? Layers::P1Body : Layers::P2Body));
    }
    int mistakes = 0;
    for (int f = 0; f < frames; ++f) {
        // Move everything a little and query at once, then run the frame.
        float dy = static_cast<float>(f % 7);
        for (GameObject* b : boxes) {
            Vector3 p = b->transform()->position();
            b->transform()->SetPosition({p.x, dy});
        }
        HitList2D ray = Physics2D::RaycastAll({base - 10.0f, dy}, {1, 0}, 1000, Layers::kAll);
        if (ray.total != 20 || ray.size() != HitList2D::kCapacity) ++mistakes;
        if (ray.size() > 0 && ray[0].collider->transform()->position().x != base) ++mistakes;
        HitList2D p2 = Physics2D::OverlapBoxAll({base + 95.0f, dy}, {200, 4}, 0, LayerMask(Layers::P2Body));
        if (p2.total != 10) ++mistakes;
        for (const RaycastHit2D& h : p2) {
            if (h.gameObject->layer() != Layers::P2Body) ++mistakes;
        }
        // The other world's boxes are never here.
        if (Physics2D::OverlapBox({base + 5000.0f, dy}, {100, 100}, 0)) ++mistakes;
        world.Step(1.0 / 30.0);
    }
    return mistakes;
}

TEST(PhysicsThreads, TwoWorldsQueryOnTwoThreadsAtOnce) {
    std::atomic<int> mistakes{0};
    std::thread a([&] { mistakes += RunWorld(0.0f, 400); });
    std::thread b([&] { mistakes += RunWorld(5000.0f, 400); });
    a.join();
    b.join();
    EXPECT_EQ(mistakes.load(), 0);
}

}  // namespace
