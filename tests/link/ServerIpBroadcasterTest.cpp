#include "link/ServerIpBroadcaster.h"

#include "BoundedReads.h"
#include "LinkAppFixture.h"
#include "foundation/Settings.h"
#include "link/UDPClient.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

namespace podium {
namespace {

using namespace std::chrono_literals;
using testing::FreeUdpPort;

// Listens where the announcements of 127.0.0.x go, so nothing leaves the loopback network.
struct LoopbackBroadcastEar {
    // Port 0 lets the system pick a free port, so a test has to ask port() for the number before
    // it can send here.
    LoopbackBroadcastEar()
        : socket(context, { asio::ip::make_address("127.0.0.255"), 0 })
    {
    }
    int32_t port() const { return socket.local_endpoint().port(); }
    std::string Receive()
    {
        char buffer[256];
        const auto count = testing::Receive(socket, buffer, sizeof buffer);
        // A datagram carries no terminating zero, so the string takes its length from the received
        // count.
        return std::string(buffer, count);
    }
    // Sends a marker datagram the way the announcer sends, after whatever the code under test sent: the
    // next Receive that returns the marker proves nothing else came before it.
    void SendMarker() { UDPClient("127.0.0.255", port()).Send(Marker); }

    static constexpr const char* Marker = "marker";

