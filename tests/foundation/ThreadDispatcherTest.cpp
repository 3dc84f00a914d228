/*
 * Checks how ThreadDispatcher brings work to the main thread and hands work off it. A post made on
 * the main thread runs at once, while a post from a worker is queued and run as a batch by the
 * next frame. While the app is paused, a flag on the post decides whether it is kept or dropped.
 * Tests post from short-lived threads, step frames by hand and compare the names that Record's
 * actions leave in _calls.
 */
#include "foundation/ThreadDispatcher.h"

#include "EngineFixture.h"
#include "engine/core/Scene.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace podium {
namespace {

class ThreadDispatcherTest : public testing::EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        Load([](engine::Scene&) {});
    }

    // Posts from a worker thread and waits for the worker to finish posting.
    static void PostFromWorker(const std::function<void()>& post) { std::jthread(post).join(); }

    // Guards the appends made by Record's actions. Tests read _calls without it, which works
    // because those actions run on the main thread, where the tests read too.
    std::mutex _callsLock;
    std::vector<std::string> _calls;
    std::function<void()> Record(std::string name)
    {
        // The name is captured by value, since the action may run frames after the caller's string
        // is gone.
        return [this, name] {
            EXPECT_TRUE(ThreadDispatcher::IsMainThread());
            std::lock_guard lock(_callsLock);
            _calls.push_back(name);
        };
    }
};

TEST_F(ThreadDispatcherTest, InitializeMadeOnePersistentHostBeforeTheFirstScene)
{
    auto host = ThreadDispatcher::hostComponent();
    ASSERT_TRUE(host);
    EXPECT_EQ(host->sceneObject().name(), "ThreadDispatcher");
    ThreadDispatcher::Initialize();
    // A second Initialize must keep the existing host; another one would run the queue from two
    // places.
    EXPECT_EQ(ThreadDispatcher::hostComponent(), host);

    Load([](engine::Scene&) {});
    StepFrame();
    EXPECT_TRUE(host); // it survives scene loads
}

TEST_F(ThreadDispatcherTest, AMainThreadPostRunsAtOnceEvenWithWorkerPostsQueued)
{
    PostFromWorker([&] { ThreadDispatcher::RunOnMainThread(Record("worker"), /*addIfAppPaused=*/true); });
    ThreadDispatcher::RunOnMainThread(Record("main"), /*addIfAppPaused=*/true);
    // The worker's post was queued earlier, yet the main thread's post does not wait for it or run
    // it along the way.
    EXPECT_EQ(_calls, (std::vector<std::string> { "main" }));
    StepFrame();
    EXPECT_EQ(_calls, (std::vector<std::string> { "main", "worker" }));
}

TEST_F(ThreadDispatcherTest, WorkerPostsRunInTheNextFrameInPostingOrder)
{
    PostFromWorker([&] {
        for (const char* name : { "one", "two", "three" })
            ThreadDispatcher::RunOnMainThread(Record(name), /*addIfAppPaused=*/false);
    });
    EXPECT_TRUE(_calls.empty());
    StepFrame();
    EXPECT_EQ(_calls, (std::vector<std::string> { "one", "two", "three" }));
    StepFrame();
    EXPECT_EQ(_calls.size(), 3u); // nothing runs twice
}

TEST_F(ThreadDispatcherTest, WhilePausedOnlyAddIfAppPausedActionsAreKept)
{
    StepFrame();
    engine::FrameLoop::Pause();
    ASSERT_TRUE(ThreadDispatcher::isPaused());

    ThreadDispatcher::RunOnMainThread(Record("main dropped"), /*addIfAppPaused=*/false);
    ThreadDispatcher::RunOnMainThread(Record("main kept"), /*addIfAppPaused=*/true);
    PostFromWorker([&] {
        ThreadDispatcher::RunOnMainThread(Record("worker dropped"), /*addIfAppPaused=*/false);
        ThreadDispatcher::RunOnMainThread(Record("worker kept"), /*addIfAppPaused=*/true);
    });
    // Of the four posts, the two without the flag are dropped for good. "main kept" runs
    // immediately even though the app is paused, and "worker kept" stays queued until a frame runs
    // after Resume.
    EXPECT_EQ(_calls, (std::vector<std::string> { "main kept" }));

    StepFrame(); // no frame runs while paused
    EXPECT_EQ(_calls.size(), 1u);

    engine::FrameLoop::Resume();
    StepFrame();
    EXPECT_FALSE(ThreadDispatcher::isPaused());
    EXPECT_EQ(_calls, (std::vector<std::string> { "main kept", "worker kept" }));
}

