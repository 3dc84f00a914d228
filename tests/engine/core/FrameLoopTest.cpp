/*
 * Pins down what one frame does and in which order: phase hooks, component callbacks, routines,
 * timers, clocks, pause notices and the inbox. Most tests build a headless app, set up components
 * or hooks that write to a journal or list, step frames by hand and compare what was written. The
 * last test instead lets the engine's own Run loop drive the frames, with hooks that pause, resume
 * and quit it.
 */
#include "engine/core/FrameLoop.h"

#include "Probe.h"
#include "engine/core/Inbox.h"
#include "engine/core/Objects.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/testing/HeadlessApp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using engine::FrameLoop;
using engine::Phase;
using engine::testing::HeadlessApp;
using probe::Journal;
using probe::Probe;
using ::testing::ElementsAre;

namespace {

// Writes one journal entry from each kind of callback or routine it has, so that a single stepped
// frame shows where each falls between the phase hooks. It holds the journal by reference, so the
// journal must outlive the component.
class PhaseRecorder : public engine::Component {
public:
    explicit PhaseRecorder(Journal& journal)
        : _journal(journal)
    {
    }
    engine::Routine EveryFrame()
    {
        for (;;) {
            co_await engine::WaitFrames(1);
            _journal.Add("routine");
        }
    }
    engine::Routine EveryEndOfFrame()
    {
        for (;;) {
            co_await engine::WaitEndOfFrame();
            _journal.Add("endOfFrame");
        }
    }

protected:
    void OnStart() override { _journal.Add("start"); }
    void OnUpdate() override { _journal.Add("update"); }
    void OnLateUpdate() override { _journal.Add("late"); }

private:
    Journal& _journal;
};

} // namespace

TEST(FrameLoopPhases, RunInTheirFixedOrderWithHooksAtTheStartOfEachPhase)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    PhaseRecorder* recorder = nullptr;
    app.LoadScene([&](engine::Scene& scene) {
        recorder = &scene.CreateObject("r").AddComponent<PhaseRecorder>(journal);
    });
    recorder->StartRoutine(recorder->EveryFrame());
    recorder->StartRoutine(recorder->EveryEndOfFrame());
    recorder->Invoke("timer", 0.0f, [&journal] { journal.Add("timer"); });
    // Walks the phases by number, 0 to 9, so a phase added or renumbered changes what this loop
    // covers as well as the list expected below.
    for (int32_t phase = 0; phase <= 9; ++phase) {
        const auto which = static_cast<Phase>(phase);
        FrameLoop::AddPhaseHook(
            which, [&journal, which] { journal.Add(std::string("hook:") + engine::Name(which)); });
    }
    // One frame is enough for everything: OnStart runs just ahead of the first OnUpdate, a routine
    // waiting one frame resumes in this same frame, and a timer with zero delay fires after the
    // routines.
    app.StepFrame();
    EXPECT_THAT(journal.entries,
        ElementsAre("hook:Begin", "hook:Updates", "start", "update", "hook:UiDispatch", "hook:Routines",
            "routine", "timer", "hook:Tweens", "hook:Late", "late", "hook:Layout", "hook:Render",
            "hook:EndOfFrame", "endOfFrame", "hook:Finish"));
}

TEST(FrameLoopPhases, HooksRunByOrderThenRegistrationAndCanBeRemoved)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    FrameLoop::AddPhaseHook(Phase::Begin, [&journal] { journal.Add("b0"); });
    const auto removed = FrameLoop::AddPhaseHook(Phase::Begin, [&journal] { journal.Add("gone"); });
    FrameLoop::AddPhaseHook(
        Phase::Begin, [&journal] { journal.Add("a-5"); }, -5);
    FrameLoop::AddPhaseHook(Phase::Begin, [&journal] { journal.Add("b1"); });
    // The throw ends only this hook: the other three still write their entries, and the message
    // goes to the log. Its order of -1 places it after a-5.
    FrameLoop::AddPhaseHook(
        Phase::Begin, [] { throw std::runtime_error("hook broke"); }, -1);
    FrameLoop::RemovePhaseHook(removed);
    app.StepFrame();
    EXPECT_THAT(journal.entries, ElementsAre("a-5", "b0", "b1"));
    EXPECT_TRUE(app.log().Contains(engine::LogKind::Exception, "hook broke"));
}

TEST(FrameLoopFailures, ThrowingUpdateIsLoggedAndTheOthersStillRun)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    app.LoadScene([&](engine::Scene& scene) {
        scene.CreateObject("a").AddComponent<Probe>(journal, "a");
        auto& broken = scene.CreateObject("b").AddComponent<Probe>(journal, "b");
        broken.onUpdate = [] { throw std::runtime_error("update broke"); };
        auto& dead = scene.CreateObject("c").AddComponent<Probe>(journal, "c");
        // Dereferencing an empty Ref throws, so this update fails inside the engine's own handle
        // rather than by an explicit throw. The log gives it the same text as a handle whose
        // target was destroyed.
        dead.onUpdate = [&dead] {
            (void)engine::Ref<Probe>()->tag();
            (void)dead;
        };
        scene.CreateObject("d").AddComponent<Probe>(journal, "d");
    });
    journal.Clear();
    app.RunFrames(2);
    EXPECT_THAT(journal.With("d:update"), ElementsAre("d:update", "d:update"));
    // A failed update does not disable its component: b still gets its late update in both frames.
    EXPECT_THAT(journal.With("b:late"), ElementsAre("b:late", "b:late"));
    EXPECT_EQ(app.log().Count(engine::LogKind::Exception, "Probe.OnUpdate failed [update broke]"), 2);
    EXPECT_EQ(app.log().Count(engine::LogKind::Exception, "dereferenced a destroyed"), 2);
}

