/*
 * Checks in which frame and phase a component's named timers fire, in what order, and what ends
 * them. The tests put timers on a host probe, run a fixed number of frames and compare what the
 * callbacks recorded. The expected numbers rest on frames of 1/60 second of game time, multiplied
 * by the time scale, with the first stepped frame counted as 1.
 */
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
using probe::Probe;
using ::testing::ElementsAre;

namespace {

// Loads a scene with one probe and empties the journal. The reference is good only while that
// scene lives, so the app must outlive its use.
Probe& MakeHost(HeadlessApp& app, Journal& journal)
{
    Probe* host = nullptr;
    app.LoadScene([&](engine::Scene& scene) {
        host = &scene.CreateObject("host").AddComponent<Probe>(journal, "host");
    });
    journal.Clear();
    return *host;
}

// Builds text such as "t@60:Routines" from the label, the frame count and the running phase.
// Between frames there is no phase, and the text ends in "none".
std::string Stamp(const std::string& label)
{
    const auto phase = engine::FrameLoop::currentPhase();
    return label + "@" + std::to_string(engine::Time::frameCount()) + ":"
        + (phase ? engine::Name(*phase) : "none");
}

} // namespace

// The expected frame is the delay divided by the game time of one frame: 1 second at scale 2 takes
// 1 / (2 / 60) = 30 frames, at scale 0.25 it takes 240.
TEST(TimerInvoke, FiresInTheRoutinesPhaseOfTheFirstFrameAtItsDueGameTime)
{
    struct Case {
        const char* name;
        float delay;
        float timeScale;
        bool fromUpdate;
        int64_t frame;
    };
    const Case cases[] = {
        { "zero delay before the phase fires this frame", 0.0f, 1.0f, true, 1 },
        { "zero delay between frames fires next frame", 0.0f, 1.0f, false, 1 },
        { "one second", 1.0f, 1.0f, false, 60 },
        { "one second at double speed", 1.0f, 2.0f, false, 30 },
        { "one second at quarter speed", 1.0f, 0.25f, false, 240 },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Journal journal;
        HeadlessApp app;
        Probe& host = MakeHost(app, journal);
        engine::Time::setTimeScale(test.timeScale);
        std::vector<std::string> fired;
        auto schedule = [&] { host.Invoke("t", test.delay, [&fired] { fired.push_back(Stamp("t")); }); };
        bool scheduled = false;
        if (test.fromUpdate) {
            host.onUpdate = [&] {
                // The update runs in each of the 300 frames, so without this flag a new timer
                // would be made every time.
                if (!scheduled) {
                    scheduled = true;
                    schedule();
                }
            };
        } else {
            schedule();
        }
        // Runs well past the latest due frame, 240, so that a one-shot timer firing twice would be
        // noticed.
        app.RunFrames(300);
        EXPECT_THAT(fired, ElementsAre("t@" + std::to_string(test.frame) + ":Routines"));
    }
}

// The inner timer is already due when it is made, yet it is left for the next frame. Otherwise a
// callback that keeps making zero-delay timers could hold the phase forever.
TEST(TimerInvoke, ZeroDelayMadeInTheRoutinesPhaseWaitsForTheNextFrame)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    Probe& host = MakeHost(app, journal);
    std::vector<std::string> fired;
    host.Invoke("outer", 0.0f, [&] {
        fired.push_back(Stamp("outer"));
        host.Invoke("inner", 0.0f, [&fired] { fired.push_back(Stamp("inner")); });
    });
    app.RunFrames(3);
    EXPECT_THAT(fired, ElementsAre("outer@1:Routines", "inner@2:Routines"));
}

