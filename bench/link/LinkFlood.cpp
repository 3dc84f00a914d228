// link_flood: what hostile peers cost the presenter. A child process plays the strangers on loopback
// while this process runs the presenter's link on the headless engine with an accepted viewer:
//   1. 64 connections, each announcing a 16 MiB frame and sending 15 MiB of it: the presenter's peak
//      resident memory;
//   2. one connection sending small frames (content messages and viewer ids) as fast as it can for
//      3 s: the longest main-thread frame meanwhile.
// Prints one line per figure. Usage: link_flood

#include "engine/testing/HeadlessApp.h"
#include "foundation/Events.h"
#include "foundation/Log.h"
#include "foundation/ThreadDispatcher.h"
#include "link/ContentViewerServer.h"
#include "link/MessageClient.h"
#include "link/NetMessageSystem.h"
#include "link/TcpFrame.h"

#include <asio/connect.hpp>
#include <asio/write.hpp>
#include <chrono>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace podium;
using namespace std::chrono;

namespace {

std::vector<uint8_t> Length(uint32_t value)
{
    return { uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24) };
}

// The strangers, in the child: waits for the port on the pipe, then runs both floods in turn, each
// started by one byte on the pipe.
[[noreturn]] void Strangers(int commands)
{
    uint16_t port = 0;
    if (::read(commands, &port, sizeof port) != sizeof port)
        std::_Exit(1);
    asio::io_context context;
    const asio::ip::tcp::endpoint presenter(asio::ip::make_address("127.0.0.1"), port);
    {
        std::vector<std::unique_ptr<asio::ip::tcp::socket>> sockets;
        const std::vector<uint8_t> chunk(1024 * 1024, 'x');
        for (int index = 0; index < 64; ++index) {
            auto socket = std::make_unique<asio::ip::tcp::socket>(context);
            std::error_code error;
            socket->connect(presenter, error);
            if (!error)
                asio::write(*socket, asio::buffer(Length(16 * 1024 * 1024)), error);
            for (int part = 0; part < 15 && !error; ++part)
                asio::write(*socket, asio::buffer(chunk), error);
            sockets.push_back(std::move(socket));
        }
    }
    char go = 0;
    if (::read(commands, &go, 1) != 1)
        std::_Exit(1);
    asio::ip::tcp::socket noisy(context);
    noisy.connect(presenter);
    std::vector<uint8_t> burst;
    // Content messages it may not send, and viewer ids, which it may.
    for (int index = 0; index < 200; ++index) {
        const auto frame = TcpFrame::Pack(index % 2
                ? R"({"type":"PlayVideo","message":"{\"autoPlay\":true}"})"
                : NetMessageSystem::NetMessageWrapper::Serialize(NetMessageSystem::RequestConnection(index)));
        burst.insert(burst.end(), frame.begin(), frame.end());
    }
    const auto until = steady_clock::now() + seconds(3);
    std::error_code error;
    while (steady_clock::now() < until && !error)
        asio::write(noisy, asio::buffer(burst), error);
    std::_Exit(0);
}

long PeakResidentKiB()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main()
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return 1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[1]);
        Strangers(pipeEnds[0]);
    }
    ::close(pipeEnds[0]);

    Log::setLevel(Log::Level::Info); // a Debug line per frame is not what is measured
    engine::testing::HeadlessApp app;
    ThreadDispatcher::RegisterStartupHook(app.engine());
    engine::Ref<ContentViewerServer> presenter;
    app.LoadScene([&](engine::Scene& scene) {
        auto& server = scene.CreateObject("Link").AddComponent<ContentViewerServer>();
        server.port = 0;
        server.announce = false;
        server.serverOptions.bindAddresses = { "127.0.0.1" };
        presenter = engine::Ref<ContentViewerServer>(server);
    });
    // The accepted viewer.
    IoThreadPool pool(1, "viewer");
    auto viewer = MessageClient::Create(pool.context());
    viewer->Connect("127.0.0.1", presenter->listeningPort());
    while (!viewer->IsConnected())
        std::this_thread::sleep_for(milliseconds(1));
    viewer->Send(NetMessageSystem::NetMessageWrapper::Serialize(NetMessageSystem::RequestConnection(1)));
    while (!presenter->ConnectViewer(1)) {
        app.StepFrame();
        std::this_thread::sleep_for(milliseconds(1));
    }
    const long baseline = PeakResidentKiB();

    const auto port = static_cast<uint16_t>(presenter->listeningPort());
    if (::write(pipeEnds[1], &port, sizeof port) != sizeof port)
        return 1;
    // Let the 64 big-header connections come and go while frames run.
    const auto memoryUntil = steady_clock::now() + seconds(3);
    while (steady_clock::now() < memoryUntil) {
        app.StepFrame();
        std::this_thread::sleep_for(milliseconds(1));
    }
    std::printf(
        "peak resident memory: %.1f MB before the strangers, %.1f MB with 64 of them announcing 16 MiB "
        "frames (goal: under 64 MB)\n",
        baseline / 1024.0, PeakResidentKiB() / 1024.0);

    const char go = 1;
    if (::write(pipeEnds[1], &go, 1) != 1)
        return 1;
    duration<double, std::milli> longest { 0 };
    int frames = 0;
    const auto floodUntil = steady_clock::now() + seconds(3);
    while (steady_clock::now() < floodUntil) {
        const auto start = steady_clock::now();
        app.StepFrame();
        longest = std::max<duration<double, std::milli>>(longest, steady_clock::now() - start);
        ++frames;
        std::this_thread::sleep_for(milliseconds(1));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    std::printf(
        "longest main-thread frame during a 3 s junk flood from a stranger: %.2f ms over %d frames (goal: "
        "under 20 ms); viewer still accepted: %s\n",
        longest.count(), frames, presenter->isClientAccepted() && viewer->IsConnected() ? "yes" : "no");
    viewer->Disconnect();
    pool.Stop();
    return 0;
}
