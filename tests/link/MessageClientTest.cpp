/*
 * Drives a MessageClient over real loopback connections and compares the callbacks it makes with
 * exact lists of text. RecordingClient turns each callback into one entry of a Recorder, while the
 * far end is either a real MessageServer or a RawPresenter whose bytes the test reads and writes
 * itself. Callbacks arrive while the test thread runs on, so a test waits for an event or a state
 * before it asserts. Where a test must show that nothing else happened, it sends a marker frame:
 * frames keep their order, so once the marker is through, whatever came before it has been
 * handled.
 */
#include "link/MessageClient.h"

#include "BoundedReads.h"
#include "LinkTestSupport.h"
#include "link/IoThreadPool.h"
#include "link/MessageServer.h"
#include "link/TcpFrame.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace podium {
namespace {

using namespace std::chrono_literals;
using testing::LogCapture;
using testing::Recorder;
using testing::WaitUntil;

// A viewer-side client on its own pool, recording its callbacks.
struct RecordingClient {
    // The handlers capture this, so the object has to stay where it was built. They are set before
    // a test can call Connect, which means no callback can find them empty.
    RecordingClient()
        : pool(1, "test-viewer")
        , client(MessageClient::Create(pool.context()))
    {
        client->OnConnected = [this](const std::shared_ptr<MessageClient>& self) {
            // A flag that lags behind its callback changes the recorded text to "connected (still
            // connecting)", and the exact comparisons in the tests then fail. OnDisconnected uses
            // the same trick with IsConnected().
            events.Add(std::string("connected") + (self->IsConnecting() ? " (still connecting)" : ""));
        };
        client->OnConnectFailed
            = [this](const std::shared_ptr<MessageClient>&, const std::string&) { events.Add("failed"); };
        client->OnDisconnected = [this](const std::shared_ptr<MessageClient>& self) {
            events.Add(std::string("disconnected") + (self->IsConnected() ? " (still connected)" : ""));
        };
        client->OnMessage = [this](const std::shared_ptr<MessageClient>&, const std::string& text) {
            events.Add("message " + text);
        };
    }
    ~RecordingClient()
    {
        // Closing and stopping happen in the destructor body, while all the members still exist,
        // because a late callback would write into events through the captured pointer.
        client->Disconnect();
        pool.Stop();
    }
    bool WaitForEvent(const std::string& event)
    {
        return testsupport::WaitUntil("the event \"" + event + "\"", [&] { return events.Count(event) > 0; });
    }

    // Members are destroyed in reverse order, so the recorder outlives the pool and the client
    // that feed it. The pool in turn comes before the client, which is created from its context.
    Recorder events;
    IoThreadPool pool;
    std::shared_ptr<MessageClient> client;
};

// A hand-driven presenter end: a loopback acceptor whose one connection the test reads and writes.
struct RawPresenter {
    // Port 0 lets the system pick a free port, which port() reads back. The acceptor listens from
    // here on, so a client's connection can complete in the listen queue before the test calls
    // Accept().
    RawPresenter()
        : acceptor(context, { asio::ip::make_address("127.0.0.1"), 0 })
        , socket(context)
    {
    }
    uint16_t port() const { return acceptor.local_endpoint().port(); }
    void Accept() { testing::Accept(acceptor, socket); }
    void Write(const std::vector<uint8_t>& bytes) { asio::write(socket, asio::buffer(bytes)); }
    std::string ReadFrame() { return testing::ReadFrame(socket); }