    // Declared before the socket because members are built in this order and the socket needs a
    // live context; destruction runs in reverse, so the socket goes first.
    asio::io_context context;
    asio::ip::udp::socket socket;
};

TEST(ServerIpBroadcasterGetMask, KeepsTheFirstThreePartsWhateverTheRealMask)
{
    const struct {
        const char* ip;
        const char* mask;
    } cases[] = {
        { "192.168.1.23", "192.168.1.255" },
        { "10.0.0.7", "10.0.0.255" },
        { "172.16.5.9", "172.16.5.255" },
        { "", "" },
        { "10.0.0", "" },
        { "localhost", "" },
        { "1.2.3.4.5", "1.2.3.255" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.ip);
        EXPECT_EQ(ServerIpBroadcaster::GetMask(test.ip), test.mask);
    }
}

TEST(LinkAddressesSetting, ReadsDottedIpv4AddressesAndNothingElse)
{
    using List = std::vector<std::string>;
    const struct {
        const char* value; // null: the variable is unset
        // No value means that no list was configured, which holds for an unset and for an empty
        // variable alike. An empty list means that the variable was set but none of its entries
        // was usable.
        std::optional<List> addresses;
    } cases[] = {
        { nullptr, std::nullopt },
        { "", std::nullopt },
        { "127.0.0.1", List { "127.0.0.1" } },
        { "127.0.0.1, 10.0.0.7", List { "127.0.0.1", "10.0.0.7" } },
        { "127.0.0.1,127.0.0.1,", List { "127.0.0.1" } },
        // A variable that names nothing usable keeps the link off every network rather than on all.
        { "localhost", List {} },
        { "127.0.0.1x", List {} },
        { "1.2.3", List {} },
        { "1.2.3.4.5", List {} },
        { "256.0.0.1", List {} },
        { "01.2.3.4", List {} },
        { "::1,127.0.0.9", List { "127.0.0.9" } },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.value ? test.value : "(unset)");
        testsupport::ScopedEnv variable(Settings::LinkAddressesVariable, test.value);
        EXPECT_EQ(Settings::linkAddresses(), test.addresses);
    }
}

class ServerIpBroadcasterTest : public testing::LinkAppFixture { };

TEST_F(ServerIpBroadcasterTest, AnnouncesTheSettingsAddressesInsteadOfTheInterfaces)
{
    testing::LogCapture log;
    LoopbackBroadcastEar ear;
    testsupport::ScopedEnv variable(Settings::LinkAddressesVariable, "127.0.0.1,127.0.0.5");
    ServerIpBroadcaster::Send(ear.port());
    EXPECT_EQ(ear.Receive(), "127.0.0.1");
    EXPECT_EQ(ear.Receive(), "127.0.0.5");
    ear.SendMarker();
    EXPECT_EQ(ear.Receive(), LoopbackBroadcastEar::Marker) << "only the listed addresses are announced";
    ASSERT_EQ(ServerIpBroadcaster::broadcasters().size(), 2u);
    for (const auto& broadcaster : ServerIpBroadcaster::broadcasters())
        EXPECT_EQ(broadcaster.mask, "127.0.0.255");
}

TEST_F(ServerIpBroadcasterTest, AnnouncesEachAddressToItsNetworkInListOrderAndKeepsTheFirstList)
{
    testing::LogCapture log;
    LoopbackBroadcastEar ear;
    int providerCalls = 0;
    // Two of the four entries are not IPv4 addresses. They must be skipped without changing the
    // order of the other two.
    std::vector<std::string> addresses { "127.0.0.7", "not an address", "::1", "127.0.0.9" };
    // The lambda captures by reference, so assigning to addresses later changes what a further
    // provider call would return.
    ServerIpBroadcaster::SetAddressProviderForTesting([&] {
        ++providerCalls;
        return addresses;
    });
    ServerIpBroadcaster::Send(ear.port());
    EXPECT_EQ(ear.Receive(), "127.0.0.7");
    EXPECT_EQ(ear.Receive(), "127.0.0.9");
    ASSERT_EQ(ServerIpBroadcaster::broadcasters().size(), 2u);
    EXPECT_EQ(ServerIpBroadcaster::broadcasters()[0].mask, "127.0.0.255");
    // Each address gets its own broadcaster even when the masks are equal, hence two identical
    // lines.
    EXPECT_EQ(log.CountLine("[INFO] [ServerIpBroadcaster] Add broadcaster network mask [127.0.0.255]"), 2);

    // Another network later: the first list goes on being announced.
    addresses = { "127.0.1.5" };
    ServerIpBroadcaster::Send(ear.port());
    EXPECT_EQ(ear.Receive(), "127.0.0.7");
    EXPECT_EQ(ear.Receive(), "127.0.0.9");
    ear.SendMarker();
    EXPECT_EQ(ear.Receive(), LoopbackBroadcastEar::Marker);
    // Two Sends but one call: once the provider has given usable addresses it is not asked again.
    EXPECT_EQ(providerCalls, 1);
}

TEST_F(ServerIpBroadcasterTest, TriesAgainWhileTheDeviceHasNoAddress)
{
    LoopbackBroadcastEar ear;
    std::vector<std::string> addresses;
    int providerCalls = 0;
    ServerIpBroadcaster::SetAddressProviderForTesting([&] {
        ++providerCalls;
        return addresses;
    });
    // An empty list is not kept, so each of these Sends asks the provider again and announces
    // nothing.
    ServerIpBroadcaster::Send(ear.port());
    ServerIpBroadcaster::Send(ear.port());
    EXPECT_EQ(providerCalls, 2);
    addresses = { "127.0.0.3" };
    ServerIpBroadcaster::Send(ear.port());
    EXPECT_EQ(ear.Receive(), "127.0.0.3");
}

TEST_F(ServerIpBroadcasterTest, ReceiverDeliversOnTheMainThreadAndDropsWhatArrivesWhilePaused)
{
    app->LoadScene([](engine::Scene&) {});
    const int32_t port = FreeUdpPort();
    std::vector<std::string> heard;
    ServerIpBroadcaster::onIpReceived = [&](const std::string& text) {
        EXPECT_TRUE(ThreadDispatcher::IsMainThread());
        heard.push_back(text);
    };
    ServerIpBroadcaster::SetReceiverBindAddressForTesting("127.0.0.1");
    ServerIpBroadcaster::StartReceiver(port);
    // The receiver binds on its own thread and its port reads 0 until then. A datagram sent
    // earlier could be lost.
    ASSERT_TRUE(PumpUntil([] { return ServerIpBroadcaster::receiver()->port() != 0; }));
    // Count what the receive thread reads, so the test knows when a datagram has been through it.
    std::atomic<int> read { 0 };
    // The bytes still go to OnRecvIp, and the count rises only after it returns, so a count of 3
    // means three datagrams have been fully handled on the receive thread.
    ServerIpBroadcaster::receiver()->setOnRecv([&](std::vector<uint8_t> bytes) {
        ServerIpBroadcaster::OnRecvIp(std::move(bytes));
        ++read;
    });
    UDPClient sender("127.0.0.1", port);
    sender.Send("127.0.0.42");
    ASSERT_TRUE(PumpUntil([&] { return heard.size() == 1; }));
    EXPECT_EQ(heard[0], "127.0.0.42");

    app->Pause();
    sender.Send("127.0.0.43");
    sender.Send("127.0.0.44");
    ASSERT_TRUE(testing::WaitUntil([&] { return read == 3; }));
    app->Resume();
    app->StepFrame(); // The resume takes effect at the start of the next frame.
    sender.Send("127.0.0.45");
    // The test for two or more, not exactly two, lets a wrongly delivered datagram end the wait as
    // well and show up in the comparison below.
    ASSERT_TRUE(PumpUntil([&] { return heard.size() >= 2; }));
    EXPECT_EQ(heard, (std::vector<std::string> { "127.0.0.42", "127.0.0.45" }));

    ServerIpBroadcaster::StopReceiver();
    EXPECT_FALSE(ServerIpBroadcaster::receiver()->started());
    // The receiver's socket is closed when StopReceiver returns: the port binds again without address
    // reuse, and the next datagram reaches that socket instead. A frame then runs anything that was
    // queued before, and nothing more is heard.
    asio::io_context context;
    asio::ip::udp::socket after(context);
    after.open(asio::ip::udp::v4());
    // With an error code bind does not throw, so a failure can be reported with a message about
    // the port.
    std::error_code bindError;
    after.bind({ asio::ip::make_address("127.0.0.1"), static_cast<asio::ip::port_type>(port) }, bindError);
    ASSERT_FALSE(bindError) << "the stopped receiver still holds its port: " << bindError.message();
    sender.Send("127.0.0.46");
    char buffer[64];
    const auto count = testing::Receive(after, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, count), "127.0.0.46");
    app->StepFrame();
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(read, 4) << "the receive thread read nothing after it was stopped";
}

