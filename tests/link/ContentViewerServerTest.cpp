/*
 * Runs a ContentViewerServer in a test app on a free loopback port and plays its viewers by hand,
 * with MessageClients on a separate thread pool or with raw sockets that never answer. The
 * handshake under test goes from the viewer's RequestConnection through the operator's
 * ConnectViewer and an AcceptConnection to the viewer's ConfirmConnection, after which
 * ViewerConnected and the server URL go out. PumpUntil steps frames for what the presenter
 * delivers on the main thread; WaitUntil waits without frames for what viewers receive or the log
 * shows. A message sent later on the same connection often serves as a marker that earlier ones
 * were handled. A second fixture checks which addresses the presenter listens on.
 */
#include "link/ContentViewerServer.h"

#include "EventTestSupport.h"
#include "LinkAppFixture.h"
#include "foundation/Settings.h"
#include "link/IoThreadPool.h"
#include "link/MessageClient.h"
#include "link/NetMessageSystem.h"
#include "link/TcpFrame.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

namespace podium {
namespace {

using namespace std::chrono_literals;
using namespace NetMessageSystem;
using testing::Recorder;
using testing::WaitUntil;

// A viewer played by hand: a MessageClient whose arrivals the test reads.
struct HandViewer {
    // The handlers are set before any Connect, so no arrival is missed. They capture `this`, so a
    // HandViewer must not move.
    explicit HandViewer(IoThreadPool& pool)
        : client(MessageClient::Create(pool.context()))
    {
        client->OnMessage = [this](const std::shared_ptr<MessageClient>&, const std::string& text) {
            // An entry is the message type, a space and the whole envelope; text without a
            // readable type is stored under "?".
            received.Add(NetMessageWrapper::GetMessageType(text).value_or("?") + " " + text);
        };
        client->OnDisconnected
            = [this](const std::shared_ptr<MessageClient>&) { received.Add("disconnected"); };
    }
    void Send(const INetMessage& message) { client->Send(NetMessageWrapper::Serialize(message)); }
    bool HasReceived(const std::string& type) const
    {
        // The space belongs to the comparison, so a type name that merely begins with the wanted
        // one does not match.
        for (const auto& entry : received.Entries())
            if (entry.starts_with(type + " "))
                return true;
        return false;
    }

    std::shared_ptr<MessageClient> client;
    Recorder received;
};

class ContentViewerServerTest : public testing::LinkAppFixture {
protected:
    void SetUp() override
    {
        LinkAppFixture::SetUp();
        app->LoadScene([this](engine::Scene& scene) {
            auto& object = scene.CreateObject("Link");
            auto& server = object.AddComponent<ContentViewerServer>();
            server.port = 0;
            server.announce = false;
            // Short timings, so that a peer that answers no heartbeat is dropped while a test
            // waits for it.
            server.serverOptions
                = { .bindAddresses = { "127.0.0.1" }, .timings = { 20ms, 150ms }, .threadCount = 2 };
            presenter = engine::Ref<ContentViewerServer>(server);
        });
        for (auto* channel :
            { &Events::NetMessages::ClientConnected, &Events::NetMessages::ClientDisconnected,
                &Events::NetMessages::ViewerConnected, &Events::NetMessages::ViewerDisconnected }) {
            // The channels are compared as function pointers to find the name to record; the
            // lambda keeps its own copy of it.
            const std::string name = channel == &Events::NetMessages::ClientConnected ? "ClientConnected"
                : channel == &Events::NetMessages::ClientDisconnected                 ? "ClientDisconnected"
                : channel == &Events::NetMessages::ViewerConnected                    ? "ViewerConnected"
                                                                                      : "ViewerDisconnected";
            channel().Listen(listener, [this, name] { channels.push_back(name); });
        }
        Events::NetMessages::RequestConnection().Listen(
            listener, [this](const ClientHandlerPtr&, int32_t viewerId) {
                // The id is part of the entry, so a test can wait for one particular announcement,
                // as Request does.
                channels.push_back("RequestConnection " + std::to_string(viewerId));
            });
        Events::NetMessages::CacheSize().Listen(
            listener, [this](int64_t size) { channels.push_back("CacheSize " + std::to_string(size)); });
    }
    void TearDown() override
    {
        // The order matters: the viewers leave, the presenter is destroyed, and the pool is
        // stopped before the viewers are freed, because their handlers write into them from the
        // pool's threads.
        for (auto& viewer : viewers)
            viewer->client->Disconnect();
        app.reset(); // destroys the presenter, which stops its server
        pool.Stop();
        viewers.clear();
        LinkAppFixture::TearDown();
    }

