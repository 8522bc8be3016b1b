/*
 * Times the UI on one crowded screen: building a UIFrame alone, a whole runtime frame after a tap,
 * and a whole frame with no input. Each benchmark makes its own Runtime, adds the EventSystem and
 * then calls BuildScreen, which also starts the runtime. All of that comes before the loop over
 * state, so the setup is not timed. The idle benchmark is the baseline for the tap one, since the
 * two differ only in the tap.
 */
#include <benchmark/benchmark.h>

#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIFrame.h"
#include "engine/ui/VerticalLayoutGroup.h"

using namespace Engine;

namespace {

// A chart-like screen of about 600 objects: 60 rows in a vertical layout, each with a label
// and eight cells carrying an image and a button.
void BuildScreen(Runtime& rt) {
    rt.sceneManager().AddScene("Bench", [](Scene& s) {
        Object& canvas = s.CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        Object& panel = canvas.AddChild("Panel");
        panel.rect.Fill();
        panel.AddComponent<CanvasGroup>();
        panel.AddComponent<VerticalLayoutGroup>().spacing = 2;
        for (int r = 0; r < 60; ++r) {
            Object& row = panel.AddChild("Row");
            row.rect.sizeDelta = {540, 14};
            row.AddComponent<Image>();
            for (int c = 0; c < 8; ++c) {
                Object& cell = row.AddChild("Cell");
                cell.rect.anchorMin = cell.rect.anchorMax = {0, 0.5f};
                // Cells 50 wide at steps of 60, from 40 to 460 (40 + 60 * 7), leave 10 between
                // neighbours, so they do not overlap.
                cell.rect.anchoredPosition = {40.0f + 60.0f * static_cast<float>(c), 0};
                cell.rect.sizeDelta = {50, 12};
                cell.AddComponent<Image>();
                cell.AddComponent<Button>();
            }
            row.AddChild("Label").AddComponent<Text>().text = "Brush teeth";
        }
    });
    rt.Start();
}

void BM_UIFrameBuild(benchmark::State& state) {
    Runtime rt;
    rt.AddSystem<EventSystem>(rt);
    BuildScreen(rt);
    size_t count = 0;
    for (auto _ : state) {
        UIFrame frame = UIFrame::Build(rt);
        count = frame.elements().size();
        // Keeps the compiler from dropping work on a frame that is otherwise unused. The counter
        // below reports the elements of the last frame built.
        benchmark::DoNotOptimize(frame);
    }
    state.counters["objects"] = static_cast<double>(count);
}
BENCHMARK(BM_UIFrameBuild)->Unit(benchmark::kMicrosecond);

void BM_RuntimeFrameWithTap(benchmark::State& state) {
    Runtime rt;
    auto& events = rt.AddSystem<EventSystem>(rt);
    BuildScreen(rt);
    for (auto _ : state) {
        events.Tap({100, 500});
        rt.Frame();
    }
}
BENCHMARK(BM_RuntimeFrameWithTap)->Unit(benchmark::kMicrosecond);

void BM_RuntimeFrameIdle(benchmark::State& state) {
    Runtime rt;
    rt.AddSystem<EventSystem>(rt);
    BuildScreen(rt);
    for (auto _ : state) rt.Frame();
}
BENCHMARK(BM_RuntimeFrameIdle)->Unit(benchmark::kMicrosecond);

}  // namespace