TEST(UDPServer, ABindFailureEndsOnlyTheReceiver)
{
    testing::LogCapture log;
    asio::io_context context;
    // Keeps the address and port taken for the whole test, so the server's own bind must fail.
    asio::ip::udp::socket holder(context, { asio::ip::make_address("127.0.0.1"), 0 });
    UDPServer server;
    bool started = false;
    server.onStarted = [&] { started = true; };
    server.Start(holder.local_endpoint().port(), "127.0.0.1");
    ASSERT_TRUE(testing::WaitUntil([&] { return log.Contains("UDPServer cannot listen"); }));
    // The started flag is a plain bool set from a callback, so it is read only after Stop has
    // returned.
    server.Stop();
    EXPECT_FALSE(started);
    // This line is logged although the bind failed, so it does not prove that the server is
    // listening.
    EXPECT_TRUE(
        log.Contains("UDPServer started [port: " + std::to_string(holder.local_endpoint().port()) + "]"));
}

TEST(UDPServer, StopBeforeOrAfterBindingEndsQuietly)
{
    testing::LogCapture log;
    // Even rounds stop at once, possibly before the bind, and odd rounds wait for a nonzero port
    // first. Repeating them lets the timing vary.
    for (int round = 0; round < 20; ++round) {
        UDPServer server;
        // Port 0 keeps a round from colliding with a port that is in use, so a logged bind failure
        // would point to the stop itself.
        server.Start(0, "127.0.0.1");
        if (round % 2) {
            ASSERT_TRUE(testing::WaitUntil([&] { return server.port() != 0; }));
        }
        server.Stop();
        EXPECT_FALSE(server.started());
    }
    EXPECT_FALSE(log.Contains("cannot listen"));
}

} // namespace
} // namespace podium
