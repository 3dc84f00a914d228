/*
 * Runs a MessageServer on loopback and talks to it through raw sockets, so framing, heartbeats,
 * limits and shutdown are tested at the level of bytes. RecordingServer turns the callbacks into
 * text that carries the peer's id, and the tests wait for such entries before they go on. Ids
 * start at 2 and follow the accept order, so a test that relies on an id first waits for the
 * previous peer to be connected. Refusals and dropped peers are checked from both sides: an event
 * or log line at the server, and the end of the stream at the socket.
 */
#include "link/MessageServer.h"

#include "BoundedReads.h"
#include "LinkTestSupport.h"
#include "link/TcpFrame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <stdexcept>
#include <thread>

namespace podium {
namespace {

using namespace std::chrono_literals;
using testing::LengthBytes;
using testing::RawSocket;
using testing::ReadBytes;
using testing::ReadFrame;
using testing::ReadsEndOfStream;
using testing::Recorder;
using testing::WaitUntil;

// A loopback server whose callbacks write what they see into a recorder.
struct RecordingServer {
    // The first timing is the gap between heartbeats and the second the silence after which a peer
    // is dropped. With hours for both, neither plays a part in a test unless it passes its own
    // values.
    explicit RecordingServer(ClientHandler::Timings timings = { 1h, 2h })
        : server(
            MessageServer::Options { .bindAddresses = { "127.0.0.1" }, .timings = timings, .threadCount = 2 })
    {
        server.OnClientConnected = [this](const std::shared_ptr<ClientHandler>& peer) {
            events.Add("connected " + std::to_string(peer->Id()));
        };
        server.OnClientDisconnected = [this](const std::shared_ptr<ClientHandler>& peer) {
            // The suffix makes an entry differ from the expected text if the callback runs while
            // the peer still counts as connected.
            events.Add(
                "disconnected " + std::to_string(peer->Id()) + (peer->IsConnected() ? " (still open)" : ""));
        };
        server.OnMessage = [this](const std::shared_ptr<ClientHandler>& peer, const std::string& text) {
            events.Add("message " + std::to_string(peer->Id()) + " " + text);
        };
        // Comes last because peers may connect, and callbacks run on the server's threads, as soon
        // as it returns. Port 0 asks the system for a free port.
        server.Start(0);
    }
    uint16_t port() const { return static_cast<uint16_t>(server.port()); }
    bool WaitForEvent(const std::string& event)
    {
        return testsupport::WaitUntil("the event \"" + event + "\"", [&] { return events.Count(event) > 0; });
    }