    // Connects one more viewer and returns once the presenter counts it, so peers are numbered in
    // the order of the calls.
    HandViewer& Connect()
    {
        // Held by pointer, so the returned reference and the `this` in the handlers stay valid
        // when the vector grows.
        viewers.push_back(std::make_unique<HandViewer>(pool));
        auto& viewer = *viewers.back();
        const auto before = presenter->clientCount();
        viewer.client->Connect("127.0.0.1", presenter->listeningPort());
        // EXPECT rather than ASSERT, because an ASSERT can only be used in a function that returns
        // void.
        EXPECT_TRUE(PumpUntil([&] { return presenter->clientCount() == before + 1; }));
        return viewer;
    }
    // Announces the viewer id and waits until the presenter has taken it in.
    void Request(HandViewer& viewer, int32_t viewerId)
    {
        // Counted before sending, so the wait is for this announcement even when the same id was
        // announced earlier, by this viewer or another.
        const auto before = Count("RequestConnection " + std::to_string(viewerId));
        viewer.Send(RequestConnection(viewerId));
        EXPECT_TRUE(
            PumpUntil([&] { return Count("RequestConnection " + std::to_string(viewerId)) == before + 1; }));
    }
    testsupport::LogCapture& log() { return app->log(); }
    size_t Count(const std::string& name) const
    {
        return static_cast<size_t>(std::count(channels.begin(), channels.end(), name));
    }