// At 60 frames a second the due times 0.05, 0.15, 0.25 and 0.35 fall on frames 3, 9, 15 and 21.
// The next, 0.45, would be frame 27, after the 24 frames run here.
TEST(TimerInvokeRepeating, FiresEveryPeriodAtMostOncePerFrameUntilCancelled)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    Probe& host = MakeHost(app, journal);
    std::vector<int64_t> frames;
    // Due times accumulate from the first one (0.05, 0.15, ...), not from when each firing ran.
    host.InvokeRepeating("tick", 0.05f, 0.1f, [&frames] { frames.push_back(engine::Time::frameCount()); });
    EXPECT_TRUE(host.IsInvoking("tick"));
    app.RunFrames(24);
    EXPECT_THAT(frames, ElementsAre(3, 9, 15, 21));
    host.CancelInvoke("tick");
    EXPECT_FALSE(host.IsInvoking("tick"));
    // These frames reach 36 and so pass 27 and 33, where the cancelled timer would have fired.
    app.RunFrames(12);
    EXPECT_EQ(frames.size(), 4u);
}

// A timer hangs on the life of its host, not on its activity. The period is one frame, so three
// frames with the host inactive still give three firings.
TEST(TimerInvoke, RunsOnWhileHostIsInactiveAndEndsWithItsDestruction)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    Probe& host = MakeHost(app, journal);
    int fired = 0;
    host.InvokeRepeating("tick", 0.0f, 1.0f / 60.0f, [&fired] { ++fired; });
    host.sceneObject().setActive(false);
    app.RunFrames(3);
    EXPECT_EQ(fired, 3);
    // The host reference must not be used after this, so the rest looks only at the counter.
    engine::DestroyImmediate(host.sceneObject());
    app.RunFrames(3);
    EXPECT_EQ(fired, 3);
}

// All four delays are shorter than one frame of about 0.0167 seconds, so all fall due in frame 1.
// "later" was made first but is due last and comes last; the 0.01 ones keep the order they were
// made in. The thrower sits between two others to show that the one after it still runs, and it is
// not kept for another try.
TEST(TimerInvoke, DueTimersFireByDueTimeThenCreationAndAThrowDoesNotStopOthers)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    Probe& host = MakeHost(app, journal);
    std::vector<std::string> fired;
    host.Invoke("later", 0.016f, [&fired] { fired.push_back("later"); });
    host.Invoke("first-made", 0.01f, [&fired] { fired.push_back("first-made"); });
    host.Invoke("thrower", 0.01f, [] { throw std::runtime_error("timer broke"); });
    host.Invoke("second-made", 0.01f, [&fired] { fired.push_back("second-made"); });
    app.StepFrame();
    EXPECT_THAT(fired, ElementsAre("first-made", "second-made", "later"));
    EXPECT_TRUE(app.log().Contains(engine::LogKind::Exception, "timer broke"));
    EXPECT_FALSE(host.IsInvoking("thrower"));
}

// Adding a period of 0 would leave the timer due forever, so it acts as a one-shot timer and a
// warning is logged.
TEST(TimerInvokeRepeating, NonPositivePeriodIsLoggedAndFiresOnce)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    Probe& host = MakeHost(app, journal);
    int fired = 0;
    host.InvokeRepeating("bad", 0.0f, 0.0f, [&fired] { ++fired; });
    app.RunFrames(3);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(app.log().Contains(engine::LogKind::Warning, "period <= 0"));
}

// About 16 periods of 0.001 pass in each frame, but they are not made up for: five frames give
// five firings.
TEST(TimerInvokeRepeating, PeriodShorterThanAFrameFiresOncePerFrame)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    Probe& host = MakeHost(app, journal);
    int fired = 0;
    host.InvokeRepeating("fast", 0.0f, 0.001f, [&fired] { ++fired; });
    app.RunFrames(5);
    EXPECT_EQ(fired, 5);
}

// Both probes sit on the same object and share the name "a", so this also shows that timers belong
// to the component. The total tells the cases apart: 11 or 12 would mean a host timer survived, 0
// that the other probe lost its own.
TEST(TimerCancelInvoke, WithoutNameCancelsEveryTimerOfTheHostOnly)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    Probe& host = MakeHost(app, journal);
    auto& other = host.sceneObject().AddComponent<Probe>(journal, "other");
    int fired = 0;
    host.Invoke("a", 0.0f, [&fired] { ++fired; });
    host.Invoke("b", 0.0f, [&fired] { ++fired; });
    other.Invoke("a", 0.0f, [&fired] { fired += 10; });
    host.CancelInvoke();
    app.StepFrame();
    EXPECT_EQ(fired, 10);
}
