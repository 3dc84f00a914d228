/*
 * Checks callbacks postponed by a number of frames or by game time, with the engine stepped by
 * hand so that the timing is exact. The static calls rely on a DelayedCall component in the loaded
 * scene: without one they throw, and loading another scene drops what was pending. Calls from a
 * worker thread are carried to the main thread before counting starts.
 */
#include "foundation/DelayedCall.h"

#include "EngineFixture.h"
#include "engine/core/Objects.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace podium {
namespace {

class DelayedCallTest : public testing::EngineFixture {
protected:
    void LoadSceneWithDelayedCall()
    {
        Load([](engine::Scene& scene) { scene.CreateObject("DelayedCall").AddComponent<DelayedCall>(); });
    }
};

TEST_F(DelayedCallTest, SkipFrameWaitsTheGivenNumberOfFrames)
{
    LoadSceneWithDelayedCall();
    for (int num : { 0, 1, 3 }) {
        SCOPED_TRACE(num);
        const int start = frames();
        // Starts at -1 because 0 is a real result: a callback waiting one frame also sees a
        // difference of 0.
        int ranInFrame = -1;
        DelayedCall::SkipFrame([&] { ranInFrame = frames() - start; }, num);
        if (num == 0) {
            EXPECT_EQ(ranInFrame, 0); // before SkipFrame returned
            continue;
        }
        EXPECT_EQ(ranInFrame, -1);
        // frames() counts a frame once it has run: the callback sees the count before its own frame.
        RunFrames(num + 1);
        // With num 3, the callback runs in the third frame, when two are counted, so it stores 2.
        // The fourth frame is a margin: a callback one frame late would store 3 and fail.
        EXPECT_EQ(ranInFrame, num - 1);
    }
}

TEST_F(DelayedCallTest, ANegativeCountRunsAtOnce)
{
    LoadSceneWithDelayedCall();
    bool ran = false;
    DelayedCall::SkipFrame([&] { ran = true; }, -5);
    EXPECT_TRUE(ran);
}

TEST_F(DelayedCallTest, WithoutADelayedCallTheCallerGetsAnErrorAndNothingIsScheduled)
{
    Load([](engine::Scene&) {});
    bool ran = false;
    EXPECT_THROW(DelayedCall::SkipFrame([&] { ran = true; }, 0), std::logic_error);
    EXPECT_THROW(DelayedCall::SkipSeconds(0.1f, [&] { ran = true; }), std::logic_error);
    // Frames are stepped after the errors to show that the refused callbacks were not queued
    // anyway.
    RunFrames(20);
    EXPECT_FALSE(ran);
}

TEST_F(DelayedCallTest, PendingCallsGoWithTheirScene)
{
    LoadSceneWithDelayedCall();
    bool ran = false;
    DelayedCall::SkipFrame([&] { ran = true; }, 2);
    Load([](engine::Scene&) {});
    EXPECT_FALSE(DelayedCall::instance());
    RunFrames(5);
    EXPECT_FALSE(ran);
    EXPECT_THROW(DelayedCall::SkipFrame([] {}, 1), std::logic_error);
}

TEST_F(DelayedCallTest, SkipFrameFromAWorkerMovesToTheMainThreadFirst)
{
    LoadSceneWithDelayedCall();
    std::atomic<bool> onMain { false };
    std::atomic<bool> ran { false };
    std::jthread([&] {
        DelayedCall::SkipFrame(
            [&] {
                onMain = ThreadDispatcher::IsMainThread();
                ran = true;
            },
            1);
    }).join();
    // The worker has been joined, so its call is complete, yet the callback waits because no frame
    // has been stepped.
    EXPECT_FALSE(ran);
    ASSERT_TRUE(RunUntil([&] { return ran.load(); }, 10));
    EXPECT_TRUE(onMain);
}

TEST_F(DelayedCallTest, AFailingCallbackIsLoggedAndLeavesTheOthersAlone)
{
    LoadSceneWithDelayedCall();
    std::vector<int> ran;
    // All three are due in the same frame, with the failing one in the middle, so the third shows
    // that the exception did not stop the rest.
    DelayedCall::SkipFrame([&] { ran.push_back(1); }, 1);
    DelayedCall::SkipFrame([] { throw std::runtime_error("callback broke"); }, 1);
    DelayedCall::SkipFrame([&] { ran.push_back(3); }, 1);
    RunFrames(3);
    EXPECT_EQ(ran, (std::vector<int> { 1, 3 }));
    EXPECT_TRUE(_log.Contains("callback broke"));
}

TEST_F(DelayedCallTest, SkipSecondsWaitsForGameTime)
{
    LoadSceneWithDelayedCall();
    bool ran = false;
    DelayedCall::SkipSeconds(0.5f, [&] { ran = true; });
    RunFrames(29); // 29/60 s
    EXPECT_FALSE(ran);
    // The wait of 0.5 s equals 30 frames of 1/60 s. The few extra frames allowed here leave room
    // for rounding in the summed time.
    ASSERT_TRUE(RunUntil([&] { return ran; }, 5));
}

} // namespace
} // namespace podium
