/*
 * Drives tweens through a headless app and checks on which frame each start, set and complete
 * happens. A Probe holds the value being moved and writes frame-stamped lines to a journal, which
 * the tests compare as a whole or expect to stay empty. The timing rests on one rule: a tween made
 * between frames has elapsed time 0 at its first step, so at frame n it has run for (n - 1) / 60
 * s. The other tests cover stopping, destroyed targets, time scale and the ready-made UI tweens.
 */
#include "engine/tween/Tweens.h"

#include "engine/core/Component.h"
#include "engine/core/Objects.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/testing/HeadlessApp.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Ui.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A property to move and a record of what happened to it, frame by frame.
class Probe : public Cloneable<Probe> {
public:
    float value { 0.0f };
    // Not owned. While it is null, Note records nothing.
    std::vector<std::string>* journal { nullptr };

    // Puts the frame number before the text, as in "4 start", so one string comparison checks both
    // the order and the frame.
    void Note(const std::string& what)
    {
        if (journal)
            journal->push_back(std::to_string(Time::frameCount()) + " " + what);
    }
};

std::string Fixed(float value)
{
    char text[32];
    // Three fixed decimals keep tiny float differences out of the string comparison.
    std::snprintf(text, sizeof(text), "%.3f", value);
    return text;
}

struct TweenScene : ::testing::Test {
    testing::HeadlessApp app;
    std::vector<std::string> journal;
    Ref<Probe> probe;

    void SetUp() override
    {
        app.LoadScene([this](Scene& scene) {
            Probe& added = scene.CreateObject("probe").AddComponent<Probe>();
            added.journal = &journal;
            // Held as a Ref and not a plain reference, since some tests destroy the object while
            // tweens still point at it.
            probe = Ref<Probe>(added);
        });
    }

    // Returns the builder, so a test can still add a delay, a tag or a binding. A later call to
    // Easing or WhenStarted replaces the one made here.
    TweenBuilder MoveTo(float end, float duration)
    {
        // A local copy, so the lambdas hold their own Ref to the probe and not the fixture's
        // member.
        Ref<Probe> target = probe;
        return Tweens::To<float>(
            Ref<Object>(target), [target] { return target->value; },
            [this, target](float value) {
                target->value = value;
                target->Note("set " + Fixed(value));
            },
            end, duration)
            .Easing(Ease::Linear)
            .WhenStarted([target] { target->Note("start"); })
            .WhenCompleted([target] { target->Note("complete"); });
    }
};

TEST_F(TweenScene, DelayedTweenAt60FpsStartsReadsAndEndsOnTheRightFrames)
{
    // Delay 0.04 s is passed at the 4th step (elapsed 3/60); the end, 0.14 s, at the 10th.
    TweenHandle handle = MoveTo(10.0f, 0.1f).After(0.04f);
    EXPECT_THAT(journal, IsEmpty()) << "nothing runs inside the creating call";
    EXPECT_TRUE(Tweens::IsRunning(handle));
    probe->value = 5.0f; // set before the start: the start value is read when the tween starts

    app.RunFrames(10);
    std::vector<std::string> expected = { "4 start" };
    for (int frame = 4; frame <= 9; ++frame) {
        // Rebuilds the progress from the frame: at frame 4, 3/60 = 0.05 s less the 0.04 s delay is
        // 0.01 s, or t = 0.1, so the value is 5.5. Counting from 5 and not 0 proves that the start
        // value was read late.
        float t = (static_cast<float>(frame - 1) / 60.0f - 0.04f) / 0.1f;
        expected.push_back(std::to_string(frame) + " set " + Fixed(5.0f + 5.0f * t));
    }
    expected.push_back("10 set 10.000");
    expected.push_back("10 complete");
    EXPECT_EQ(journal, expected);
    EXPECT_FALSE(Tweens::IsRunning(handle));
    // Two more frames show that a finished tween neither sets nor completes again.
    app.RunFrames(2);
    EXPECT_EQ(journal.size(), expected.size());
}

// Made from an update (phase 1) it steps the same frame; from a late update (phase 5), next frame.
class TweenMaker : public Cloneable<TweenMaker> {
public:
    // Runs once: the update swaps it for null before calling it, so later frames find nothing to
    // run.
    std::function<void()> onUpdate;
    std::function<void()> onLateUpdate;

protected:
    void OnUpdate() override
    {
        if (auto run = std::exchange(onUpdate, nullptr))
            run();
    }
    void OnLateUpdate() override
    {
        if (auto run = std::exchange(onLateUpdate, nullptr))
            run();
    }
};

