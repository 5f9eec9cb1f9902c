/*
 * Times the UI's per-frame work with Google Benchmark: layout, draw-list build, text raster and a
 * stepped scrolling grid. Each case creates its World before any element, since the UI factory
 * calls are handed no world, and then reuses one DrawList that is cleared before each build. Cases
 * that report allocations take a baseline count just before the timed loop, so setup and warm-up
 * builds stay out of the figure, and divide the growth by the frames run.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "CountingAllocator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextTextureCache.h"
#include "engine/ui/UIFactory.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UISkeleton.h"
#include "engine/ui/UISystem.h"

using namespace kestrix::engine;

namespace {

// A menu-like screen of about 100 elements: a backdrop, four panels with a
// title, six buttons with labels and a gauge each, and a list under a mask.
struct Menu {
    GameObject* canvas = nullptr;
    std::vector<RectTransform*> panels;
    // Tallied by hand as elements are made, not read from the world: 1 backdrop + 4 panels * (2 +
    // 6 * 3 + 3) = 93. Adjust the increments when the screen changes, or the reported "elements"
    // counter drifts from what is built.
    int elements = 0;

    Menu() {
        canvas = UI::CreateCanvas("Canvas");
        UIImage* back = UI::CreateImage("Back", canvas->transform(), Color{0.05f, 0.05f, 0.08f, 1});
        back->rectTransform()->SetFullScreen();
        ++elements;
        for (int p = 0; p < 4; ++p) {
            // Centres fall at x = -480, -160, 160 and 480; a 320 step with 300-wide panels leaves
            // a gap of 20, so panels don't overlap.
            UIImage* panel = UI::CreateImage("Panel", canvas->transform(), Color{0.1f, 0.1f, 0.15f, 0.9f},
                                             {-480.0f + 320.0f * static_cast<float>(p), 0}, {300, 600});
            panel->SetRoundedPanel(14);
            panel->gameObject()->AddComponent<CanvasGroup>();
            panels.push_back(panel->rectTransform());
            Text* title = UI::CreateText("Title", panel->transform(), "PANEL " + std::to_string(p), 40, FontFace::Title,
                                         {0, 260}, {280, 50});
            title->SetAlignment(TextAnchor::MiddleCenter);
            elements += 2;
            for (int b = 0; b < 6; ++b) {
                // Rows go down from y = 180 to -170 in steps of 70. Buttons are 56 high, which
                // leaves 14 between them for the 6-high gauge.
                float y = 180.0f - 70.0f * static_cast<float>(b);
                UI::CreateButton("Button", panel->transform(), "Option " + std::to_string(b), {0, y}, {260, 56});
                UIImage* gauge =
                    UI::CreateImage("Gauge", panel->transform(), Color{0.9f, 0.3f, 0.2f, 1}, {0, y - 32}, {240, 6});
                gauge->type = ImageType::Filled;
                // Fills run from 0.1 to 0.6, so each gauge in a panel is partly filled and no two
                // in it are alike.
                gauge->fillAmount = 0.1f * static_cast<float>(b + 1);
                // Three per row: the button, its label and the gauge.
                elements += 3;
            }
            GameObject* view = UI::CreateElement("View", panel->transform(), {0, -250}, {260, 60});
            view->AddComponent<RectMask>();
            // The two 36-high rows sit 40 apart and span 76, more than the 60-high view, so the
            // mask has something to cut off.
            for (int i = 0; i < 2; ++i) {
                UI::CreateImage("Row", view->transform(), Color::White(), {0, 20.0f - 40.0f * static_cast<float>(i)},
                                {250, 36});
            }
            // The view and its two rows.
            elements += 3;
        }
    }
};

// Layout and draw-list build of a still screen (texts already rendered): the per-frame cost.
void BM_UIBuildStill(benchmark::State& state) {
    World world;
    Menu menu;
    auto& store = world.Service<TextureStore>();
    DrawList list(DrawSpace::Screen);
    UISystem& ui = world.Service<UISystem>();
    // Build a few times untimed, so that first-use work such as rendering the labels is done
    // before the baseline is read.
    for (int i = 0; i < 3; ++i) {
        list.Clear();
        ui.BuildDrawList(list, store);
    }
    uint64_t before = kestrix::bench::AllocationCount();
    int64_t frames = 0;
    for (auto _ : state) {
        list.Clear();
        ui.UpdateLayout();
        ui.BuildDrawList(list, store);
        // Keeps the compiler from treating the built list as unused and dropping work.
        benchmark::DoNotOptimize(list.items().data());
        ++frames;
    }
    state.counters["elements"] = menu.elements;
    state.counters["items"] = static_cast<double>(list.items().size());
    // The loop has run by now, so frames is above zero.
    state.counters["allocations_per_frame"] =
        static_cast<double>(kestrix::bench::AllocationCount() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_UIBuildStill)->Unit(benchmark::kMicrosecond);

// The same with every panel moving each frame (a slide-in): all rectangles re-laid out.
void BM_UIBuildMoving(benchmark::State& state) {
    World world;
    Menu menu;
    auto& store = world.Service<TextureStore>();
    DrawList list(DrawSpace::Screen);
    UISystem& ui = world.Service<UISystem>();
    list.Clear();
    // A single build comes before the count, so whatever the first moved frames allocate is
    // averaged into the result.
    ui.BuildDrawList(list, store);
    float t = 0.0f;
    uint64_t before = kestrix::bench::AllocationCount();
    int64_t frames = 0;
    for (auto _ : state) {
        t += 1.0f;
        for (RectTransform* p : menu.panels) {
            Vector2 a = p->anchoredPosition();
            // Only y changes; x is kept so panels stay in their columns. The value runs 1, 2, ...
            // 49, 0, 1, and differs from the previous frame's even at the wrap, so no frame
            // repeats a position.
            p->SetAnchoredPosition({a.x, std::fmod(t, 50.0f)});
        }
        list.Clear();
        ui.UpdateLayout();
        ui.BuildDrawList(list, store);
        benchmark::DoNotOptimize(list.items().data());
        ++frames;
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(kestrix::bench::AllocationCount() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_UIBuildMoving)->Unit(benchmark::kMicrosecond);

// Raster cost of a changing label (a counter that changes every frame).
void BM_UITextChange(benchmark::State& state) {
    World world;
    GameObject* canvas = UI::CreateCanvas("Canvas");
    Text* t = UI::CreateText("Combo", canvas->transform(), "0", 48, FontFace::Title);
    auto& store = world.Service<TextureStore>();
    DrawList list(DrawSpace::Screen);
    UISystem& ui = world.Service<UISystem>();
    int n = 0;
    for (auto _ : state) {
        // The number only climbs, so no string comes back within a run and an earlier raster can't
        // be reused.
        t->SetText(std::to_string(++n) + " HITS");
        list.Clear();
        ui.BuildDrawList(list, store);
        // Swept inside the timed loop, so the result covers the text cache's upkeep along with the
        // raster and build.
        ui.textCache().Sweep(store);
    }
}
BENCHMARK(BM_UITextChange)->Unit(benchmark::kMicrosecond);

// A fighter selection grid: 60 cells in a scrolled, masked view, five columns,
// `previews` of them carrying an animated skeleton preview. One frame: the
// world's step (previews advance, layout groups check for changes, the view
// follows the selection) and the draw-list build.
void BM_UIFighterGrid(benchmark::State& state) {
    // Number of cells with a preview: 0 gives the cost of the bare grid, 60 puts one in each cell.
    const int previews = static_cast<int>(state.range(0));
    World world;
    GameObject* canvas = UI::CreateCanvas("Canvas");
    UIImage* view = UI::CreateImage("View", canvas->transform(), Color{0.05f, 0.05f, 0.08f, 1}, {}, {700, 420});
    view->gameObject()->AddComponent<RectMask>();
    auto* scroll = view->gameObject()->AddComponent<ScrollView>();
    GameObject* content = UI::CreateElement("Content", view->transform(), {}, {700, 10});
    auto* crt = content->GetComponent<RectTransform>();
    // Anchored across the view's top edge with a top pivot, so the content takes the view's width
    // and extends downward as it gets taller. With these anchors the size delta's 0 means no extra
    // width, not zero width.
    crt->SetAnchors({0, 1}, {1, 1});
    crt->SetPivot({0.5f, 1});
    crt->SetSizeDelta({0, 10});
    scroll->content = crt;
    auto* grid = content->AddComponent<GridLayoutGroup>();
    // Five columns take 5 * 124 + 4 * 12 = 668 of the 700 width. The 60 cells make 12 rows, 12 *
    // 170 + 11 * 12 = 2172 high against a 420-high view, so most cells lie outside the mask.
    grid->cellSize = {124, 170};
    grid->spacing = {12, 12};
    grid->constraint = GridConstraint::FixedColumnCount;
    grid->constraintCount = 5;
    grid->fitContent = true;
    for (int i = 0; i < 60; ++i) {
        Button* cell = UI::CreateButton("Cell", content->transform(), "");
        // The earliest cells get the previews; with 15 that is three rows' worth.
        if (i >= previews) continue;
        GameObject* pv = UI::CreateFullScreen("Preview", cell->transform());
        auto* s = pv->AddComponent<UISkeleton>();
        s->AddSkeletonSets();
        // Cycles through the first three listed sets, so neighbouring previews don't all share one
        // skeleton.
        s->SetActiveSet(s->ListedSet(i % 3));
        s->SetAnimation("idle_1_1");
    }
    auto& store = world.Service<TextureStore>();
    DrawList list(DrawSpace::Screen);
    UISystem& ui = world.Service<UISystem>();
    // Shared by warm-up and timed loop so both do identical work. The step comes first, so the
    // list is built from this frame's state.
    auto frame = [&] {
        world.Step(1.0 / 30.0);
        list.Clear();
        ui.BuildDrawList(list, store);
    };
    for (int i = 0; i < 5; ++i) frame();
    // Read after the warm-up, so grid_relayouts holds just the passes made while timing; 0 means
    // the grid had settled.
    const uint32_t passes = grid->layoutPasses();
    uint64_t before = kestrix::bench::AllocationCount();
    int64_t frames = 0;
    for (auto _ : state) {
        frame();
        benchmark::DoNotOptimize(list.items().data());
        ++frames;
    }
    state.counters["items"] = static_cast<double>(list.items().size());
    state.counters["grid_relayouts"] = static_cast<double>(grid->layoutPasses() - passes);
    state.counters["allocations_per_frame"] =
        static_cast<double>(kestrix::bench::AllocationCount() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_UIFighterGrid)->Arg(0)->Arg(15)->Arg(60)->Unit(benchmark::kMicrosecond);

}  // namespace