TEST(FrameLoopTime, DeltasAndTimesAdvanceAtPhaseZero)
{
    HeadlessApp app;
    std::vector<std::string> seen;
    FrameLoop::AddPhaseHook(Phase::Updates, [&seen] {
        seen.push_back(std::to_string(engine::Time::frameCount()) + " "
            + std::to_string(engine::Time::gameTime()) + " " + std::to_string(engine::Time::unscaledTime()));
    });
    // With frames of 0.25 s and a scale of 0.5, game time gains 0.125 a frame and unscaled time
    // 0.25. The hook sees 0.125 and 0.25 in frame 1, so the clocks have already moved when the
    // Updates phase begins.
    engine::Time::setTimeScale(0.5f);
    app.setFrameTime(0.25f);
    app.RunFrames(2);
    EXPECT_THAT(seen, ElementsAre("1 0.125000 0.250000", "2 0.250000 0.500000"));
    EXPECT_FLOAT_EQ(engine::Time::gameDelta(), 0.125f);
    EXPECT_FLOAT_EQ(engine::Time::unscaledDelta(), 0.25f);

    // A long frame is clamped to the maximum delta.
    app.setFrameTime(2.0f);
    app.StepFrame();
    EXPECT_FLOAT_EQ(engine::Time::unscaledDelta(), FrameLoop::MaximumDelta);

    // A negative scale is stored as zero, so game time can stop but not run backwards.
    engine::Time::setTimeScale(-1.0f);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
}

TEST(FrameLoopPause, NoFrameRunsWhilePausedRealTimeMovesAndResumeFrameUsesNominalDelta)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    std::vector<bool> notices;
    FrameLoop::AddPauseHook([&notices](bool paused) { notices.push_back(paused); });
    app.setFrameTime(0.1f);
    app.StepFrame();
    const double gameBefore = engine::Time::gameTime();
    const double realBefore = engine::Time::realTime();
    app.Pause();
    EXPECT_TRUE(FrameLoop::isPaused());
    app.RunFrames(5);
    EXPECT_EQ(engine::Time::frameCount(), 1);
    EXPECT_DOUBLE_EQ(engine::Time::gameTime(), gameBefore);
    // Five paused steps of 0.1 s add 0.5 s to real time, though the frame count and game time
    // stand still.
    EXPECT_NEAR(engine::Time::realTime() - realBefore, 0.5, 1e-6);
    app.Resume();
    // Resume itself tells the pause hooks nothing yet; the false notice comes with the next frame
    // that runs.
    EXPECT_THAT(notices, ElementsAre(true));
    app.StepFrame();
    EXPECT_THAT(notices, ElementsAre(true, false));
    // The first frame after a pause takes the nominal delta instead of the 0.1 s set above, so
    // time spent paused never shows up as a jump.
    EXPECT_FLOAT_EQ(engine::Time::unscaledDelta(), FrameLoop::NominalDelta);
    EXPECT_EQ(engine::Time::frameCount(), 2);
}

TEST(FrameLoopPause, ResumeNoticeComesAfterTheBeginHooksAndBeforeTheInbox)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    Probe* probe = nullptr;
    app.LoadScene(
        [&](engine::Scene& scene) { probe = &scene.CreateObject("o").AddComponent<Probe>(journal, "p"); });
    FrameLoop::AddPhaseHook(Phase::Begin, [&journal] { journal.Add("hook"); });
    app.StepFrame();
    app.Pause();
    // Posted while paused, so the item has to wait in the inbox: the paused step below delivers
    // nothing, and the first frame after Resume runs it.
    engine::Inbox::Post(engine::Ref<engine::Object>(probe), [&journal] { journal.Add("inbox"); });
    journal.Clear();
    app.StepFrame();
    EXPECT_TRUE(journal.entries.empty());
    app.Resume();
    app.StepFrame();
    EXPECT_THAT(journal.entries, ElementsAre("hook", "p:resume", "inbox", "p:update", "p:late"));
}

TEST(EngineRun, RunsFramesUntilQuitAndIdlesWhilePaused)
{
    HeadlessApp app;
    app.engine().setTargetFrameRate(1000);
    int32_t idlePasses = 0;
    // Idle hooks run on passes of Run that are paused. The third pass resumes the loop; without
    // that the frame count would stay at 2 and Run would not return.
    app.engine().AddIdleHook([&] {
        // The window comes back after a few idle passes.
        if (++idlePasses == 3)
            FrameLoop::Resume();
    });
    // Pausing in the last phase of frame 2 lets that frame finish before the idle passes begin.
    // Frames 3 and 4 follow the resume, and Quit in frame 4 ends Run before a fifth, which gives
    // the counts checked below.
    FrameLoop::AddPhaseHook(Phase::Finish, [&app] {
        if (engine::Time::frameCount() == 2)
            FrameLoop::Pause();
        if (engine::Time::frameCount() == 4)
            app.engine().Quit();
    });
    app.engine().Run();
    EXPECT_EQ(engine::Time::frameCount(), 4);
    EXPECT_EQ(idlePasses, 3);
    EXPECT_TRUE(app.engine().quitRequested());
}
