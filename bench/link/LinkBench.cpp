// The link's TCP layer (MessageServer and MessageClient) against a raw-socket program doing the same
// framing on loopback: throughput of 300-byte messages and round-trip latency. run.sh prints the ratios.

#include "engine/core/LogSink.h"
#include "link/IoThreadPool.h"
#include "link/MessageClient.h"
#include "link/MessageServer.h"
#include "link/TcpFrame.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace podium;
using Clock = std::chrono::steady_clock;

// Payload bytes per message. The frame on the wire is 304 bytes, since TcpFrame puts a 4-byte
// length in front.
constexpr std::size_t MessageSize = 300;

// The text is built once, on the first call, so the timed loops send the same string without
// paying to construct it.
const std::string& Message()
{
    static const std::string text(MessageSize, 'm');
    return text;
}

// --- The link: a server and a connected client on loopback.

struct LinkPair {
    // Returns only when both ends are connected, and throws on a failure or after 10 seconds in
    // total. The client takes the pool's context, so the pool must stay declared before it.
    LinkPair()
        : server(MessageServer::Options { .bindAddresses = { "127.0.0.1" } })
        , pool(1, "bench-client")
        , client(MessageClient::Create(pool.context()))
    {
        // All handlers are set before Start and Connect, so the first event on another thread
        // already finds its handler.
        server.OnClientConnected = [this](const std::shared_ptr<ClientHandler>& connected) {
            const std::lock_guard guard(lock);
            peer = connected;
            changed.notify_all();
        };
        // Counts each message and, with echo on, first sends it back. The lock is taken only once
        // the target is reached: with a target of 10000, the first 9999 messages touch just the
        // atomics, which keeps the locking out of the throughput figure.
        server.OnMessage = [this](const std::shared_ptr<ClientHandler>& from, const std::string& text) {
            if (echo)
                from->Send(text);
            if (++received >= target) {
                // The count changes outside the lock, but the notify happens under it. A waiter
                // that has just seen too low a count still holds the lock until it sleeps, so it
                // can't miss this wake.
                const std::lock_guard guard(lock);
                changed.notify_all();
            }
        };
        client->OnMessage = [this](const std::shared_ptr<MessageClient>&, const std::string&) {
            const std::lock_guard guard(lock);
            ++echoes;
            changed.notify_all();
        };
        // The two ends finish connecting on their own threads, in either order: each wakes the wait.
        client->OnConnected = [this](const std::shared_ptr<MessageClient>&) {
            const std::lock_guard guard(lock);
            clientConnected = true;
            changed.notify_all();
        };
        client->OnConnectFailed = [this](const std::shared_ptr<MessageClient>&, const std::string& error) {
            const std::lock_guard guard(lock);
            // An empty connectError means no failure to the wait below, so a failure without text
            // is given one.
            connectError = error.empty() ? "connect failed" : error;
            changed.notify_all();
        };
        server.Start(0);
        client->Connect("127.0.0.1", server.port());
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        std::unique_lock guard(lock);
        const bool ready = changed.wait_until(
            guard, deadline, [&] { return (peer && clientConnected) || !connectError.empty(); });
        if (!ready || !connectError.empty())
            throw std::runtime_error("the link did not connect: " + (ready ? connectError : "timed out"));
        // Released before the polling loop, so callbacks that need the lock can't be held up by
        // this thread.
        guard.unlock();
        // The client marks itself connected on its thread just after its callback.
        while (!client->IsConnected()) {
            if (Clock::now() > deadline)
                throw std::runtime_error("the link did not connect: timed out");
            std::this_thread::yield();
        }
    }
    // The handlers capture this and use the lock, condition and counters, which are declared after
    // the server and pool and so destroyed before them. Both ends are therefore shut down here,
    // while those members still exist.
    ~LinkPair()
    {
        client->Disconnect();
        pool.Stop();
        server.Stop();
    }

    MessageServer server;
    IoThreadPool pool;
    std::shared_ptr<MessageClient> client;
    // Guards peer, clientConnected, connectError and echoes. The atomics below are read without
    // it.
    std::mutex lock;
    std::condition_variable changed;
    std::shared_ptr<ClientHandler> peer;
    bool clientConnected { false };
    std::string connectError;
    std::atomic<bool> echo { false };
    std::atomic<int64_t> received { 0 };
    // At its initial value the server handler never notifies. The throughput benchmark lowers it
    // for each batch, and the round-trip one leaves it, because there the client's echo handler
    // does the waking.
    std::atomic<int64_t> target { INT64_MAX };
    int64_t echoes { 0 };
};

// --- The raw program: blocking sockets, one write per frame, reads of exactly the length then the payload.

void WriteAll(int socket, const void* data, std::size_t size)
{
    // send may accept only part of the data, so the loop moves on by what was taken. MSG_NOSIGNAL
    // turns a closed peer into an error return, where the default would be a SIGPIPE that ends the
    // process.
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const auto written = ::send(socket, bytes, size, MSG_NOSIGNAL);
        if (written <= 0)
            throw std::runtime_error("send failed");
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
}

void ReadAll(int socket, void* data, std::size_t size)
{
    // TCP keeps no message boundaries, so one recv may return less than was asked for. A return of
    // 0 means the peer has closed, and it throws like an error: BM_RawRoundTrip relies on this to
    // end its echo thread.
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const auto count = ::recv(socket, bytes, size, 0);
        if (count <= 0)
            throw std::runtime_error("recv failed");
        bytes += count;
        size -= static_cast<std::size_t>(count);
    }
}

void WriteFrame(int socket, const std::string& text)
{
    const auto frame = TcpFrame::Pack(text);
    WriteAll(socket, frame.data(), frame.size());
}