    // Declared before the server so that it is destroyed after it: the server's threads write here
    // until they have stopped.
    Recorder events;
    MessageServer server;
};

TEST(MessageServerPeers, GetIdsFromTwoInAcceptOrderAndNeverReuseThem)
{
    RecordingServer host;
    RawSocket first;
    first.Connect(host.port());
    // Waiting before the next socket connects fixes the accept order, and with it which socket
    // gets which id.
    ASSERT_TRUE(host.WaitForEvent("connected 2"));
    RawSocket second;
    second.Connect(host.port());
    ASSERT_TRUE(host.WaitForEvent("connected 3"));
    first.Close();
    ASSERT_TRUE(host.WaitForEvent("disconnected 2"));
    RawSocket third;
    third.Connect(host.port());
    ASSERT_TRUE(host.WaitForEvent("connected 4"));
    // Ids 3 and 4 remain. The third peer took 4 although 2 had been freed, so an old id cannot
    // come to mean a different peer.
    EXPECT_EQ(host.server.ClientCount(), 2);
    const auto clients = host.server.Clients();
    ASSERT_EQ(clients.size(), 2u);
    EXPECT_EQ(clients[0]->Id(), 3);
    EXPECT_EQ(clients[1]->Id(), 4);
    EXPECT_EQ(clients[0]->ClientIp(), "127.0.0.1");
    EXPECT_EQ(clients[0]->ServerIp(), "127.0.0.1");
    EXPECT_EQ(host.server.GetClient(2), nullptr);
    EXPECT_EQ(host.server.GetClient(3), clients[0]);
}

TEST(MessageServerFrames, ArriveWholeWhenSplitOverSegmentsOrPackedIntoOne)
{
    RecordingServer host;
    RawSocket peer;
    peer.Connect(host.port());
    ASSERT_TRUE(host.WaitForEvent("connected 2"));

    // One frame written a byte at a time (no-delay makes each its own segment).
    for (uint8_t byte : TcpFrame::Pack(std::string_view("split")))
        peer.Write(std::vector<uint8_t> { byte });
    // Three frames and a heartbeat in one write.
    std::vector<uint8_t> packed;
    for (const char* text : { "one", "two", "three" }) {
        const auto frame = TcpFrame::Pack(std::string_view(text));
        packed.insert(packed.end(), frame.begin(), frame.end());
    }
    // Taking begin and end from two separate calls needs HeartbeatPacket() to return a reference
    // to one lasting object.
    packed.insert(packed.end(), TcpFrame::HeartbeatPacket().begin(), TcpFrame::HeartbeatPacket().end());
    peer.Write(packed);
    // One "connected" and four messages make five. The heartbeat is consumed without a callback
    // and adds no entry.
    ASSERT_TRUE(WaitUntil([&] { return host.events.Size() >= 5; }));
    EXPECT_EQ(host.events.Entries(),
        (std::vector<std::string> {
            "connected 2", "message 2 split", "message 2 one", "message 2 two", "message 2 three" }));
}

TEST(MessageServerFrames, BadLengthDropsThePeerWithoutReadingFurther)
{
    // Lengths on both sides of the allowed range, 0 to MaxPayloadLength. The field is signed, so a
    // check of the upper limit alone would let -1 through.
    const struct {
        const char* name;
        int32_t length;
    } cases[] = { { "minus one", -1 }, { "largest int", 0x7FFFFFFF },
        { "limit plus one", TcpFrame::MaxPayloadLength + 1 } };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        RecordingServer host;
        RawSocket peer;
        peer.Connect(host.port());
        ASSERT_TRUE(host.WaitForEvent("connected 2"));
        peer.Write(LengthBytes(test.length));
        // Bytes that a server reading on would take for a payload or for the next length field.
        peer.Write(std::string(64, 'x'));
        ASSERT_TRUE(host.WaitForEvent("disconnected 2"));
        EXPECT_TRUE(ReadsEndOfStream(peer.socket()));
        EXPECT_EQ(host.server.ClientCount(), 0);
        // The two entries are "connected 2" and "disconnected 2".
        EXPECT_EQ(host.events.Size(), 2u) << "no message may come out of a broken stream";
    }
}

TEST(MessageServerFrames, APeerNotAcceptedIsCappedSmallAndTheRefusalIsLoggedOnce)
{
    testing::LogCapture log;
    RecordingServer host;
    RawSocket stranger;
    stranger.Connect(host.port());
    ASSERT_TRUE(host.WaitForEvent("connected 2"));
    RawSocket viewer;
    viewer.Connect(host.port());
    ASSERT_TRUE(host.WaitForEvent("connected 3"));
    // Peers start out as not accepted. Only id 3 is raised here, so the two connections differ in
    // nothing but this flag.
    host.server.GetClient(3)->SetAccepted(true);

    // The accepted viewer may send large frames; the stranger may not, whatever follows its header.
    const std::string large(TcpFrame::MaxUnacceptedPayloadLength + 1, 'v');
    viewer.Write(TcpFrame::Pack(large));
    // The entry holds the whole text of 4097 characters, which shows that the frame came through
    // uncut.
    ASSERT_TRUE(host.WaitForEvent("message 3 " + large));
    // 4096 + 1 = 4097, one byte above what a peer not accepted may announce and well within what
    // id 3 has just sent. The header alone is enough for the refusal.
    stranger.Write(LengthBytes(TcpFrame::MaxUnacceptedPayloadLength + 1));
    stranger.Write(std::string(64, 'x'));
    ASSERT_TRUE(host.WaitForEvent("disconnected 2"));
    EXPECT_TRUE(ReadsEndOfStream(stranger.socket()));
    const auto lines = log.Texts();
    // Counts whole lines equal to this text and expects exactly one, so the 64 bytes sent after
    // the header must not cause a second report.
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                  "[ClientHandler] Peer [2:127.0.0.1] sent a frame length of 4097 bytes, outside 0 to 4096: "
                  "disconnected"),
        1);
    EXPECT_EQ(host.server.ClientCount(), 1);
}

