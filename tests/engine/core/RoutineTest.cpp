/*
 * Checks in which frame and phase a coroutine routine resumes, and what stops it or makes it fail.
 * MakeHost loads a scene with one Host, the test starts one of the Host's coroutines on it and
 * steps frames, and Mark stamps each point reached into the journal. The expected strings
 * therefore hold exact frame numbers, counted from the 0 that a fresh app starts with.
 */
#include "engine/core/Routine.h"

#include "Probe.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Objects.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/testing/HeadlessApp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using engine::testing::HeadlessApp;
using probe::Journal;
using ::testing::ElementsAre;

namespace {

// Hosts routines and notes, for each resume, the frame and the phase it ran in.
class Host : public engine::Component {
public:
    // In the initializer the outer name is the member and the inner one the parameter. The member
    // is a reference, so the journal must outlive the host.
    explicit Host(Journal& journal)
        : journal(journal)
    {
    }

    // Builds entries such as "resumed@2:Routines", for frame 2 in the Routines phase. Outside a
    // frame there is no current phase and "none" is written, so a routine started before the first
    // frame marks "begin@0:none".
    void Mark(const std::string& label)
    {
        const auto phase = engine::FrameLoop::currentPhase();
        journal.Add(label + "@" + std::to_string(engine::Time::frameCount()) + ":"
            + (phase ? engine::Name(*phase) : "none"));
    }

    engine::Routine FramesThenMark(int32_t frames)
    {
        Mark("begin");
        co_await engine::WaitFrames(frames);
        Mark("resumed");
    }

    engine::Routine SecondsThenMark(double seconds)
    {
        co_await engine::WaitSeconds(seconds);
        Mark("resumed");
    }

    // The second wait begins inside the end-of-frame phase itself, which is the case where it must
    // move on to the next frame.
    engine::Routine EndOfFrameTwice()
    {
        co_await engine::WaitEndOfFrame();
        Mark("first");
        co_await engine::WaitEndOfFrame();
        Mark("second");
    }

    engine::Routine Inner()
    {
        Mark("inner-begin");
        co_await engine::WaitFrames(1);
        Mark("inner-end");
    }

    engine::Routine Outer()
    {
        co_await Inner();
        Mark("outer-after");
    }

    engine::Routine ThrowingInner()
    {
        // The wait comes first so that the throw happens on a later resume from the frame loop,
        // not while StartRoutine is still on the stack.
        co_await engine::WaitFrames(1);
        throw std::runtime_error("inner broke");
    }

    engine::Routine CatchesInner()
    {
        try {
            // The exception surfaces at the await, so an ordinary try block around it works even
            // though frames pass in between.
            co_await ThrowingInner();
        } catch (const std::runtime_error& error) {
            Mark(std::string("caught ") + error.what());
        }
    }

    // Has no end of its own and goes on until it is stopped. It waits before it marks, so starting
    // it leaves no entry and each later frame adds one tick.
    engine::Routine ForeverEachFrame()
    {
        for (;;) {
            co_await engine::WaitFrames(1);
            Mark("tick");
        }
    }

    engine::Routine FailsAfterOneFrame()
    {
        co_await engine::WaitFrames(1);
        throw std::runtime_error("routine broke");
    }

    engine::Routine DestroysItsHost()
    {
        co_await engine::WaitFrames(1);
        Mark("destroying");
        engine::DestroyImmediate(sceneObject());
        // Runs on to the next wait, which is where the routine's frame is torn down.
        Mark("after");
        co_await engine::WaitFrames(1);
        Mark("never");
    }

    engine::Routine UntilFlag(bool* flag)
    {
        // The lambda copies the pointer, not the flag, so each test sees the current value. The
        // flag must live as long as the routine waits.
        co_await engine::WaitFor([flag] { return *flag; });
        Mark("flag");
    }

    Journal& journal;
    std::function<void()> onUpdate;

protected:
    void OnUpdate() override
    {
        if (onUpdate)
            onUpdate();
    }
};

// The scene owns the host, so the reference is good only until the host is destroyed or the app
// goes.
Host& MakeHost(HeadlessApp& app, Journal& journal)
{
    Host* host = nullptr;
    app.LoadScene(
        [&](engine::Scene& scene) { host = &scene.CreateObject("host").AddComponent<Host>(journal); });
    return *host;
}

} // namespace

