#include "engine/core/Inbox.h"

#include "Probe.h"
#include "engine/core/Objects.h"
#include "engine/core/Scene.h"
#include "engine/core/Thread.h"
#include "engine/core/Time.h"
#include "engine/testing/HeadlessApp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using engine::Inbox;
using engine::Ref;
using engine::testing::HeadlessApp;
using probe::Journal;
using probe::Probe;
using ::testing::ElementsAre;

namespace {

Probe& MakeTarget(HeadlessApp& app, Journal& journal, const char* tag)
{
    Probe* target = nullptr;
    app.LoadScene(
        [&](engine::Scene& scene) { target = &scene.CreateObject(tag).AddComponent<Probe>(journal, tag); });
    journal.Clear();
    return *target;
}

} // namespace

TEST(InboxDelivery, ItemsFromOtherThreadsRunOnTheMainThreadAtPhaseZeroInPostOrder)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    Probe& target = MakeTarget(app, journal, "t");
    Ref<engine::Object> ref(&target);
    std::vector<int> order;
    bool allOnMain = true;
    std::thread worker([&] {
        EXPECT_FALSE(engine::IsMainThread());
        for (int index = 0; index < 50; ++index) {
            Inbox::Post(ref, [&order, &allOnMain, index] {
                allOnMain = allOnMain && engine::IsMainThread();
                order.push_back(index);
            });
        }
    });
    worker.join();
    EXPECT_TRUE(order.empty()); // Nothing runs inside Post.
    app.StepFrame();
    ASSERT_EQ(order.size(), 50u);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_TRUE(allOnMain);
    EXPECT_EQ(Inbox::pendingCount(), 0u);
}

TEST(InboxDelivery, ItemForADeadTargetIsDroppedAndAThrowingItemDoesNotStopTheRest)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    Probe& target = MakeTarget(app, journal, "t");
    auto& other = engine::Scene::Current().CreateObject("other").AddComponent<Probe>(journal, "o");
    std::vector<std::string> ran;
    Inbox::Post(Ref<engine::Object>(&target), [&ran] { ran.push_back("dead"); });
    Inbox::Post(Ref<engine::Object>(&other), [] { throw std::runtime_error("item broke"); });
    Inbox::Post(Ref<engine::Object>(&other), [&ran] { ran.push_back("alive"); });
    engine::DestroyImmediate(target.sceneObject());
    app.StepFrame();
    EXPECT_THAT(ran, ElementsAre("alive"));
    EXPECT_TRUE(app.log().Contains(engine::LogKind::Exception, "item broke"));
}

TEST(InboxDelivery, ItemPostedDuringDeliveryWaitsForTheNextFrame)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    Probe& target = MakeTarget(app, journal, "t");
    Ref<engine::Object> ref(&target);
    std::vector<int64_t> frames;
    Inbox::Post(ref, [&] {
        frames.push_back(engine::Time::frameCount());
        Inbox::Post(ref, [&frames] { frames.push_back(engine::Time::frameCount()); });
    });
    app.RunFrames(2);
    EXPECT_THAT(frames, ElementsAre(1, 2));
}

// A back end's thread may still post while its engine shuts down; the post must find either the live
// world or none, never one being freed (the sanitizer builds see the difference).
TEST(InboxPost, PostsFromAThreadWhileEnginesComeAndGoAreQueuedOrDropped)
{
    std::atomic<bool> stop { false };
    std::atomic<int64_t> posts { 0 };
    std::jthread poster([&] {
        while (!stop.load()) {
            Inbox::Post({}, [] {});
            ++posts;
        }
    });
    for (int round = 0; round < 30; ++round) {
        HeadlessApp app;
        app.StepFrame();
    }
    stop = true;
    poster.join();
    EXPECT_GT(posts.load(), 0);
    EXPECT_EQ(Inbox::pendingCount(), 0u);
}