TEST(TweenTiming, ZeroDurationCompletesAtItsFirstStepAfterTheDelay)
{
    struct Case {
        const char* name;
        float delay;
        bool fromUpdate;
        bool fromLateUpdate;
        std::vector<std::string> expected;
    };
    // The late update of frame 1 comes after that frame's tween step, so the tween first steps in
    // frame 2. With the 0.03 s delay, frame 2 has only 1/60 s elapsed and frame 3 has 2/60 s,
    // which is enough. Start, the single set to the end value and complete share one frame.
    const Case cases[] = {
        { "made between frames", 0.0f, false, false, { "1 start", "1 set 3.000", "1 complete" } },
        { "made in an update", 0.0f, true, false, { "1 start", "1 set 3.000", "1 complete" } },
        { "made in a late update", 0.0f, false, true, { "2 start", "2 set 3.000", "2 complete" } },
        { "with a delay", 0.03f, false, false, { "3 start", "3 set 3.000", "3 complete" } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        testing::HeadlessApp local;
        std::vector<std::string> notes;
        Ref<Probe> target;
        local.LoadScene([&](Scene& scene) {
            SceneObject& object = scene.CreateObject("probe");
            // Must be assigned before the lambda below is built, because that lambda copies the
            // Ref.
            target = Ref<Probe>(object.AddComponent<Probe>());
            target->journal = &notes;
            auto make = [&notes, target, delay = test.delay] {
                Tweens::To<float>(
                    Ref<Object>(target), [target] { return target->value; },
                    [target](float value) {
                        target->value = value;
                        target->Note("set " + Fixed(value));
                    },
                    3.0f, 0.0f)
                    .After(delay)
                    .WhenStarted([target] { target->Note("start"); })
                    .WhenCompleted([target] { target->Note("complete"); });
            };
            auto& maker = object.AddComponent<TweenMaker>();
            if (test.fromUpdate)
                maker.onUpdate = make;
            else if (test.fromLateUpdate)
                maker.onLateUpdate = make;
            else
                make();
        });
        // One frame more than the latest expected one, so a repeated step would show up in the
        // notes.
        local.RunFrames(4);
        EXPECT_EQ(notes, test.expected);
    }
}

TEST_F(TweenScene, StoppingByTagOrHandleRunsNoCallback)
{
    TweenHandle tagged = MoveTo(10.0f, 1.0f).Tag(7);
    MoveTo(20.0f, 1.0f).Tag(7);
    TweenHandle other = MoveTo(30.0f, 1.0f).Tag(8);
    app.StepFrame();
    // Drops the start and set lines of the first frame; from here on, any entry means a stopped
    // tween still ran.
    journal.clear();

    EXPECT_EQ(Tweens::StopTagged(7), 2);
    EXPECT_FALSE(Tweens::IsRunning(tagged));
    EXPECT_TRUE(Tweens::IsRunning(other));
    Tweens::Stop(other);
    // The tagged tweens are already gone, so a second stop finds none.
    EXPECT_EQ(Tweens::StopTagged(7), 0);
    // 70 frames are about 1.17 s, past the 1 s duration, so a tween still alive would have
    // completed by now.
    app.RunFrames(70);
    EXPECT_THAT(journal, IsEmpty());
}

TEST_F(TweenScene, StopInsideItsOwnCallbackAndStopOnTarget)
{
    TweenHandle self;
    Ref<Probe> target = probe;
    // The handle is captured by reference because it is assigned only after the builder is
    // finished; the callback runs at the first step, when it is set. Stopping there also prevents
    // the first set, so the journal holds just "1 start".
    self = MoveTo(10.0f, 1.0f).WhenStarted([&self, target] {
        target->Note("start");
        Tweens::Stop(self);
    });
    MoveTo(1.0f, 1.0f).After(0.5f);
    app.StepFrame();
    EXPECT_THAT(journal, ElementsAre("1 start"));
    // Counts only the delayed tween, as the first one has already stopped itself.
    EXPECT_EQ(Tweens::StopOn(*probe), 1);
    // Runs well past the 0.5 s delay, so a surviving tween would have noted its start.
    app.RunFrames(80);
    EXPECT_THAT(journal, ElementsAre("1 start"));
}

TEST_F(TweenScene, DestroyedTargetOrBoundObjectKillsItsTweensSilently)
{
    SceneObject& other = Scene::Current().CreateObject("other");
    Ref<SceneObject> otherRef(other);
    TweenHandle onTarget = MoveTo(10.0f, 1.0f);
    // Depends on two objects: it moves the probe but must also die with the other object.
    TweenHandle bound = MoveTo(10.0f, 1.0f).BoundTo(Ref<Object>(otherRef));
    TweenHandle call = Tweens::Call(
        0.5f, [this] { journal.push_back("called"); }, Ref<Object>(otherRef));
    app.StepFrame();

    DestroyImmediate(*otherRef);
    // Checked before another frame runs: immediate destruction has to show in the handles at once.
    EXPECT_FALSE(Tweens::IsRunning(bound));
    EXPECT_FALSE(Tweens::IsRunning(call));
    EXPECT_TRUE(Tweens::IsRunning(onTarget));
    journal.clear();

    Destroy(probe->sceneObject());
    app.RunFrames(80);
    EXPECT_FALSE(Tweens::IsRunning(onTarget));
    // The destroy lands after the late phase of the frame it was asked in; that frame's step ran.
    EXPECT_EQ(journal.size(), 1u);
    // Also catches a tween left behind without a handle being asked about it.
    EXPECT_EQ(Tweens::runningCount(), 0);
}

TEST_F(TweenScene, DelayedCallAnnouncesAtItsFirstStepAndFiresAfterTheDelay)
{
    // Unlike a tween with After, a delayed call announces its start at once and waits afterwards.
    // At frame 3 only 2/60 s have passed; at frame 4 it is 3/60 = 0.05 s, beyond the 0.04 s.
    Tweens::Call(0.04f, [this] {
        journal.push_back(std::to_string(Time::frameCount()) + " call");
    }).WhenStarted([this] { journal.push_back(std::to_string(Time::frameCount()) + " start"); });
    app.RunFrames(6);
    EXPECT_THAT(journal, ElementsAre("1 start", "4 call"));
}

TEST_F(TweenScene, ScaledTweensStopWithTimeUnscaledOnesGoOn)
{
    Time::setTimeScale(0.0f);
    Ref<Probe> target = probe;
    float unscaled = 0.0f;
    MoveTo(10.0f, 0.1f);
    Tweens::To<float>(
        Ref<Object>(target), [&unscaled] { return unscaled; }, [&unscaled](float value) { unscaled = value; },
        1.0f, 0.1f)
        .Unscaled();
    // Ten frames give 9/60 = 0.15 s of unscaled time, enough to finish a 0.1 s tween, while scaled
    // time stands still.
    app.RunFrames(10);
    EXPECT_FLOAT_EQ(probe->value, 0.0f);
    EXPECT_FLOAT_EQ(unscaled, 1.0f);
    // The scale is set through a static call, so it is put back before the test ends.
    Time::setTimeScale(1.0f);
}

TEST_F(TweenScene, EulerTweensTurnTheShortWayAndColoursLerpRgba)
{
    SceneObject& turning = Scene::Current().CreateObject("turning");
    // From 270 to 0 degrees the short way is 90 degrees up through 360, so half way is 315. Plain
    // interpolation of the numbers would give 135.
    turning.transform().setLocalEuler({ 0.0f, 270.0f, 0.0f });
    Tweens::LocalEuler(turning.transform(), { 0.0f, 0.0f, 0.0f }, 0.1f).Easing(Ease::Linear);
    app.RunFrames(4); // elapsed 3/60 = half way
    EXPECT_NEAR(turning.transform().localEuler().y, 315.0f, 0.05f);
    // Now 7/60 s have passed, more than the duration, so the turn has ended.
    app.RunFrames(4);
    EXPECT_NEAR(turning.transform().localEuler().y, 0.0f, 1e-3f);

    SceneObject& ui = CreateUiObject("graphic");
    Graphic& graphic = ui.AddComponent<Graphic>();
    graphic.setColor(Color(1.0f, 0.0f, 0.0f, 0.0f));
    Tweens::ColorTo(graphic, Color(0.0f, 1.0f, 0.0f, 1.0f), 0.1f).Easing(Ease::Linear);
    CanvasGroup& group = ui.AddComponent<CanvasGroup>();
    Tweens::FadeAlpha(group, 0.0f, 0.1f).Easing(Ease::Linear);
    app.RunFrames(4);
    EXPECT_NEAR(graphic.color().r, 0.5f, 1e-3f);
    EXPECT_NEAR(graphic.color().g, 0.5f, 1e-3f);
    EXPECT_NEAR(graphic.color().a, 0.5f, 1e-3f);
    EXPECT_NEAR(group.alpha(), 0.5f, 1e-3f);
    app.RunFrames(4);
    // Compared exactly: the last step has to write the end value itself and not a value computed
    // close to it.
    EXPECT_EQ(graphic.color(), Color(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(group.alpha(), 0.0f);
}

TEST_F(TweenScene, BackEaseOvershootsWithoutClamping)
{
    MoveTo(10.0f, 0.1f).Easing(Ease::OutBack);
    float largest = 0.0f;
    // Keeps the highest value over the frames, because the overshoot is over by the end: half way
    // the curve is at about 1.088, or 10.88, and the last step must still land on 10.
    for (int frame = 0; frame < 8; ++frame) {
        app.StepFrame();
        largest = std::max(largest, probe->value);
    }
    EXPECT_GT(largest, 10.0f);
    EXPECT_FLOAT_EQ(probe->value, 10.0f);
}

} // namespace
} // namespace engine
