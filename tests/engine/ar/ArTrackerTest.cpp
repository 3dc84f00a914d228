/*
 * Pins down the order and timing of the AR session states, from None through the support check to
 * Tracking. The tracker is reached through static calls, but its state belongs to the running
 * engine, so each test creates a HeadlessApp first and then a recorder that subscribes to the
 * changes. Frames drive the transitions, which is why the tests count their steps exactly.
 */
#include "engine/ar/ArTracker.h"

#include "engine/testing/HeadlessApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

using testing::HeadlessApp;

HeadlessApp::Options WithAr(bool supported)
{
    HeadlessApp::Options options;
    options.config.features["ar.supported"] = supported;
    return options;
}

// The states emitted on `changed`, in order.
struct StateRecorder {
    std::vector<ArState> seen;
    StateRecorder()
    {
        ArTracker::changed().Subscribe([this](ArState state) { seen.push_back(state); });
    }
};

using States = std::vector<ArState>;

TEST(ArTracker, WithoutSupportTheCheckEndsUnsupportedOnTheNextFrame)
{
    HeadlessApp app;
    StateRecorder recorder;
    EXPECT_EQ(ArTracker::state(), ArState::None);
    ArTracker::CheckAvailability();
    EXPECT_EQ(ArTracker::state(), ArState::Checking); // at once
    app.StepFrame();
    EXPECT_EQ(ArTracker::state(), ArState::Unsupported);
    ArTracker::setEnabled(true);
    // Enabling after a failed check must add no state: the recorded list still ends with
    // Unsupported.
    app.RunFrames(3);
    EXPECT_EQ(recorder.seen, (States { ArState::Checking, ArState::Unsupported }));
}

TEST(ArTracker, WithSupportTheSessionStartsAStatePerFrameOnceEnabled)
{
    HeadlessApp app(WithAr(true));
    StateRecorder recorder;
    ArTracker::CheckAvailability();
    // One frame would finish the check. The extra two show that Ready holds while the tracker is
    // not enabled.
    app.RunFrames(3);
    EXPECT_EQ(ArTracker::state(), ArState::Ready); // waits to be enabled
    ArTracker::setEnabled(true);
    app.StepFrame();
    EXPECT_EQ(ArTracker::state(), ArState::Starting);
    app.StepFrame();
    EXPECT_EQ(ArTracker::state(), ArState::Tracking);
    ArTracker::setEnabled(false);
    app.StepFrame();
    EXPECT_EQ(recorder.seen,
        (States { ArState::Checking, ArState::Ready, ArState::Starting, ArState::Tracking, ArState::Ready }));
}

TEST(ArTracker, EnablingFirstRunsTheCheckOnItsOwn)
{
    HeadlessApp app(WithAr(true));
    StateRecorder recorder;
    ArTracker::setEnabled(true);
    app.RunFrames(5);
    EXPECT_EQ(
        recorder.seen, (States { ArState::Checking, ArState::Ready, ArState::Starting, ArState::Tracking }));
}

TEST(ArTracker, TestsCanScriptTheSequenceAndOverrideSupport)
{
    HeadlessApp app;
    StateRecorder recorder;
    ArTracker::SetSupportedForTesting(true);
    EXPECT_TRUE(ArTracker::supported());
    // The script gives one state to each of the four frames. Ready follows Ready, so the third
    // frame changes nothing and three states are recorded.
    ArTracker::ScriptStatesForTesting(
        { ArState::Checking, ArState::Ready, ArState::Ready, ArState::Tracking });
    app.RunFrames(4);
    EXPECT_EQ(recorder.seen, (States { ArState::Checking, ArState::Ready, ArState::Tracking })); // no repeats
}

TEST(ArTracker, EachEngineStartsFromNone)
{
    {
        // The inner scope destroys the first engine while it is tracking, before the second is
        // created. State, the enabled flag and the support flag must all be back at their
        // defaults.
        HeadlessApp app(WithAr(true));
        ArTracker::setEnabled(true);
        app.RunFrames(4);
        EXPECT_EQ(ArTracker::state(), ArState::Tracking);
    }
    HeadlessApp app;
    EXPECT_EQ(ArTracker::state(), ArState::None);
    EXPECT_FALSE(ArTracker::enabled());
    EXPECT_FALSE(ArTracker::supported());
}

TEST(ArTracker, NamesEveryState)
{
    const std::pair<ArState, const char*> names[] = { { ArState::None, "None" },
        { ArState::Checking, "Checking" }, { ArState::Unsupported, "Unsupported" },
        { ArState::Ready, "Ready" }, { ArState::Starting, "Starting" }, { ArState::Tracking, "Tracking" } };
    // EXPECT_STREQ compares the characters; comparing the two pointers would depend on where the
    // literals are stored.
    for (const auto& [state, name] : names)
        EXPECT_STREQ(Name(state), name);
}

} // namespace
} // namespace engine