// The resume frame is the starting frame plus the count: from frame 0 a wait of 1 ends in frame 1,
// and from an update in frame 1 a wait of 3 ends in frame 4. A count of 0 carries straight on in
// the caller's phase.
TEST(RoutineWaitFrames, ResumesInTheRoutinesPhaseOfTheNthNextFrame)
{
    struct Case {
        const char* name;
        int32_t frames;
        bool startInUpdate;
        const char* resumed;
    };
    const Case cases[] = {
        { "zero does not suspend", 0, false, "resumed@0:none" },
        { "zero inside an update", 0, true, "resumed@1:Updates" },
        { "one from between frames", 1, false, "resumed@1:Routines" },
        { "one from an update", 1, true, "resumed@2:Routines" },
        { "three from an update", 3, true, "resumed@4:Routines" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // A new app for each case sets the frame count back to 0, on which the expected strings
        // depend.
        Journal journal;
        HeadlessApp app;
        Host& host = MakeHost(app, journal);
        bool started = false;
        auto start = [&] {
            // The host's update runs every frame; without the flag each of the six frames would
            // start another routine and the entry count would be wrong.
            if (!started) {
                started = true;
                host.StartRoutine(host.FramesThenMark(test.frames));
            }
        };
        if (test.startInUpdate)
            host.onUpdate = start;
        else
            start();
        app.RunFrames(6);
        // One entry from the start of the body and one from after the wait.
        ASSERT_EQ(journal.entries.size(), 2u);
        EXPECT_EQ(journal.entries[1], test.resumed);
    }
}

TEST(RoutineStart, RunsTheBodySynchronouslyUpToTheFirstWait)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    Host& host = MakeHost(app, journal);
    const auto handle = host.StartRoutine(host.FramesThenMark(1));
    EXPECT_TRUE(handle.valid());
    EXPECT_THAT(journal.entries, ElementsAre("begin@0:none"));
}

// Calling the coroutine function only makes the routine; its body does not run until StartRoutine
// accepts it. A refusal therefore leaves no "begin" in the journal, just an invalid handle and an
// error in the log.
TEST(RoutineStart, HostNotActiveInHierarchyRefuses)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    Host& host = MakeHost(app, journal);
    host.sceneObject().setActive(false);
    const auto handle = host.StartRoutine(host.FramesThenMark(1));
    EXPECT_FALSE(handle.valid());
    EXPECT_TRUE(journal.entries.empty());
    EXPECT_TRUE(app.log().Contains(engine::LogKind::Error, "cannot start a routine"));
}

TEST(RoutineWaitSeconds, ResumesAtTheFirstRoutinesPhaseAtOrAfterTheDueGameTime)
{
    struct Case {
        const char* name;
        double seconds;
        float timeScale;
        const char* resumed;
    };
    // Half a second taking 30 frames means 60 frames to a second, so 0.51 s is 30.6 frames and
    // resumes in frame 31. At half speed a frame adds half as much game time, so 0.5 s takes 60.
    // Zero seconds still suspends, unlike zero frames.
    const Case cases[] = {
        { "zero waits for the next frame", 0.0, 1.0f, "resumed@1:Routines" },
        { "half a second is 30 frames", 0.5, 1.0f, "resumed@30:Routines" },
        { "between frames rounds up", 0.51, 1.0f, "resumed@31:Routines" },
        { "half speed doubles it", 0.5, 0.5f, "resumed@60:Routines" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Journal journal;
        HeadlessApp app;
        Host& host = MakeHost(app, journal);
        engine::Time::setTimeScale(test.timeScale);
        host.StartRoutine(host.SecondsThenMark(test.seconds));
        // Enough frames for the slowest case, which resumes in frame 60.
        app.RunFrames(70);
        ASSERT_EQ(journal.entries.size(), 1u);
        EXPECT_EQ(journal.entries[0], test.resumed);
    }
}

TEST(RoutineWaitEndOfFrame, ResumesInThisFramesEndPhaseOrTheNextWhenAwaitedThere)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    Host& host = MakeHost(app, journal);
    bool started = false;
    host.onUpdate = [&] {
        if (!started) {
            started = true;
            host.StartRoutine(host.EndOfFrameTwice());
        }
    };
    app.RunFrames(3);
    // Started in the update of frame 1, the routine still catches that frame's end phase; the wait
    // made there ends in frame 2.
    EXPECT_THAT(journal.entries, ElementsAre("first@1:EndOfFrame", "second@2:EndOfFrame"));
}

TEST(RoutineNested, AwaitedRoutineRunsInlineAndItsFailureComesOutOfTheAwait)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    Host& host = MakeHost(app, journal);
    host.StartRoutine(host.Outer());
    host.StartRoutine(host.CatchesInner());
    app.RunFrames(3);
    // "inner-end" and "outer-after" share a frame and phase: when the inner routine finishes, the
    // outer one carries on at once instead of losing a frame.
    EXPECT_THAT(journal.entries,
        ElementsAre("inner-begin@0:none", "inner-end@1:Routines", "outer-after@1:Routines",
            "caught inner broke@1:Routines"));
}

