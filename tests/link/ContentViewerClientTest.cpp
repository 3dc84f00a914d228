/*
 * Runs a ContentViewerClient in a test app against presenters played by bare MessageServers on two
 * loopback addresses, and checks which connection it accepts, what it ignores and which events it
 * sends. Most tests inject announcements by calling HearAnnouncement, then step frames with
 * PumpUntil for what the app must deliver and use WaitUntil for what the presenters record on
 * their own side. Where a test must show that a message was ignored, it usually sends a marker
 * behind it on the same connection and waits for that. The last test puts a real presenter and
 * viewer into one app and lets them meet through a UDP announcement.
 */
#include "link/ContentViewerClient.h"

#include "EventTestSupport.h"
#include "LinkAppFixture.h"
#include "foundation/Settings.h"
#include "link/ContentViewerServer.h"
#include "link/MessageServer.h"
#include "link/NetMessageSystem.h"

#include <gtest/gtest.h>

namespace podium {
namespace {

using namespace std::chrono_literals;
using namespace NetMessageSystem;
using testing::Recorder;
using testing::WaitUntil;

// A presenter played by hand on one loopback address: a bare MessageServer.
struct HandPresenter {
    // The timings of one and two hours lie far beyond a test's run, so the connections end only
    // when a test or the viewer ends them.
    HandPresenter(const std::string& address, int32_t port)
        : address(address)
        , server(MessageServer::Options {
              .bindAddresses = { address }, .timings = { std::chrono::hours(1), std::chrono::hours(2) } })
    {
        // The handlers are set before Start, so even a connection that arrives at once is
        // recorded. They capture `this`, so the presenter must stay at one address; the fixture
        // holds it by pointer.
        server.OnClientConnected = [this](const std::shared_ptr<ClientHandler>&) { events.Add("connected"); };
        server.OnClientDisconnected
            = [this](const std::shared_ptr<ClientHandler>&) { events.Add("disconnected"); };
        server.Start(port);
    }
    void Send(const INetMessage& message)
    {
        // With no peer registered yet this sends nothing and reports nothing, which is why tests
        // wait for ClientCount before they send.
        for (const auto& peer : server.Clients())
            peer->Send(NetMessageWrapper::Serialize(message));
    }

    std::string address;
    // Declared before the server and so destroyed after it: the server's handlers write here until
    // the server is gone.
    Recorder events;
    MessageServer server;
};

class ContentViewerClientTest : public testing::LinkAppFixture {
protected:
    void SetUp() override
    {
        LinkAppFixture::SetUp();
        first = std::make_unique<HandPresenter>("127.0.0.1", 0);
        // The viewer has one port for all presenters, so the second one takes the port number the
        // first was given, on another address.
        second = std::make_unique<HandPresenter>("127.0.0.2", first->server.port());
        app->LoadScene([this](engine::Scene& scene) {
            auto& object = scene.CreateObject("Link");
            auto& client = object.AddComponent<ContentViewerClient>();
            client.port = first->server.port();
            // No announcements are received from the network; the tests decide when one is heard.
            client.listenForAnnouncements = false;
            viewer = engine::Ref<ContentViewerClient>(client);
        });
        const std::pair<SmartEvent<>& (*)(), const char*> named[] = {
            { &Events::NetMessages::ClientConnected, "ClientConnected" },
            { &Events::NetMessages::ClientDisconnected, "ClientDisconnected" },
            { &Events::NetMessages::ViewerConnected, "ViewerConnected" },
            { &Events::NetMessages::ViewerDisconnected, "ViewerDisconnected" },
        };
        for (const auto& [channel, name] : named)
            channel().Listen(listener, [this, name = std::string(name)] { channels.push_back(name); });
        // Listened to apart from the table above because this channel carries a value, which is
        // kept as two different names.
        Events::NetMessages::PauseMedia().Listen(
            listener, [this](bool pause) { channels.push_back(pause ? "pause" : "resume"); });
    }
    void TearDown() override
    {
        // The app goes first, and the viewer with it, while the presenters it is connected to
        // still exist. A test may have reset `first` already; resetting it again does nothing.
        app.reset();
        first.reset();
        second.reset();
        LinkAppFixture::TearDown();
    }
    size_t Count(const std::string& name) const
    {
        return static_cast<size_t>(std::count(channels.begin(), channels.end(), name));
    }
    // Leaves two connected candidates, neither accepted. Both ends are waited for, because the
    // viewer can report a connection before the presenter has registered the peer, and a Send at
    // that moment would reach nobody.
    void ConnectBoth()
    {
        viewer->HearAnnouncement("127.0.0.1");
        viewer->HearAnnouncement("127.0.0.2");
        ASSERT_TRUE(PumpUntil([&] { return Count("ClientConnected") == 2; }));
        ASSERT_TRUE(
            WaitUntil([&] { return first->server.ClientCount() == 1 && second->server.ClientCount() == 1; }));
    }

