/*
 * Checks that engine calls which change objects are refused on any thread but the one that built
 * the engine. Each call runs on a short-lived worker that is joined before the log is read, so the
 * two threads do not touch the log at the same time. A frame stepped at the end shows that no
 * refused call left work behind.
 */
#include "engine/core/Thread.h"

#include "Probe.h"
#include "engine/core/Objects.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/testing/HeadlessApp.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <thread>

using engine::testing::HeadlessApp;
using probe::Journal;
using probe::Probe;

namespace {

engine::Routine Idle()
{
    co_await engine::WaitFrames(1);
}

// Joining here keeps everything the callback captured by reference alive while the worker runs. An
// exception that left the callback would end the process through std::terminate, which is why the
// throwing cases catch theirs inside it.
void RunOnWorker(const std::function<void()>& work)
{
    std::thread worker(work);
    worker.join();
}

} // namespace

// Calls that make an object or a component throw std::logic_error besides logging; the others log
// and return.
TEST(MainThreadChecks, MisusedEntryPointsLogAnErrorAndDoNothingOffTheMainThread)
{
    Journal journal;
    HeadlessApp app;
    Probe* probe = nullptr;
    app.LoadScene(
        [&](engine::Scene& scene) { probe = &scene.CreateObject("o").AddComponent<Probe>(journal, "p"); });
    journal.Clear();
    auto& object = probe->sceneObject();
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    const Case cases[] = {
        { "setActive", [&] { object.setActive(false); } },
        { "setEnabled", [&] { probe->setEnabled(false); } },
        { "Destroy", [&] { engine::Destroy(object); } },
        { "DestroyImmediate", [&] { engine::DestroyImmediate(*probe); } },
        { "StartRoutine", [&] { EXPECT_FALSE(probe->StartRoutine(Idle()).valid()); } },
        { "Invoke", [&] { probe->Invoke("x", 0.0f, [&journal] { journal.Add("fired"); }); } },
        { "CreateObject",
            [&] { EXPECT_THROW(engine::Scene::Current().CreateObject("x"), std::logic_error); } },
        { "AddComponent", [&] { EXPECT_THROW(object.AddComponent<Probe>(journal, "q"), std::logic_error); } },
        { "Instantiate", [&] { EXPECT_THROW(engine::Instantiate(object), std::logic_error); } },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Without this, an error logged by an earlier case would satisfy the check of a later one.
        app.log().Clear();
        RunOnWorker(test.act);
        EXPECT_TRUE(app.log().Contains(engine::LogKind::Error, "off the main thread"));
    }
    // A zero-delay timer fires in the next frame, so only after this step does an absent "fired"
    // entry prove anything.
    app.StepFrame();
    EXPECT_TRUE(object.IsAlive());
    EXPECT_TRUE(object.activeSelf());
    EXPECT_TRUE(probe->IsActiveAndEnabled());
    EXPECT_EQ(object.componentCount(), 1);
    EXPECT_EQ(engine::Scene::Current().rootCount(), 1);
    EXPECT_TRUE(journal.With("fired").empty());
    EXPECT_TRUE(journal.With("p:deactivate").empty());
}

TEST(MainThreadChecks, TheEngineConstructingThreadIsTheMainThread)
{
    // Starts as true so that the last check passes only if the worker really ran and wrote false.
    bool workerIsMain = true;
    {
        HeadlessApp app;
        EXPECT_TRUE(engine::IsMainThread());
        RunOnWorker([&workerIsMain] { workerIsMain = engine::IsMainThread(); });
    }
    EXPECT_FALSE(workerIsMain);
}