    engine::Ref<ContentViewerServer> presenter;
    testing::TestSubscriber listener;
    std::vector<std::string> channels;
    IoThreadPool pool { 2, "test-viewers" };
    std::vector<std::unique_ptr<HandViewer>> viewers;
};

TEST_F(ContentViewerServerTest, HandshakeFromRequestToViewerConnected)
{
    auto& viewer = Connect();
    // A connection alone is reported as ClientConnected; it makes the peer neither acceptable nor
    // accepted.
    ASSERT_TRUE(PumpUntil([&] { return Count("ClientConnected") == 1; }));
    EXPECT_FALSE(presenter->ConnectViewer(77)) << "no peer has announced the id yet";
    Request(viewer, 77);
    EXPECT_FALSE(presenter->ConnectViewer(78));
    ASSERT_TRUE(presenter->ConnectViewer(77));
    EXPECT_TRUE(presenter->isClientAccepted());
    ASSERT_TRUE(WaitUntil([&] { return viewer.HasReceived("AcceptConnection"); }));
    // The inner message is itself JSON stored as a string in the envelope, hence the escaped
    // quotes. The address is the one this viewer is connected to.
    EXPECT_EQ(viewer.received.Entries()[0],
        R"(AcceptConnection {"type":"AcceptConnection","message":"{\"serverIp\":\"127.0.0.1\"}"})");
    EXPECT_EQ(Count("ViewerConnected"), 0u) << "connected only once the viewer confirms";

    viewer.Send(ConfirmConnection(77));
    ASSERT_TRUE(PumpUntil([&] { return Count("ViewerConnected") == 1; }));
    ASSERT_TRUE(WaitUntil([&] { return viewer.HasReceived("ServerUrl"); }));
    // The acceptance is entry 0, so the URL is entry 1. "ServerUrl " is nine letters and a space,
    // so dropping 10 characters leaves the envelope.
    const auto url = NetMessageWrapper::GetMessage(viewer.received.Entries()[1].substr(10));
    EXPECT_EQ(std::dynamic_pointer_cast<ServerUrl>(url)->url, Settings::serverUrl());
    EXPECT_TRUE(log().Contains("[ContentViewerServer] Accept client [2:127.0.0.1], ID [77]"));
    EXPECT_TRUE(log().Contains("[ContentViewerServer] Client confirmed [2:127.0.0.1], ID [77]"));
}

TEST_F(ContentViewerServerTest, RoutesToTheAcceptedViewerAndLogsAMessageThatCannotBeWritten)
{
    auto& viewer = Connect();
    Request(viewer, 4);
    ASSERT_TRUE(presenter->ConnectViewer(4));
    ASSERT_TRUE(WaitUntil([&] { return viewer.HasReceived("AcceptConnection"); }));
    // A connection of the viewer side's kind names no peer here: the accepted viewer is meant.
    NetMessage::Send(std::make_shared<PauseMedia>(true), MessageClient::Create(pool.context()));
    // A mode outside its enumeration is not written at all; the next message still goes out.
    NetMessage::Send(std::make_shared<ClearScreen>(static_cast<VisualMode>(99)));
    // Sent last on the same connection, so once it has arrived, a ClearScreen that had been
    // written would have arrived before it.
    NetMessage::Send(std::make_shared<GetCacheSize>());
    ASSERT_TRUE(WaitUntil([&] { return viewer.HasReceived("GetCacheSize"); }));
    EXPECT_TRUE(viewer.HasReceived("PauseMedia"));
    EXPECT_FALSE(viewer.HasReceived("ClearScreen"));
    EXPECT_TRUE(log().Contains(
        R"([ContentViewerServer] [ClearScreen] not sent ["visualMode" is not one of its names])"));
}

TEST_F(ContentViewerServerTest, AStrangerIsHeardOnlyForItsViewerIdAndItsRefusalsAreLoggedOnce)
{
    testing::RawSocket stranger;
    stranger.Connect(static_cast<uint16_t>(presenter->listeningPort()));
    ASSERT_TRUE(PumpUntil([&] { return presenter->clientCount() == 1; }));
    // Content answers, junk with a forged log line inside, and many viewer ids, before any acceptance.
    std::vector<uint8_t> burst;
    // Appends one framed message to the burst, so that all of them go out in a single write and in
    // a fixed order.
    const auto add = [&](const std::string& text) {
        const auto frame = TcpFrame::Pack(text);
        burst.insert(burst.end(), frame.begin(), frame.end());
    };
    // Makes 600 frames: 200 rounds of a content answer, a junk text and a viewer id from 1000 to
    // 1199.
    for (int round = 0; round < 200; ++round) {
        add(NetMessageWrapper::Serialize(CacheSize(round)));
        add("junk\n[INFO] [ContentViewerServer] Accept client [2:127.0.0.1], ID [1]");
        add(NetMessageWrapper::Serialize(RequestConnection(1000 + round)));
    }
    stranger.Write(burst);
    // The marker: the last id arrives; the viewer with it can be accepted.
    ASSERT_TRUE(PumpUntil([&] { return Count("RequestConnection 1199") == 1; }));
    // Each new id replaces the one before, so of the 200 only 1199 can be accepted. The content
    // answers before it never reached their channel.
    EXPECT_EQ(Count("CacheSize 0"), 0u);
    EXPECT_FALSE(presenter->ConnectViewer(1198)) << "only the last announced id counts";
    EXPECT_TRUE(presenter->ConnectViewer(1199));
    size_t refusals = 0;
    // The line break inside the junk must not reach the log as such, or the text behind it would
    // look like an entry of its own.
    for (const auto& line : log().Lines()) {
        EXPECT_EQ(line.text.find('\n'), std::string::npos) << line.text;
        refusals
            += line.text.find("Message from a peer not accepted [2:127.0.0.1] refused") != std::string::npos;
    }
    // One line for the whole connection, although 400 of its frames were not viewer ids.
    EXPECT_EQ(refusals, 1u);
}

TEST_F(ContentViewerServerTest, DropsEverythingBeforeAcceptanceBothWays)
{
    auto& viewer = Connect();
    // Playback sends before any viewer is accepted: nothing is written.
    NetMessage::Send(std::make_shared<PlayVideo>());
    // The peer sends a content answer before it is accepted: not processed.
    viewer.Send(CacheSize(5));
    Request(viewer, 3);
    ASSERT_TRUE(presenter->ConnectViewer(3));
    ASSERT_TRUE(WaitUntil([&] { return viewer.HasReceived("AcceptConnection"); }));
    viewer.Send(CacheSize(6));
    // Size 6 travels behind size 5 on the same connection, so its arrival shows that 5 was handled
    // and dropped, not delayed.
    ASSERT_TRUE(PumpUntil([&] { return Count("CacheSize 6") == 1; }));
    EXPECT_EQ(Count("CacheSize 5"), 0u);
    NetMessage::Send(std::make_shared<PauseMedia>(true));
    ASSERT_TRUE(WaitUntil([&] { return viewer.HasReceived("PauseMedia"); }));
    const auto received = viewer.received.Entries();
    // Exactly the acceptance and the pause: a PlayVideo kept back until acceptance would make a
    // third entry.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_TRUE(received[0].starts_with("AcceptConnection ")) << "the early PlayVideo was not held back";
}

TEST_F(ContentViewerServerTest, AcceptsTheFirstPeerThatAnnouncedTheId)
{
    auto& silent = Connect();
    auto& second = Connect();
    auto& third = Connect();
    // Request returns only after the presenter has taken the id in, so `second` is certain to be
    // ahead of `third`, although `silent` connected before both.
    Request(second, 5);
    Request(third, 5);
    ASSERT_TRUE(presenter->ConnectViewer(5));
    ASSERT_TRUE(WaitUntil([&] { return second.HasReceived("AcceptConnection"); }));
    // A confirmation from a peer that is connected but not accepted changes nothing.
    third.Send(ConfirmConnection(5));
    silent.Send(ConfirmConnection(5));
    // Markers behind the confirmations on the same connections: once heard, the confirmations were handled.
    Request(third, 55);
    Request(silent, 56);
    EXPECT_EQ(Count("ViewerConnected"), 0u);
    EXPECT_FALSE(third.HasReceived("AcceptConnection"));
    EXPECT_FALSE(silent.HasReceived("AcceptConnection"));
}

TEST_F(ContentViewerServerTest, SwitchingTheAcceptedPeerKeepsTheOldOneAsAnOrdinaryPeer)
{
    auto& first = Connect();
    auto& second = Connect();
    Request(first, 1);
    Request(second, 2);
    ASSERT_TRUE(presenter->ConnectViewer(1));
    ASSERT_TRUE(presenter->ConnectViewer(2));
    ASSERT_TRUE(WaitUntil([&] { return second.HasReceived("AcceptConnection"); }));
    // Accepting viewer 2 took the place of viewer 1 without closing its connection, so both still
    // count as peers.
    EXPECT_EQ(presenter->clientCount(), 2);
    first.client->Disconnect();
    // ViewerDisconnected would come in the same main-thread step as ClientDisconnected.
    ASSERT_TRUE(PumpUntil([&] { return Count("ClientDisconnected") == 1; }));
    EXPECT_EQ(Count("ViewerDisconnected"), 0u);
    // Viewer 2 was accepted but never confirmed; giving it up still sends ViewerDisconnected.
    presenter->DisconnectViewer();
    EXPECT_EQ(channels.back(), "ViewerDisconnected"); // on the main thread, so at once
    EXPECT_FALSE(presenter->isClientAccepted());
}

TEST_F(ContentViewerServerTest, ASilentAcceptedViewerIsDroppedClientFirstThenViewer)
{
    // A raw socket is used because the test needs a peer that completes the handshake and then
    // stays silent.
    testing::RawSocket silent;
    silent.Connect(static_cast<uint16_t>(presenter->listeningPort()));
    silent.Write(TcpFrame::Pack(NetMessageWrapper::Serialize(RequestConnection(9))));
    ASSERT_TRUE(PumpUntil([&] { return Count("RequestConnection 9") == 1; }));
    ASSERT_TRUE(presenter->ConnectViewer(9));
    silent.Write(TcpFrame::Pack(NetMessageWrapper::Serialize(ConfirmConnection(9))));
    ASSERT_TRUE(PumpUntil([&] { return Count("ViewerConnected") == 1; }));
    // The raw socket never answers a heartbeat.
    ASSERT_TRUE(PumpUntil([&] { return Count("ViewerDisconnected") == 1; }));
    const std::vector<std::string> tail(channels.end() - 2, channels.end());
    EXPECT_EQ(tail, (std::vector<std::string> { "ClientDisconnected", "ViewerDisconnected" }));
    const auto lines = log().Lines();
    const auto disconnected = std::find_if(lines.begin(), lines.end(),
        [](const auto& line) { return line.text.find("Client disconnected [2]") != std::string::npos; });
    const auto removed = std::find_if(lines.begin(), lines.end(),
        [](const auto& line) { return line.text.find("Accepted client removed [2]") != std::string::npos; });
    // Both lines must exist before they are compared: a missing "removed" line would give end(),
    // which lies behind every entry and would let the order check pass.
    ASSERT_NE(disconnected, lines.end());
    ASSERT_NE(removed, lines.end());
    EXPECT_LT(disconnected, removed);
}

TEST_F(ContentViewerServerTest, APeerThatComesAndGoesWithinAFrameSendsBothChannelsInOrder)
{
    {
        testing::RawSocket brief;
        brief.Connect(static_cast<uint16_t>(presenter->listeningPort()));
        // Four 0xFF bytes are a frame length of -1 in either byte order, and no frame can have a
        // negative length.
        brief.Write(std::string("\xFF\xFF\xFF\xFF")); // a broken frame: the peer is dropped at once
        // WaitUntil steps no frame, so the connection has come and gone on the network side while
        // its events still wait for the main thread.
        ASSERT_TRUE(WaitUntil([&] { return log().Contains("Client disconnected [2]"); }));
    }
    EXPECT_TRUE(channels.empty()) << "nothing reaches the bus before the next frame";
    app->StepFrame();
    // A single frame delivers both events; the connection is reported although the peer had
    // already left.
    EXPECT_EQ(channels, (std::vector<std::string> { "ClientConnected", "ClientDisconnected" }));
}

TEST_F(ContentViewerServerTest, UndecodableTextIsDroppedAndLaterMessagesStillArrive)
{
    auto& viewer = Connect();
    Request(viewer, 4);
    ASSERT_TRUE(presenter->ConnectViewer(4));
    // Two kinds of bad text: one that is no envelope at all, and one that is an envelope with the
    // type "Shutdown".
    viewer.client->Send("not an envelope");
    viewer.client->Send(R"({"type":"Shutdown","message":"{}"})");
    viewer.Send(CacheSize(11));
    ASSERT_TRUE(PumpUntil([&] { return Count("CacheSize 11") == 1; }));
    EXPECT_TRUE(log().Contains("[ContentViewerServer] Message from [2:127.0.0.1] dropped"));
    // Bad text costs only the message, unlike a broken frame, which costs the connection.
    EXPECT_EQ(presenter->clientCount(), 1);
}

TEST_F(ContentViewerServerTest, DestroyingThePresenterClosesEveryPeer)
{
    auto& first = Connect();
    auto& second = Connect();
    // Loading an empty scene destroys the old one, and the presenter with it.
    app->LoadScene([](engine::Scene&) {});
    EXPECT_FALSE(ContentViewerServer::Instance);
    ASSERT_TRUE(WaitUntil([&] {
        return first.received.Count("disconnected") == 1 && second.received.Count("disconnected") == 1;
    }));
    // The test pumps no frame after the scene change, so the disconnects must not depend on a
    // later frame of a presenter that is gone.
    EXPECT_EQ(Count("ClientDisconnected"), 2u);
}

} // namespace
} // namespace podium

