// A steady scene's frame allocates nothing: the loop reuses its lists of components, hooks, routines
// and timers from frame to frame.

#include "engine/core/Component.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/testing/HeadlessApp.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>


namespace {

// A component that keeps several kinds of per-frame work going: both update callbacks, three
// routines and, through the test, a repeating timer. Its own code only adds to integers while
// frames run, so an allocation counted then comes from the loop and not from here.
class Busy : public engine::Component {
public:
    int64_t updates { 0 };
    int64_t lates { 0 };
    int64_t steps { 0 };

    engine::Routine EveryFrame()
    {
        // Never ends: the coroutine frame is made once, before counting starts, and is only
        // resumed afterwards.
        for (;;) {
            co_await engine::WaitFrames(1);
            ++steps;
        }
    }
    engine::Routine AtEndOfFrame()
    {
        for (;;) {
            co_await engine::WaitEndOfFrame();
            ++steps;
        }
    }
    engine::Routine EverySecond()
    {
        for (;;) {
            co_await engine::WaitSeconds(1.0f);
            ++steps;
        }
    }

protected:
    void OnUpdate() override { ++updates; }
    void OnLateUpdate() override { ++lates; }
};

TEST(FrameLoopAllocations, ASteadySceneRunsFramesWithoutAllocating)
{
    engine::testing::HeadlessApp app;
    std::vector<Busy*> busy;
    app.LoadScene([&busy](engine::Scene& scene) {
        // A nested scene with an inactive branch, as screens build them.
        for (int branch = 0; branch < 4; ++branch) {
            engine::SceneObject& root = scene.CreateObject("branch");
            engine::SceneObject* parent = &root;
            for (int depth = 0; depth < 5; ++depth) {
                engine::SceneObject& child = scene.CreateObject("node");
                // Each node hangs below the last, so a branch is a chain of five under its root;
                // four branches give 20 components, 15 of them active.
                child.transform().SetParent(&parent->transform());
                busy.push_back(&child.AddComponent<Busy>());
                parent = &child;
            }
            if (branch == 3)
                root.setActive(false);
        }
    });
    app.StepFrame();
    for (Busy* component : busy) {
        if (!component->sceneObject().activeInHierarchy())
            continue;
        component->StartRoutine(component->EveryFrame());
        component->StartRoutine(component->AtEndOfFrame());
        component->StartRoutine(component->EverySecond());
        component->InvokeRepeating("tick", 0.0f, 0.05f, [component] { ++component->steps; });
    }
    int64_t hookRuns = 0;
    engine::FrameLoop::AddPhaseHook(engine::Phase::Layout, [&hookRuns] { ++hookRuns; });
    app.RunFrames(3); // every list reaches its size

    EXPECT_EQ(testsupport::AllocationsDuring([&app] { app.RunFrames(120); }), 0);
    // The frames did their work: the allocations were not saved by skipping it.
    EXPECT_EQ(hookRuns, 123);
    // One frame before the hook was added, 3 to warm up and 120 counted make 124; the hook missed
    // the first, hence its 123.
    EXPECT_EQ(busy[0]->updates, 124);
    EXPECT_EQ(busy[0]->lates, 124);
    // Two routines step about once a frame, which is 240 over the counted frames alone, before the
    // timer and the one-second routine add theirs.
    EXPECT_GT(busy[0]->steps, 240);
    EXPECT_EQ(busy.back()->updates, 0) << "the inactive branch runs nothing";
}

} // namespace