    std::unique_ptr<HandPresenter> first;
    std::unique_ptr<HandPresenter> second;
    engine::Ref<ContentViewerClient> viewer;
    testing::TestSubscriber listener;
    // What was heard, in order of arrival; tests count names in it and compare its tail.
    std::vector<std::string> channels;
};

TEST_F(ContentViewerClientTest, TheFirstPresenterToAcceptWinsAndTheOtherIsClosed)
{
    ConnectBoth();
    EXPECT_EQ(viewer->connectionsCount(), 2);
    first->Send(AcceptConnection("127.0.0.1"));
    ASSERT_TRUE(PumpUntil([&] { return Count("ViewerConnected") == 1; }));
    // The losing presenter sees its connection closed from the viewer's side; the viewer's own
    // count is waited for separately, since the two ends notice at different moments.
    ASSERT_TRUE(WaitUntil([&] { return second->events.Count("disconnected") == 1; }));
    ASSERT_TRUE(PumpUntil([&] { return viewer->connectionsCount() == 1; }));
    EXPECT_EQ(viewer->acceptedConnection()->ServerIp(), "127.0.0.1");

    // Another acceptance, from the same presenter or not, changes nothing. The pause that follows it on
    // the same connection is the marker: once it is heard, the acceptance before it was handled.
    first->Send(AcceptConnection("127.0.0.1"));
    first->Send(PauseMedia(true));
    ASSERT_TRUE(PumpUntil([&] { return Count("pause") == 1; }));
    EXPECT_EQ(Count("ViewerConnected"), 1u);
    // New announcements are ignored while accepted: no client is even made for them.
    viewer->HearAnnouncement("127.0.0.2");
    EXPECT_EQ(viewer->connectionsCount(), 1);
    EXPECT_EQ(second->server.ClientCount(), 0);
}

TEST_F(ContentViewerClientTest, AnAcceptanceCountsOnlyOnTheConnectionToThePresenterItNames)
{
    ConnectBoth();
    second->Send(AcceptConnection("127.0.0.1")); // the second presenter names the first
    // The marker: a second misnamed acceptance, whose dropped line shows the first was handled.
    second->Send(AcceptConnection("127.0.0.3"));
    ASSERT_TRUE(PumpUntil([&] { return app->log().Contains("Acceptance naming [127.0.0.3]"); }));
    EXPECT_TRUE(app->log().Contains("Acceptance naming [127.0.0.1] arrived from [127.0.0.2]: dropped"));
    EXPECT_EQ(Count("ViewerConnected"), 0u);
    EXPECT_FALSE(viewer->acceptedConnection());
    EXPECT_EQ(viewer->connectionsCount(), 2);
}

// The two presenters send different values, so the recorded name tells the sender: "pause" could
// come only from the first, "resume" only from the accepted second.
TEST_F(ContentViewerClientTest, ContentMessagesCountOnlyAfterAcceptanceAndOnlyFromThatPresenter)
{
    ConnectBoth();
    first->Send(PauseMedia(true)); // before acceptance: ignored
    second->Send(AcceptConnection("127.0.0.2"));
    ASSERT_TRUE(PumpUntil([&] { return Count("ViewerConnected") == 1; }));
    second->Send(PauseMedia(false));
    ASSERT_TRUE(PumpUntil([&] { return Count("resume") == 1; }));
    EXPECT_EQ(Count("pause"), 0u);
}

TEST_F(ContentViewerClientTest, LosingTheAcceptedPresenterSendsViewerThenClientDisconnected)
{
    viewer->HearAnnouncement("127.0.0.1");
    ASSERT_TRUE(PumpUntil([&] { return Count("ClientConnected") == 1; }));
    ASSERT_TRUE(WaitUntil([&] { return first->server.ClientCount() == 1; })); // the presenter's side too
    first->Send(AcceptConnection("127.0.0.1"));
    ASSERT_TRUE(PumpUntil([&] { return Count("ViewerConnected") == 1; }));
    first->server.Clients()[0]->Disconnect();
    // ClientDisconnected is the later of the two events, so once it is heard the last two entries
    // are complete. The presenter's component sends its pair in the opposite order.
    ASSERT_TRUE(PumpUntil([&] { return Count("ClientDisconnected") == 1; }));
    const std::vector<std::string> tail(channels.end() - 2, channels.end());
    EXPECT_EQ(tail, (std::vector<std::string> { "ViewerDisconnected", "ClientDisconnected" }));
    // Searching again: the next announcement opens a new connection.
    viewer->HearAnnouncement("127.0.0.1");
    ASSERT_TRUE(PumpUntil([&] { return Count("ClientConnected") == 2; }));
}

TEST_F(ContentViewerClientTest, ARefusingPresenterIsTriedAgainAtEachAnnouncement)
{
    // Read before the presenter is destroyed, because the log lines counted below contain it.
    const auto port = first->server.port();
    first.reset(); // nobody listens on 127.0.0.1 any more
    for (int attempt = 1; attempt <= 3; ++attempt) {
        viewer->HearAnnouncement("127.0.0.1");
        // Each round waits until the failed candidate is gone, so the next announcement starts
        // with none.
        ASSERT_TRUE(PumpUntil([&] { return viewer->connectionsCount() == 0; }));
    }
    size_t attempts = 0;
    for (const auto& line : app->log().Lines())
        attempts += line.text == "[MessageClient] Connecting [127.0.0.1:" + std::to_string(port) + "]";
    EXPECT_EQ(attempts, 3u);
    EXPECT_TRUE(app->log().Contains("[ContentViewerClient] Connection to server [127.0.0.1] failed ["));
}

TEST_F(ContentViewerClientTest, UsesOnlyDottedAddressesAndAtMostSixteenCandidates)
{
    using namespace std::string_literals;
    for (const auto& text : { "localhost"s, "example.org"s, "127.0.0"s, ""s, "::1"s, "127.0.0.1 "s,
             "127.0.0.1\0junk"s, "127.0.0.01"s, "127.0.0.1\n"s })
        viewer->HearAnnouncement(text);
    EXPECT_EQ(viewer->connectionsCount(), 0);
    // A listener on every loopback address that never answers: each candidate stays connected.
    asio::io_context context;
    asio::ip::tcp::acceptor quiet(context, { asio::ip::make_address("0.0.0.0"), 0 });
    // Nothing calls accept; the system completes the connections and queues them, and a backlog of
    // 64 has room for all 20 addresses.
    quiet.listen(64);
    viewer->port = quiet.local_endpoint().port();
    for (int index = 1; index <= 20; ++index)
        viewer->HearAnnouncement("127.0.3." + std::to_string(index));
    // Checked before any frame is pumped, so candidates that are still connecting count towards
    // the limit as well. The announcements beyond it are ignored, not queued: the count is the
    // same after all have connected.
    EXPECT_EQ(viewer->connectionsCount(), static_cast<int32_t>(ContentViewerClient::MaxCandidates));
    ASSERT_TRUE(PumpUntil([&] { return Count("ClientConnected") == ContentViewerClient::MaxCandidates; }));
    EXPECT_EQ(viewer->connectionsCount(), static_cast<int32_t>(ContentViewerClient::MaxCandidates));
}

// Both ends of the link in one process, found through a real announcement on loopback.
class LinkEnds : public testing::LinkAppFixture { };

TEST_F(LinkEnds, FindEachOtherByAnnouncementAndCompleteTheHandshake)
{
    const int32_t announcePort = testing::FreeUdpPort();
    ServerIpBroadcaster::SetAddressProviderForTesting(
        [] { return std::vector<std::string> { "127.0.0.1" }; });
    ServerIpBroadcaster::SetReceiverBindAddressForTesting("127.0.0.255");
    engine::Ref<ContentViewerServer> presenter;
    engine::Ref<ContentViewerClient> viewer;
    app->LoadScene([&](engine::Scene& scene) {
        auto& server = scene.CreateObject("Presenter").AddComponent<ContentViewerServer>();
        server.port = 0;
        server.ipBroadcasterPort = announcePort;
        server.serverOptions.bindAddresses = { "127.0.0.1" };
        presenter = engine::Ref<ContentViewerServer>(server);
        auto& client = scene.CreateObject("Viewer").AddComponent<ContentViewerClient>();
        client.ipBroadcasterPort = announcePort;
        viewer = engine::Ref<ContentViewerClient>(client);
    });
    // Port 0 lets the system choose, so the number is known only once the presenter listens; the
    // viewer gets it before the first frame is pumped.
    viewer->port = presenter->listeningPort();
    // The viewer's own half of the handshake, as a viewer app does it.
    testing::TestSubscriber viewerApp;
    // Both ends share the event channels in this process, so this also runs when the presenter
    // reports its new peer, and the id can go out more than once.
    Events::NetMessages::ClientConnected().Listen(viewerApp, [&] {
        for (const auto& connection : viewer->connections())
            NetMessage::Send(std::make_shared<RequestConnection>(31), connection);
    });
    // ViewerConnected comes twice here: from the viewer when it is accepted, then from the
    // presenter when it is confirmed. The flag keeps the second from sending another confirmation.
    bool confirmed = false;
    Events::NetMessages::ViewerConnected().Listen(viewerApp, [&] {
        if (const auto accepted = viewer->acceptedConnection(); accepted && !confirmed) {
            confirmed = true;
            NetMessage::Send(std::make_shared<ConfirmConnection>(31), accepted);
        }
    });
    std::string serverUrl;
    Events::NetMessages::ServerUrl().Listen(viewerApp, [&](const std::string& url) { serverUrl = url; });

    // The viewer hears the announcement, connects and announces its id; the operator types it.
    ASSERT_TRUE(PumpUntil([&] { return presenter->ConnectViewer(31); }));
    // The presenter sends its URL only after the confirmation, so its arrival shows that the whole
    // handshake is done.
    ASSERT_TRUE(PumpUntil([&] { return !serverUrl.empty(); }));
    EXPECT_EQ(serverUrl, Settings::serverUrl());
    EXPECT_TRUE(presenter->isClientAccepted());
    ASSERT_TRUE(viewer->acceptedConnection());
    EXPECT_EQ(viewer->acceptedConnection()->ServerIp(), "127.0.0.1");
    EXPECT_TRUE(app->log().Contains("[ContentViewerServer] Client confirmed [2:127.0.0.1], ID [31]"));
    EXPECT_TRUE(app->log().Contains("[ContentViewerClient] Connection accepted by server [127.0.0.1]"));

    // Content flows from the presenter to the accepted viewer.
    bool paused = false;
    Events::NetMessages::PauseMedia().Listen(viewerApp, [&](bool pause) { paused = pause; });
    // No connection is named, so the presenter sends it to the viewer it has accepted.
    NetMessage::Send(std::make_shared<PauseMedia>(true));
    ASSERT_TRUE(PumpUntil([&] { return paused; }));
}

} // namespace
} // namespace podium