    // Declared before the acceptor and the socket, since both are built on it and must be gone
    // before it is.
    asio::io_context context;
    asio::ip::tcp::acceptor acceptor;
    asio::ip::tcp::socket socket;
};

TEST(MessageClientConnect, ExchangesMessagesWithAMessageServer)
{
    Recorder serverMessages; // outlives the server, whose threads write into it until it stops
    MessageServer server(MessageServer::Options { .bindAddresses = { "127.0.0.1" } });
    server.OnMessage = [&](const std::shared_ptr<ClientHandler>& peer, const std::string& text) {
        serverMessages.Add(text);
        peer->Send("echo " + text);
    };
    // The handler is in place before Start, after which the server's threads may call it.
    server.Start(0);

    RecordingClient viewer;
    viewer.client->Connect("127.0.0.1", server.port());
    ASSERT_TRUE(viewer.WaitForEvent("connected"));
    EXPECT_TRUE(viewer.client->IsConnected());
    EXPECT_EQ(viewer.client->ServerIp(), "127.0.0.1");
    EXPECT_EQ(viewer.client->ClientIp(), "127.0.0.1");
    viewer.client->Send("hello");
    ASSERT_TRUE(viewer.WaitForEvent("message echo hello"));
    // No wait is needed: the server adds the text before it sends the echo, so an echo that has
    // arrived proves the entry is there.
    EXPECT_EQ(serverMessages.Entries(), std::vector<std::string> { "hello" });
}

TEST(MessageClientConnect, IsIgnoredWhileConnectingOrConnected)
{
    RawPresenter presenter;
    RecordingClient viewer;
    viewer.client->Connect("127.0.0.1", presenter.port());
    // The first connection may already have completed through the listen queue, so this call can
    // find either state. Both must ignore it.
    viewer.client->Connect("127.0.0.1", presenter.port() + 1); // still connecting: ignored
    presenter.Accept();
    ASSERT_TRUE(viewer.WaitForEvent("connected"));
    viewer.client->Connect("127.0.0.1", presenter.port() + 1); // connected: ignored
    // Had either later call been taken up, the client would now report the port one higher.
    EXPECT_EQ(viewer.client->ServerPort(), presenter.port());
    // Markers both ways on the first connection: it still carries frames, and nothing came before them.
    presenter.Write(TcpFrame::Pack(std::string_view("marker")));
    ASSERT_TRUE(viewer.WaitForEvent("message marker"));
    viewer.client->Send("after");
    EXPECT_EQ(presenter.ReadFrame(), "after");
    // The exact list also shows that the ignored calls gave neither a "failed" nor a second
    // "connected".
    EXPECT_EQ(viewer.events.Entries(), (std::vector<std::string> { "connected", "message marker" }));
}

TEST(MessageClientConnect, RefusedConnectionFailsOnceWithoutDisconnect)
{
    LogCapture log;
    uint16_t closedPort = 0;
    {
        // Binds a port only to learn its number. The acceptor is gone at the end of this block, so
        // a connection to that port is refused.
        RawPresenter nobody;
        closedPort = nobody.port();
    }
    RecordingClient viewer;
    viewer.client->Connect("127.0.0.1", closedPort);
    ASSERT_TRUE(viewer.WaitForEvent("failed"));
    // The event is recorded inside the callback, and the connecting state may be cleared only
    // after it returns, hence a wait instead of a plain check.
    ASSERT_TRUE(WaitUntil([&] { return !viewer.client->IsConnecting(); }));
    EXPECT_EQ(viewer.events.Entries(), std::vector<std::string> { "failed" });
    EXPECT_EQ(log.CountLine("[MessageClient] Connecting [127.0.0.1:" + std::to_string(closedPort) + "]"), 1);
    EXPECT_TRUE(log.Contains("[MessageClient] Connection failed ["));

    // A failed attempt leaves the client idle and able to try again.
    viewer.client->Connect("not an address", 1);
    // Text that is no IP address is reported through the same callback as a refusal, so the count
    // goes from 1 to 2.
    ASSERT_TRUE(WaitUntil([&] { return viewer.events.Count("failed") == 2; }));
}

TEST(MessageClientHeartbeat, AnswersEachHeartbeatWithOneOfItsOwn)
{
    RawPresenter presenter;
    RecordingClient viewer;
    viewer.client->Connect("127.0.0.1", presenter.port());
    presenter.Accept();
    ASSERT_TRUE(viewer.WaitForEvent("connected"));
    for (int index = 0; index < 3; ++index)
        presenter.Write(TcpFrame::HeartbeatPacket());
    // Frames are handled in order, so when this message shows up the client has already dealt with
    // all three heartbeats, and its answers must precede the "after" sent next.
    presenter.Write(TcpFrame::Pack(std::string_view("marker")));
    ASSERT_TRUE(viewer.WaitForEvent("message marker"));
    viewer.client->Send("after");
    // Exactly three answers, then the client's own frame: no heartbeat of its own making.
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(presenter.ReadFrame(), "");
    // A heartbeat is a frame of length zero and reads as an empty string. A fourth one from the
    // client would turn up here in place of "after".
    EXPECT_EQ(presenter.ReadFrame(), "after");
}

TEST(MessageClientDisconnect, PresenterClosingCallsOnDisconnectedOnceWhileNotConnected)
{
    RawPresenter presenter;
    RecordingClient viewer;
    viewer.client->Connect("127.0.0.1", presenter.port());
    presenter.Accept();
    ASSERT_TRUE(viewer.WaitForEvent("connected"));
    presenter.socket.close();
    ASSERT_TRUE(viewer.WaitForEvent("disconnected"));
    // The connection has already ended, so this call must not add a second "disconnected".
    viewer.client->Disconnect();
    EXPECT_EQ(viewer.events.Entries(), (std::vector<std::string> { "connected", "disconnected" }));
}

TEST(MessageClientDisconnect, OnAnIdleClientDoesNothing)
{
    LogCapture log;
    RecordingClient viewer;
    viewer.client->Disconnect();
    EXPECT_TRUE(viewer.events.Entries().empty());
    // Even the log has to stay empty: disconnecting without a connection is not an event worth a
    // line.
    EXPECT_TRUE(log.Lines().empty());
}

TEST(MessageClientDisconnect, BadLengthFromThePresenterEndsTheConnection)
{
    RawPresenter presenter;
    RecordingClient viewer;
    viewer.client->Connect("127.0.0.1", presenter.port());
    presenter.Accept();
    ASSERT_TRUE(viewer.WaitForEvent("connected"));
    // Only the length field is sent. The client has to decide from it alone, because waiting for
    // the payload would keep the connection open.
    presenter.Write(testing::LengthBytes(TcpFrame::MaxPayloadLength + 1));
    ASSERT_TRUE(viewer.WaitForEvent("disconnected"));
}

TEST(MessageClientDisconnect, TheLogSaysWhyTheConnectionEndedBeforeItEnds)
{
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string logged;
    } cases[] = {
        { "bad length", testing::LengthBytes(TcpFrame::MaxPayloadLength + 1),
            "[MessageClient] Presenter [127.0.0.1] sent a frame length of "
                + std::to_string(TcpFrame::MaxPayloadLength + 1) + " bytes, outside 0 to "
                + std::to_string(TcpFrame::MaxPayloadLength) + ": disconnected" },
        { "failing handler", TcpFrame::Pack("fail"),
            "[MessageClient] Handling a message from the presenter [127.0.0.1] failed [no such control]: "
            "disconnected" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        LogCapture log;
        RawPresenter presenter;
        RecordingClient viewer;
        // Keeps the recording handler so that the replacement below can pass on text it does not
        // fail on. The swap is made before Connect, while no callback can be running.
        const auto record = viewer.client->OnMessage;
        viewer.client->OnMessage = [&](const std::shared_ptr<MessageClient>& self, const std::string& text) {
            if (text == "fail")
                throw std::runtime_error("no such control");
            record(self, text);
        };
        viewer.client->Connect("127.0.0.1", presenter.port());
        presenter.Accept();
        ASSERT_TRUE(viewer.WaitForEvent("connected"));
        presenter.Write(test.bytes);
        ASSERT_TRUE(viewer.WaitForEvent("disconnected"));
        // Checked at once after the "disconnected" event, without a wait, so the reason must be in
        // the log before OnDisconnected is called.
        EXPECT_TRUE(log.Contains(test.logged)) << ::testing::PrintToString(log.Lines());
    }
}

TEST(MessageClientReuse, AStaleConnectionNeverClosesTheNewerOne)
{
    Recorder serverEvents; // outlives the server, whose threads write into it until it stops
    MessageServer server(MessageServer::Options { .bindAddresses = { "127.0.0.1" } });
    server.OnClientConnected = [&](const std::shared_ptr<ClientHandler>& peer) {
        serverEvents.Add("connected " + std::to_string(peer->Id()));
    };
    server.OnMessage = [&](const std::shared_ptr<ClientHandler>& peer, const std::string& text) {
        serverEvents.Add(std::to_string(peer->Id()) + " " + text);
    };
    server.Start(0);
    RecordingClient viewer;
    // The server numbers its peers from 2, so these 20 rounds use ids 2 to 21 and the connection
    // made after them gets 22.
    for (int round = 0; round < 20; ++round) {
        viewer.client->Connect("127.0.0.1", server.port());
        // Waits on the state, not on the "connected" event: from the second round on, the entry of
        // an earlier round would satisfy WaitForEvent at once.
        ASSERT_TRUE(WaitUntil([&] { return viewer.client->IsConnected(); }));
        viewer.client->Disconnect();
    }
    viewer.client->Connect("127.0.0.1", server.port());
    ASSERT_TRUE(WaitUntil([&] { return viewer.client->IsConnected(); }));
    ASSERT_TRUE(WaitUntil([&] { return serverEvents.Count("connected 22") == 1; }));
    // Every old connection's loops have had time to end; the newest one still carries messages.
    ASSERT_TRUE(WaitUntil([&] { return server.ClientCount() == 1; }));
    viewer.client->Send("still here");
    ASSERT_TRUE(WaitUntil([&] { return serverEvents.Count("22 still here") == 1; }));
    EXPECT_TRUE(viewer.client->IsConnected());
    // One for each of the 20 rounds. A 21st would mean that the end of an old connection was
    // reported for the newest one.
    EXPECT_EQ(viewer.events.Count("disconnected"), 20u);
}

} // namespace
} // namespace podium
