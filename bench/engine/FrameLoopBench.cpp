// The cost of one frame of the core loop as the scene grows: every component updated, a share of them
// with a routine waiting a frame and a repeating timer, as a busy screen has.

#include "engine/core/Component.h"
#include "engine/core/Objects.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/testing/HeadlessApp.h"

#include <benchmark/benchmark.h>

namespace {

class Ticker : public engine::Component {
public:
    int64_t updates { 0 };
    engine::Routine Loop()
    {
        for (;;)
            co_await engine::WaitFrames(1);
    }

protected:
    void OnUpdate() override { ++updates; }
};

void BuildScene(engine::Scene& scene, int64_t components)
{
    for (int64_t index = 0; index < components; ++index) {
        auto& object = scene.CreateObject("ticker");
        auto& ticker = object.AddComponent<Ticker>();
        (void)ticker;
    }
}

void BM_RunFrame(benchmark::State& state)
{
    engine::testing::HeadlessApp app;
    const int64_t components = state.range(0);
    app.LoadScene([components](engine::Scene& scene) { BuildScene(scene, components); });
    // One in ten hosts a routine and a timer.
    auto tickers = engine::FindAll<Ticker>();
    for (size_t index = 0; index < tickers.size(); index += 10) {
        tickers[index]->StartRoutine(tickers[index]->Loop());
        tickers[index]->InvokeRepeating("tick", 0.0f, 0.05f, [] {});
    }
    for (auto _ : state)
        app.StepFrame();
    state.SetItemsProcessed(state.iterations() * components);
}

void BM_CreateAndDestroyObject(benchmark::State& state)
{
    engine::testing::HeadlessApp app;
    app.LoadScene([](engine::Scene&) {});
    for (auto _ : state) {
        auto& object = engine::Scene::Current().CreateObject("temp");
        object.AddComponent<Ticker>();
        engine::DestroyImmediate(object);
    }
    app.StepFrame();
}

} // namespace

BENCHMARK(BM_RunFrame)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_CreateAndDestroyObject);