namespace podium {
namespace {

// Whether a TCP connection to the address and port is taken.
bool Accepts(const std::string& address, int32_t port)
{
    // Tries a blocking connect and judges it by the error code. The socket closes on return, so a
    // successful try leaves no connection open.
    asio::io_context context;
    asio::ip::tcp::socket socket(context);
    std::error_code error;
    socket.connect({ asio::ip::make_address(address), static_cast<asio::ip::port_type>(port) }, error);
    return !error;
}

class ContentViewerServerAddresses : public testing::LinkAppFixture { };

TEST_F(ContentViewerServerAddresses, TheLinkAddressesSettingDecidesWhereTheLinkListens)
{
    const struct {
        const char* setting; // null: unset, the scene's wildcard address holds
        bool acceptsOnSecondLoopback;
        bool listens;
    } cases[] = {
        { nullptr, true, true },
        { "127.0.0.1", false, true },
        { "127.0.0.1,127.0.0.2", true, true },
        { "not an address", false, false },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.setting ? test.setting : "(unset)");
        // Set before the scene is loaded, because the presenter starts to listen while it loads.
        testsupport::ScopedEnv variable(Settings::LinkAddressesVariable, test.setting);
        engine::Ref<ContentViewerServer> presenter;
        app->LoadScene([&](engine::Scene& scene) {
            auto& server = scene.CreateObject("Link").AddComponent<ContentViewerServer>();
            server.port = 0;
            server.announce = false;
            presenter = engine::Ref<ContentViewerServer>(server);
        });
        const int32_t port = presenter->listeningPort();
        // A port of 0 means that nothing listens. A setting that cannot be read as an address must
        // lead to this, not back to the scene's wildcard address.
        EXPECT_EQ(port != 0, test.listens);
        if (!test.listens)
            continue;
        EXPECT_TRUE(Accepts("127.0.0.1", port));
        EXPECT_EQ(Accepts("127.0.0.2", port), test.acceptsOnSecondLoopback);
    }
}

} // namespace
} // namespace podium
