/*
 * Checks the static event channels: their identity, sending with and without listeners, delivery
 * across threads and the reset. Listeners are registered with a handler object, and a send reaches
 * them at once on the main thread. A DownloadSpeed send from a worker waits for the next frame
 * instead.
 */
#include "foundation/Events.h"

#include "EngineFixture.h"
#include "TestHandler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace podium {
namespace {

class EventsTest : public testing::EngineFixture {
protected:
    void SetUp() override
    {
        // The base must run first, because it creates the app that Load uses.
        EngineFixture::SetUp();
        Load([](engine::Scene&) {});
    }
};

TEST_F(EventsTest, ChannelsAreTheSameObjectOnEveryUse)
{
    EXPECT_EQ(&Events::LogIn(), &Events::LogIn());
    EXPECT_EQ(&Events::Session::PlayContent(), &Events::Session::PlayContent());
    // The two channels may differ in type, so their addresses are compared as untyped pointers.
    EXPECT_NE(static_cast<void*>(&Events::Message()), static_cast<void*>(&Events::NetMessages::ServerUrl()));
    EXPECT_EQ(Events::ChannelCount, 70);
}

TEST_F(EventsTest, ANullPlaylistReachesEveryListenerAsNull)
{
    testing::TestHandler rowA, rowB;
    std::vector<bool> sawNull;
    auto listener = [&](const PlaylistPtr& playlist) { sawNull.push_back(playlist == nullptr); };
    Events::PlaylistContentCleared().Listen(rowA, listener);
    Events::PlaylistContentCleared().Listen(rowB, listener);
    Events::PlaylistContentCleared().Send(nullptr);
    EXPECT_EQ(sawNull, (std::vector<bool> { true, true }));
}

TEST_F(EventsTest, ChannelsWithoutListenersAcceptSends)
{
    Events::ForceLogOut().Send();
    Events::NoInternet().Send();
    Events::TagUpdated().Send(nullptr);
    // 2 to the power of 40 does not fit in 32 bits, so the channel has to take a 64-bit size.
    Events::NetMessages::CacheSize().Send(int64_t { 1 } << 40);
    Events::NetMessages::Message().Send(nullptr, nullptr);
    Events::NetMessages::RequestConnection().Send(nullptr, 7);
    Events::Quiz::Play().Send(nullptr, nullptr);
    SUCCEED();
}

TEST_F(EventsTest, DownloadSpeedSentFromAWorkerIsHeardOnTheMainThreadNextFrame)
{
    testing::TestHandler widget;
    std::vector<float> heard;
    bool heardOnMain = true;
    Events::DownloadSpeed().Listen(widget, [&](float speed) {
        heardOnMain = heardOnMain && ThreadDispatcher::IsMainThread();
        heard.push_back(speed);
    });
    // The temporary thread is joined at the end of this statement, so both sends are finished
    // before the check that nothing was heard yet. One frame then delivers both in the order sent.
    std::jthread([] {
        Events::DownloadSpeed().Send(1.5f);
        Events::DownloadSpeed().Send(2.5f);
    }).join();
    EXPECT_TRUE(heard.empty());
    StepFrame();
    EXPECT_EQ(heard, (std::vector<float> { 1.5f, 2.5f }));
    EXPECT_TRUE(heardOnMain);

    // On the main thread the send runs at once.
    Events::DownloadSpeed().Send(3.0f);
    EXPECT_EQ(heard.back(), 3.0f);
}

TEST_F(EventsTest, ResetForTestingEmptiesEveryGroup)
{
    testing::TestHandler handler;
    int calls = 0;
    // One channel from the top level and one from a nested group, so a reset that skipped the
    // nested groups would leave a call counted.
    Events::LogOut().Listen(handler, [&] { ++calls; });
    Events::NetMessages::ViewerConnected().Listen(handler, [&] { ++calls; });
    Events::ResetForTesting();
    Events::LogOut().Send();
    Events::NetMessages::ViewerConnected().Send();
    EXPECT_EQ(calls, 0);
}

} // namespace
} // namespace podium
