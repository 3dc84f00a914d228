// Hostile peers on loopback while a viewer is accepted: silent connections, frames announcing 16 MiB,
// and a stream of junk. The presenter keeps its connections and memory bounded, and the accepted
// viewer keeps getting its heartbeats and stays connected.

#include "BoundedReads.h"
#include "EventTestSupport.h"
#include "LinkAppFixture.h"
#include "link/ContentViewerServer.h"
#include "link/NetMessageSystem.h"
#include "link/TcpFrame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace podium {
namespace {

using namespace NetMessageSystem;
using testing::LengthBytes;
using testing::RawSocket;
using testing::ReadFrame;

int64_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    int64_t pages = 0;
    int64_t resident = 0;
    statm >> pages >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

// The accepted viewer, played on its own thread: it answers every heartbeat and counts them.
class HeartbeatViewer {
public:
    explicit HeartbeatViewer(uint16_t port)
    {
        _socket.Connect(port);
        _socket.Write(TcpFrame::Pack(NetMessageWrapper::Serialize(RequestConnection(7))));
        _thread = std::thread([this] { Run(); });
    }
    ~HeartbeatViewer()
    {
        _stop = true;
        // Shut down, not closed, while the viewer's thread may still be reading: that wakes it.
        ::shutdown(_socket.socket().native_handle(), SHUT_RDWR);
        _thread.join();
        _socket.Close();
    }
    int heartbeats() const { return _heartbeats.load(); }
    bool accepted() const { return _accepted.load(); }
    bool failed() const { return _failed.load(); }

private:
    void Run()
    {
        try {
            while (!_stop) {
                const std::string payload = ReadFrame(_socket.socket());
                if (payload.empty()) {
                    _socket.Write(TcpFrame::HeartbeatPacket());
                    ++_heartbeats;
                } else if (!_accepted && payload.find("\"AcceptConnection\"") != std::string::npos) {
                    _socket.Write(TcpFrame::Pack(NetMessageWrapper::Serialize(ConfirmConnection(7))));
                    _accepted = true;
                }
            }
        } catch (const std::exception&) {
            _failed = !_stop; // the presenter closed the link, or a read found nothing within its bound
        }
    }

    RawSocket _socket;
    std::thread _thread;
    std::atomic<bool> _stop { false };
    std::atomic<bool> _accepted { false };
    std::atomic<bool> _failed { false };
    std::atomic<int> _heartbeats { 0 };
};

class LinkFlood : public testing::LinkAppFixture { };

TEST_F(LinkFlood, StrangersCannotExhaustThePresenterOrSilenceTheAcceptedViewer)
{
    engine::Ref<ContentViewerServer> presenter;
    app->LoadScene([&](engine::Scene& scene) {
        auto& server = scene.CreateObject("Link").AddComponent<ContentViewerServer>();
        server.port = 0;
        server.announce = false;
        server.serverOptions.bindAddresses = { "127.0.0.1" };
        presenter = engine::Ref<ContentViewerServer>(server);
    });
    const auto port = static_cast<uint16_t>(presenter->listeningPort());
    testing::TestSubscriber listener;
    int viewerDisconnected = 0;
    Events::NetMessages::ViewerDisconnected().Listen(listener, [&] { ++viewerDisconnected; });

    HeartbeatViewer viewer(port);
    ASSERT_TRUE(PumpUntil([&] { return presenter->ConnectViewer(7); }));
    ASSERT_TRUE(PumpUntil([&] { return viewer.accepted(); }));

    const int64_t residentBefore = ResidentBytes();
    std::atomic<bool> stop { false };
    std::thread flood([&] {
        std::vector<std::unique_ptr<RawSocket>> silent;
        for (int index = 0; index < 40; ++index) {
            silent.push_back(std::make_unique<RawSocket>());
            silent.back()->Connect(port);
        }
        const std::vector<uint8_t> junk(1024 * 1024, 'j');
        for (int index = 0; index < 64 && !stop; ++index) {
            RawSocket stranger;
            stranger.Connect(port);
            std::error_code ignored; // the presenter hangs up after the header
            asio::write(stranger.socket(), asio::buffer(LengthBytes(16 * 1024 * 1024)), ignored);
            asio::write(stranger.socket(), asio::buffer(junk), ignored);
        }
        RawSocket noisy;
        noisy.Connect(port);
        std::vector<uint8_t> burst;
        for (int index = 0; index < 100; ++index) {
            const auto frame = TcpFrame::Pack(std::string(100, static_cast<char>('a' + index % 26)));
            burst.insert(burst.end(), frame.begin(), frame.end());
        }
        std::error_code error;
        while (!stop && !error)
            asio::write(noisy.socket(), asio::buffer(burst), error);
    });

    // The flood goes on until the viewer has had four more heartbeats, more than the silence after
    // which a presenter gives a peer up.
    const int heartbeatsBefore = viewer.heartbeats();
    int32_t mostPeers = 0;
    int64_t mostResident = residentBefore;
    const bool kept = PumpUntil(
        [&] {
            mostPeers = std::max(mostPeers, presenter->clientCount());
            mostResident = std::max(mostResident, ResidentBytes());
            return viewer.heartbeats() >= heartbeatsBefore + 4 || viewer.failed();
        },
        std::chrono::seconds(60));
    stop = true;
    flood.join();
    ASSERT_TRUE(kept);
    EXPECT_FALSE(viewer.failed()) << "the accepted viewer lost its link during the flood";
    EXPECT_EQ(viewerDisconnected, 0);
    EXPECT_TRUE(presenter->isClientAccepted());
    EXPECT_LE(mostPeers, 17) << "16 strangers at most, and the viewer";
#if !defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory in quarantine, so resident size says nothing there.
    EXPECT_LT(mostResident - residentBefore, 64 * 1024 * 1024);
#else
    static_cast<void>(mostResident - residentBefore);
#endif
}

} // namespace
} // namespace podium