TEST(RoutineStop, EndsWithHostDestructionOrDeactivationButNotWhenDisabled)
{
    struct Case {
        const char* name;
        std::function<void(Host&)> act;
        // Ticks expected in the three frames after the action: 3 if the routine lives on, 0 if it
        // was stopped.
        size_t ticksAfter;
    };
    const Case cases[] = {
        { "host disabled keeps running", [](Host& host) { host.setEnabled(false); }, 3 },
        { "object deactivated stops", [](Host& host) { host.sceneObject().setActive(false); }, 0 },
        { "host destroyed stops", [](Host& host) { engine::DestroyImmediate(host); }, 0 },
        { "StopAllRoutines stops", [](Host& host) { host.StopAllRoutines(); }, 0 },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Journal journal;
        HeadlessApp app;
        Host& host = MakeHost(app, journal);
        host.StartRoutine(host.ForeverEachFrame());
        app.RunFrames(2);
        ASSERT_EQ(journal.entries.size(), 2u);
        test.act(host);
        app.RunFrames(3);
        EXPECT_EQ(journal.entries.size(), 2u + test.ticksAfter);
    }
}

// Deactivation ends the routine for good. If it were merely suspended, the two frames after
// reactivation would each leave a tick.
TEST(RoutineStop, ReactivatedHostDoesNotResumeAStoppedRoutine)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    Host& host = MakeHost(app, journal);
    host.StartRoutine(host.ForeverEachFrame());
    host.sceneObject().setActive(false);
    host.sceneObject().setActive(true);
    app.RunFrames(2);
    EXPECT_TRUE(journal.entries.empty());
}

TEST(RoutineStop, StopRoutineEndsOnlyThatOne)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    Host& host = MakeHost(app, journal);
    const auto first = host.StartRoutine(host.ForeverEachFrame());
    host.StartRoutine(host.FramesThenMark(2));
    // Stopped before any frame has run, so not one tick appears, while the other routine of the
    // same host still resumes in frame 2.
    host.StopRoutine(first);
    app.RunFrames(3);
    EXPECT_THAT(journal.entries, ElementsAre("begin@0:none", "resumed@2:Routines"));
}

TEST(RoutineFailure, ThrowEndsTheRoutineAndIsLogged)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    Host& host = MakeHost(app, journal);
    host.StartRoutine(host.FailsAfterOneFrame());
    host.StartRoutine(host.ForeverEachFrame());
    app.RunFrames(3);
    // Exactly one log line in three frames: the failed routine is not resumed again.
    EXPECT_EQ(app.log().Count(engine::LogKind::Exception, "routine broke"), 1);
    EXPECT_EQ(journal.entries.size(), 3u); // The other routine was not disturbed.
}

TEST(RoutineWaitFor, TestsThePredicateFromTheNextFrameOn)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    Host& host = MakeHost(app, journal);
    bool flag = true;
    host.StartRoutine(host.UntilFlag(&flag));
    // The flag is already true, yet the routine suspends; the predicate is not tried at the moment
    // of the await.
    EXPECT_TRUE(journal.entries.empty());
    app.StepFrame();
    EXPECT_THAT(journal.entries, ElementsAre("flag@1:Routines"));

    journal.Clear();
    flag = false;
    host.StartRoutine(host.UntilFlag(&flag));
    app.RunFrames(3);
    EXPECT_TRUE(journal.entries.empty());
    flag = true;
    app.StepFrame();
    // One frame ran in the first half and three while the flag was false, so the next one is frame
    // 5.
    EXPECT_THAT(journal.entries, ElementsAre("flag@5:Routines"));
}

TEST(RoutineStop, RoutineThatDestroysItsOwnHostEndsAtItsNextWait)
{
    Journal journal;
    HeadlessApp app;
    Host& host = MakeHost(app, journal);
    host.StartRoutine(host.DestroysItsHost());
    app.RunFrames(3);
    // Both marks fall in frame 1 and "never" is missing: the wait that follows the destruction
    // does not resume.
    EXPECT_THAT(journal.entries, ElementsAre("destroying@1:Routines", "after@1:Routines"));
}

TEST(RoutineStart, HostBeingDestroyedRefusesNewRoutines)
{
    Journal journal;
    HeadlessApp app;
    Host& host = MakeHost(app, journal);
    auto& probe = host.sceneObject().AddComponent<probe::Probe>(journal, "p");
    bool refused = false;
    // Runs while the object is being torn down. The flag becomes true only if this callback runs
    // and the handle comes back invalid, so the check below covers both.
    probe.onDestroy = [&] { refused = !host.StartRoutine(host.ForeverEachFrame()).valid(); };
    engine::DestroyImmediate(host.sceneObject());
    EXPECT_TRUE(refused);
    app.RunFrames(2);
    // Filtered by prefix because the probe's own entries are in the same journal.
    EXPECT_TRUE(journal.With("tick").empty());
}