std::string ReadFrame(int socket)
{
    uint8_t header[4];
    ReadAll(socket, header, 4);
    // The length is checked before it sizes the payload string, so a negative or refused value
    // never becomes an allocation.
    const int32_t length = TcpFrame::DecodeLength(std::span<const uint8_t, 4>(header, 4));
    if (!TcpFrame::IsAcceptableLength(length))
        throw std::runtime_error("bad length");
    std::string payload(static_cast<std::size_t>(length), '\0');
    ReadAll(socket, payload.data(), payload.size());
    return payload;
}

struct RawPair {
    RawPair()
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays 0, so the system picks a free one. getsockname then writes it back into
        // address, which connect uses below.
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener, 1);
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        // One thread can do both ends: the system completes the handshake for a listening socket,
        // so the blocking connect returns before accept is called.
        client = ::socket(AF_INET, SOCK_STREAM, 0);
        if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("connect failed");
        server = ::accept(listener, nullptr, nullptr);
        ::close(listener);
        // Turns off Nagle's algorithm on both ends, so a small frame isn't held back until earlier
        // data is acknowledged.
        const int on = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    ~RawPair()
    {
        ::close(client);
        ::close(server);
    }
    int client { -1 };
    int server { -1 };
};

// Sorts the samples in place and picks percentiles by index: 20000 samples give indices 10000 and
// 19800. With no samples it sets no counters.
void ReportLatency(benchmark::State& state, std::vector<double>& microseconds)
{
    std::sort(microseconds.begin(), microseconds.end());
    if (microseconds.empty())
        return;
    state.counters["p50_us"] = microseconds[microseconds.size() / 2];
    state.counters["p99_us"]
        = microseconds[std::min(microseconds.size() - 1, microseconds.size() * 99 / 100)];
}

void BM_LinkThroughput(benchmark::State& state)
{
    LinkPair link;
    const int64_t batch = state.range(0);
    for (auto _ : state) {
        // The previous batch has fully arrived by now, so the count is a steady starting point.
        // The target is set before the first Send, or the last message could pass without a wake:
        // with 10000 received, the next target is 20000.
        const int64_t start = link.received.load();
        link.target = start + batch;
        for (int64_t index = 0; index < batch; ++index)
            link.client->Send(Message());
        std::unique_lock guard(link.lock);
        link.changed.wait(guard, [&] { return link.received.load() >= start + batch; });
    }
    state.SetItemsProcessed(state.iterations() * batch);
    // Counts the header too, 304 bytes a message, as the raw benchmark does, so the two byte rates
    // compare directly.
    state.SetBytesProcessed(state.iterations() * batch * static_cast<int64_t>(MessageSize + 4));
}

void BM_RawThroughput(benchmark::State& state)
{
    RawPair raw;
    const int64_t batch = state.range(0);
    for (auto _ : state) {
        // The reader drains the socket while this thread writes, so full socket buffers can't
        // block the writer for good. Its destructor joins at the end of each pass, so the timed
        // span covers the last read as well as starting the thread.
        std::jthread reader([&] {
            for (int64_t index = 0; index < batch; ++index)
                benchmark::DoNotOptimize(ReadFrame(raw.server));
        });
        for (int64_t index = 0; index < batch; ++index)
            WriteFrame(raw.client, Message());
    }
    state.SetItemsProcessed(state.iterations() * batch);
    state.SetBytesProcessed(state.iterations() * batch * static_cast<int64_t>(MessageSize + 4));
}

void BM_LinkRoundTrip(benchmark::State& state)
{
    LinkPair link;
    // Set before the first Send, since a message handled with echo off would get no reply and the
    // wait would never end.
    link.echo = true;
    std::vector<double> samples;
    for (auto _ : state) {
        const auto started = Clock::now();
        int64_t before = 0;
        {
            // The count is read before sending, so even an echo that arrives before the wait
            // begins satisfies the predicate.
            const std::lock_guard guard(link.lock);
            before = link.echoes;
        }
        link.client->Send(Message());
        std::unique_lock guard(link.lock);
        link.changed.wait(guard, [&] { return link.echoes > before; });
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - started).count());
    }
    ReportLatency(state, samples);
}

void BM_RawRoundTrip(benchmark::State& state)
{
    RawPair raw;
    std::atomic<bool> running { true };
    // Declared after raw and running, so it is joined before the sockets close and the flag goes
    // away. An exception leaving the thread would terminate the process, hence the catch.
    std::jthread echo([&] {
        try {
            while (running)
                WriteFrame(raw.server, ReadFrame(raw.server));
        } catch (const std::exception&) {
            // The client end closed: the benchmark is over.
        }
    });
    std::vector<double> samples;
    for (auto _ : state) {
        const auto started = Clock::now();
        WriteFrame(raw.client, Message());
        benchmark::DoNotOptimize(ReadFrame(raw.client));
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - started).count());
    }
    // The flag alone can't stop a thread blocked in recv. The shutdowns make that recv return 0,
    // ReadFrame throws, and the join at the end of the function can finish.
    running = false;
    ::shutdown(raw.client, SHUT_RDWR);
    ::shutdown(raw.server, SHUT_RDWR);
    ReportLatency(state, samples);
}

// Much of the work runs on other threads, so rates are based on elapsed time and not on this
// thread's CPU time.
BENCHMARK(BM_LinkThroughput)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawThroughput)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);
// A fixed count gives both round-trip runs the same number of samples, so their percentiles rest
// on equal data.
BENCHMARK(BM_LinkRoundTrip)->Iterations(20000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawRoundTrip)->Iterations(20000)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    engine::LogSink::SetStderrEnabled(false);
    // Initialize removes the flags it knows from argv, so whatever is left counts as unrecognised
    // and ends the run with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