TEST_F(ThreadDispatcherTest, AFailingActionIsLoggedAndTheRestOfItsBatchStillRuns)
{
    int failures = 0;
    PostFromWorker([&] {
        ThreadDispatcher::RunOnMainThread(Record("before"), true);
        ThreadDispatcher::RunOnMainThread(
            [&] {
                ++failures;
                throw std::runtime_error("action broke");
            },
            true);
        ThreadDispatcher::RunOnMainThread(Record("after"), true);
    });
    StepFrame();
    // The exception is caught for a single action, so "after" still runs in the same frame.
    EXPECT_EQ(_calls, (std::vector<std::string> { "before", "after" }));
    EXPECT_TRUE(_log.Contains("action broke"));
    StepFrame();
    // The failed action has left the queue like the others and is not tried again.
    EXPECT_EQ(failures, 1); // never run again
    PostFromWorker([&] { ThreadDispatcher::RunOnMainThread(Record("later"), true); });
    StepFrame();
    EXPECT_EQ(_calls.back(), "later");
}

TEST_F(ThreadDispatcherTest, AnIdleFrameTakesNoLock)
{
    StepFrame();
    const auto before = ThreadDispatcher::lockCountForTesting();
    RunFrames(5);
    EXPECT_EQ(ThreadDispatcher::lockCountForTesting(), before);

    PostFromWorker([&] { ThreadDispatcher::RunOnMainThread(Record("one"), true); });
    StepFrame();
    // The worker's post takes the lock once and the frame takes it once to fetch the batch. The
    // five idle frames before it added nothing.
    EXPECT_EQ(ThreadDispatcher::lockCountForTesting(), before + 2); // the post and the exchange
}

TEST_F(ThreadDispatcherTest, WhatABatchActionPostsFromAWorkerRunsNextFrame)
{
    std::jthread worker;
    std::atomic<bool> posted { false };
    PostFromWorker([&] {
        ThreadDispatcher::RunOnMainThread(
            [&] {
                // Posted from another thread while this batch runs: it must wait for the next frame.
                std::jthread([&] {
                    ThreadDispatcher::RunOnMainThread(Record("posted during batch"), true);
                    posted = true;
                }).join();
                // Runs the recorder directly, after the inner thread has finished posting. That
                // inner join would hang if the frame held the queue's lock while running the
                // batch, because posting needs the lock.
                Record("batch")();
            },
            true);
    });
    StepFrame();
    EXPECT_TRUE(posted);
    EXPECT_EQ(_calls, (std::vector<std::string> { "batch" }));
    StepFrame();
    EXPECT_EQ(_calls, (std::vector<std::string> { "batch", "posted during batch" }));
}

TEST_F(ThreadDispatcherTest, ManyWorkersPostingAtOnceLoseNothingAndKeepEachWorkersOrder)
{
    constexpr int Workers = 4;
    constexpr int PostsEach = 500;
    // Needs no lock: the posted actions run on the main thread, and the checks below read it there
    // too.
    std::vector<std::vector<int>> seen(Workers);
    std::atomic<int> done { 0 };
    {
        // The threads are joined when this block ends, so no worker is still posting once it is
        // left.
        std::vector<std::jthread> threads;
        for (int worker = 0; worker < Workers; ++worker) {
            // The worker number is captured by value because the loop variable changes while the
            // threads run.
            threads.emplace_back([&, worker] {
                for (int post = 0; post < PostsEach; ++post) {
                    ThreadDispatcher::RunOnMainThread(
                        [&, worker, post] {
                            seen[static_cast<size_t>(worker)].push_back(post);
                            ++done;
                        },
                        true);
                }
            });
        }
        // Frames run while the workers post.
        Pump([&] { return done == Workers * PostsEach; });
    }
    // Frames go on until all 4 * 500 = 2000 actions have run, including any still queued when the
    // workers ended.
    ASSERT_TRUE(RunUntil([&] { return done == Workers * PostsEach; }));
    for (const auto& posts : seen) {
        ASSERT_EQ(posts.size(), static_cast<size_t>(PostsEach));
        // Posts of different workers may interleave freely, but within one worker the numbers must
        // come out as 0, 1, 2 and so on.
        for (int post = 0; post < PostsEach; ++post)
            EXPECT_EQ(posts[static_cast<size_t>(post)], post);
    }
}

TEST_F(ThreadDispatcherTest, RunAsyncRunsOffTheMainThread)
{
    std::atomic<int> ran { 0 };
    std::atomic<bool> offMain { false };
    ThreadDispatcher::RunAsync([&] {
        // Stored before ran is raised, so offMain is settled by the time the wait below ends.
        offMain = !ThreadDispatcher::IsMainThread();
        ++ran;
    });
    ThreadDispatcher::RunAsync([&](std::any state) { ran += std::any_cast<int>(state); }, std::any(10));
    // The two actions may finish in either order; 1 + 10 = 11 is reached when both have run.
    // Waiting also keeps the captured locals alive until then.
    testsupport::WaitUntil("both actions to run", [&] { return ran == 11; });
    EXPECT_EQ(ran, 11);
    EXPECT_TRUE(offMain);
}

} // namespace
} // namespace podium