TEST(MessageServerFrames, AHandlerThatThrowsDropsOnlyThatPeerAndTheLogNamesWhatItThrew)
{
    const struct {
        const char* name;
        // A function and not a stored exception, so that each case can throw its own type,
        // including one that does not derive from std::exception.
        std::function<void()> fail;
        std::string logged;
    } cases[] = {
        { "standard exception", [] { throw std::runtime_error("no such control"); }, "[no such control]" },
        { "other type", [] { throw 7; }, "[unknown exception of type int]" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        testing::LogCapture log;
        RecordingServer host;
        const auto record = host.server.OnMessage;
        // Replaced after Start but before the first peer connects, so no server thread can be
        // calling the old handler meanwhile.
        host.server.OnMessage = [&](const std::shared_ptr<ClientHandler>& peer, const std::string& text) {
            if (text == "fail")
                test.fail();
            record(peer, text);
        };
        RawSocket failing;
        failing.Connect(host.port());
        ASSERT_TRUE(host.WaitForEvent("connected 2"));
        RawSocket other;
        other.Connect(host.port());
        ASSERT_TRUE(host.WaitForEvent("connected 3"));

        failing.Write(TcpFrame::Pack("fail"));
        ASSERT_TRUE(host.WaitForEvent("disconnected 2"));
        EXPECT_TRUE(failing.ReadsEndOfStream());
        EXPECT_TRUE(log.Contains("[ClientHandler] Handling a message from peer [2:127.0.0.1] failed "
            + test.logged + ": disconnected"));
        // Sent only after the other peer is gone: the exception must not have ended the thread or
        // the loop that serves this one.
        other.Write(TcpFrame::Pack("still here"));
        ASSERT_TRUE(host.WaitForEvent("message 3 still here"));
        EXPECT_EQ(host.server.ClientCount(), 1);
    }
}

TEST(MessageServerPeers, PastTheLimitOfPeersNotAcceptedTheOldestIsDropped)
{
    testing::LogCapture log;
    // The limit counts only peers not accepted, so with one accepted peer the server may hold 1 +
    // 3 = 4.
    MessageServer server(MessageServer::Options {
        .bindAddresses = { "127.0.0.1" }, .timings = { 1h, 2h }, .threadCount = 1, .unacceptedLimit = 3 });
    server.Start(0);
    std::vector<std::unique_ptr<RawSocket>> peers;
    const auto connect = [&] {
        peers.push_back(std::make_unique<RawSocket>());
        peers.back()->Connect(static_cast<uint16_t>(server.port()));
    };
    connect(); // id 2: accepted below, so it never counts against the limit
    // The socket can be connected before the server has registered the peer, and GetClient returns
    // null until then, so the call on the next line needs this wait.
    ASSERT_TRUE(WaitUntil([&] { return server.GetClient(2) != nullptr; }));
    server.GetClient(2)->SetAccepted(true);
    for (int stranger = 0; stranger < 3; ++stranger)
        connect(); // ids 3, 4, 5
    // Exactly at the limit, where nobody is dropped yet. Waiting here also makes sure that the
    // next connection is the one that goes over it.
    ASSERT_TRUE(WaitUntil([&] { return server.ClientCount() == 4; }));
    connect(); // id 6: one too many, so the oldest stranger (3) makes room
    ASSERT_TRUE(WaitUntil([&] { return server.GetClient(6) != nullptr; }));
    // Sockets sit in connection order from id 2, so the index is the id minus 2 and peers[1] is id
    // 3.
    EXPECT_TRUE(ReadsEndOfStream(peers[1]->socket()));
    // One came and one went. Id 2 is the oldest of all and still stays, because it is accepted.
    EXPECT_EQ(server.ClientCount(), 4);
    for (int32_t id : { 2, 4, 5, 6 })
        EXPECT_NE(server.GetClient(id), nullptr) << id;
    EXPECT_TRUE(log.Contains("[MessageServer] More than 3 peers not accepted: the oldest, [3:127.0.0.1], is "
                             "disconnected"));
}

TEST(MessageServerHeartbeat, SendsHeartbeatsAndDropsASilentPeer)
{
    // A heartbeat every 20 ms and a limit of 120 ms leave time for several heartbeats before the
    // silent peer is dropped.
    RecordingServer host({ 20ms, 120ms });
    RawSocket peer;
    peer.Connect(host.port());
    ASSERT_TRUE(host.WaitForEvent("connected 2"));
    // The server's heartbeats arrive as bare length fields.
    EXPECT_EQ(ReadBytes(peer.socket(), 4), TcpFrame::HeartbeatPacket());
    // A second one shows that the heartbeat repeats and is not just a greeting. The peer reads but
    // never writes, so to the server it stays silent.
    EXPECT_EQ(ReadBytes(peer.socket(), 4), TcpFrame::HeartbeatPacket());
    ASSERT_TRUE(host.WaitForEvent("disconnected 2"));
    EXPECT_EQ(host.events.Entries(), (std::vector<std::string> { "connected 2", "disconnected 2" }));
}

TEST(MessageServerHeartbeat, KeepsAPeerThatAnswersEveryHeartbeat)
{
    // The silence time-out leaves room for this thread being held up on a busy machine; the answers
    // go on until it has passed three times over.
    const ClientHandler::Timings timings { 20ms, 1s };
    RecordingServer host(timings);
    RawSocket peer;
    peer.Connect(host.port());
    ASSERT_TRUE(host.WaitForEvent("connected 2"));
    const auto until = std::chrono::steady_clock::now() + 3 * timings.heartbeatTimeout;
    int answered = 0;
    // The loop ends only when both conditions are met: three seconds have passed and at least 30
    // heartbeats were answered. ReadFrame waits for the next heartbeat and so sets the pace.
    while (std::chrono::steady_clock::now() < until || answered < 30) {
        ASSERT_EQ(ReadFrame(peer.socket()), "") << "after " << answered << " answered heartbeats";
        peer.Write(TcpFrame::HeartbeatPacket());
        ++answered;
    }
    EXPECT_EQ(host.server.ClientCount(), 1);
    EXPECT_EQ(host.events.Count("disconnected 2"), 0u);
}

TEST(MessageServerHeartbeat, RealTimingsDropASilentPeerOnlyAfterThreeSeconds)
{
    // Default timings in place of the helper's hours, so this test takes as long as the real
    // time-out.
    RecordingServer host(ClientHandler::Timings {});
    RawSocket peer;
    // Taken before the connection exists, so the measured span includes all of the server's own. A
    // slow test thread can only lengthen it, and the lower bound still holds.
    const auto connectedAt = std::chrono::steady_clock::now();
    peer.Connect(host.port());
    ASSERT_TRUE(host.WaitForEvent("connected 2"));
    EXPECT_EQ(ReadBytes(peer.socket(), 4), TcpFrame::HeartbeatPacket());
    ASSERT_TRUE(host.WaitForEvent("disconnected 2"));
    EXPECT_GT(std::chrono::steady_clock::now() - connectedAt, ClientHandler::HeartbeatTimeout);
}

TEST(MessageServerDisconnect, RunsOnceWhateverThreadsRaceForIt)
{
    RecordingServer host;
    RawSocket peer;
    peer.Connect(host.port());
    ASSERT_TRUE(host.WaitForEvent("connected 2"));
    // The shared pointer keeps the handler alive after the server has removed it, which the later
    // calls on it rely on.
    const auto client = host.server.GetClient(2);
    {
        std::vector<std::jthread> racers;
        for (int index = 0; index < 8; ++index)
            racers.emplace_back([&] { client->Disconnect(); });
        // The peer closing its end adds the server's own reader to the race. The threads are
        // joined when this block ends.
        peer.Close();
    }
    client->Disconnect();
    ASSERT_TRUE(host.WaitForEvent("disconnected 2"));
    // Once the server has stopped, its threads add nothing more, so the count on the next line is
    // final.
    host.server.Stop();
    EXPECT_EQ(host.events.Count("disconnected 2"), 1u);
    EXPECT_FALSE(client->IsConnected());
}

TEST(MessageServerStop, DisconnectsEveryPeerInAcceptOrder)
{
    RecordingServer host;
    RawSocket peers[3];
    for (int index = 0; index < 3; ++index) {
        peers[index].Connect(host.port());
        ASSERT_TRUE(host.WaitForEvent("connected " + std::to_string(index + 2)));
    }
    // The entries are read right after this call, so all the OnClientDisconnected callbacks must
    // have run by the time Stop returns.
    host.server.Stop();
    EXPECT_EQ(host.events.Entries(),
        (std::vector<std::string> { "connected 2", "connected 3", "connected 4", "disconnected 2",
            "disconnected 3", "disconnected 4" }));
    EXPECT_EQ(host.server.ClientCount(), 0);
    for (auto& peer : peers)
        EXPECT_TRUE(ReadsEndOfStream(peer.socket()));
}

TEST(MessageServerSend, ByIdReachesOnlyARegisteredPeer)
{
    RecordingServer host;
    RawSocket peer;
    peer.Connect(host.port());
    ASSERT_TRUE(host.WaitForEvent("connected 2"));
    // Id 1 lies below the first id handed out and 7 above the last. Both are simply unknown and
    // give false.
    EXPECT_FALSE(host.server.Send(1, "never given"));
    EXPECT_FALSE(host.server.Send(7, "never given"));
    EXPECT_TRUE(host.server.Send(2, "hello"));
    EXPECT_EQ(ReadFrame(peer.socket()), "hello");

    const auto client = host.server.GetClient(2);
    client->Disconnect();
    // Checked without a wait: the peer has to be out of the server's table when Disconnect
    // returns.
    EXPECT_FALSE(host.server.Send(2, "removed"));
    host.server.Send(client, "after close"); // silently lost
    EXPECT_TRUE(ReadsEndOfStream(peer.socket()));
}

TEST(MessageServerSend, FramesFromManyThreadsArriveWholeAndInEachSendersOrder)
{
    RecordingServer host;
    RawSocket peer;
    peer.Connect(host.port());
    ASSERT_TRUE(host.WaitForEvent("connected 2"));
    const auto client = host.server.GetClient(2);
    constexpr int Senders = 10;
    constexpr int PerSender = 50;
    {
        // The threads are joined at the end of the block, so all 10 * 50 = 500 frames have been
        // handed over before the first one is read.
        std::vector<std::jthread> senders;
        for (int sender = 0; sender < Senders; ++sender) {
            // The sender's number is captured by value, because the loop changes the variable
            // while the threads run.
            senders.emplace_back([&, sender] {
                for (int index = 0; index < PerSender; ++index)
                    client->Send(
                        std::to_string(sender) + ":" + std::to_string(index) + ":" + std::string(300, 'p'));
            });
        }
    }
    // The index expected next from each sender. Frames of different senders may mix in any way,
    // but those of one sender must count up from 0 without a gap.
    std::vector<int> next(Senders, 0);
    for (int count = 0; count < Senders * PerSender; ++count) {
        const auto text = ReadFrame(peer.socket());
        const auto colon = text.find(':');
        const auto second = text.find(':', colon + 1);
        // In "3:7:ppp" the colons are at 1 and 3, giving sender 3 and index 7. This check covers a
        // missing first colon too: npos + 1 wraps round to 0, and the second search finds nothing
        // either.
        ASSERT_NE(second, std::string::npos) << text;
        const int sender = std::stoi(text.substr(0, colon));
        EXPECT_EQ(std::stoi(text.substr(colon + 1, second - colon - 1)), next[sender]++);
        // The full run of 300 characters shows that no other thread's frame was written into the
        // middle of this one.
        EXPECT_EQ(text.substr(second + 1), std::string(300, 'p'));
    }
}

TEST(MessageServerSend, BroadcastReachesEveryPeerAndOversizedTextIsRefused)
{
    testing::LogCapture log;
    RecordingServer host;
    RawSocket first;
    RawSocket second;
    first.Connect(host.port());
    second.Connect(host.port());
    // Neither peer is addressed by id, so their accept order does not matter and one wait for the
    // count is enough.
    ASSERT_TRUE(WaitUntil([&] { return host.server.ClientCount() == 2; }));
    // Sent first on purpose: if any of it reached a peer, the first frame read below would not be
    // "to all".
    host.server.Broadcast(std::string(TcpFrame::MaxPayloadLength + 1, 'x'));
    host.server.Broadcast("to all");
    EXPECT_EQ(ReadFrame(first.socket()), "to all");
    EXPECT_EQ(ReadFrame(second.socket()), "to all");
    EXPECT_TRUE(log.Contains("refused: above the link limit"));
}

TEST(MessageServerCallbacks, AFailingMessageCallbackDropsOnlyThatPeer)
{
    RecordingServer host;
    // Only the message handler is replaced, so the connect and disconnect entries still come from
    // RecordingServer.
    host.server.OnMessage = [&](const std::shared_ptr<ClientHandler>& peer, const std::string& text) {
        if (text == "boom")
            throw std::runtime_error("listener failed");
        host.events.Add("message " + std::to_string(peer->Id()) + " " + text);
    };
    RawSocket bad;
    RawSocket good;
    bad.Connect(host.port());
    ASSERT_TRUE(host.WaitForEvent("connected 2"));
    good.Connect(host.port());
    ASSERT_TRUE(host.WaitForEvent("connected 3"));
    bad.Write(TcpFrame::Pack(std::string_view("boom")));
    ASSERT_TRUE(host.WaitForEvent("disconnected 2"));
    good.Write(TcpFrame::Pack(std::string_view("fine")));
    ASSERT_TRUE(host.WaitForEvent("message 3 fine"));
}

TEST(MessageServerStart, ThrowsWhenThePortIsTaken)
{
    RecordingServer host;
    MessageServer second(MessageServer::Options { .bindAddresses = { "127.0.0.1" } });
    // The first server is still listening on this port, and the failure has to reach the caller of
    // Start as an exception.
    EXPECT_THROW(second.Start(host.server.port()), std::system_error);
}

} // namespace
} // namespace podium
