#pragma once

#include <asio/io_context.hpp>
#include <asio/ip/udp.hpp>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace podium {

// Receives datagrams on one port on a background thread of its own and hands each one's bytes to
// onRecv on that thread. Owned by ServerIpBroadcaster; Start and Stop on the owner's thread. Started
// once: a new start needs a new receiver. Stop closes the socket and joins the thread, after which no
// callback runs.
class UDPServer {
public:
    using ReceiveCallback = std::function<void(std::vector<uint8_t> bytes)>;

    UDPServer();
    ~UDPServer();

    UDPServer(const UDPServer&) = delete;
    UDPServer& operator=(const UDPServer&) = delete;

    // Called on the receive thread once the socket is bound (set before Start).
    std::function<void()> onStarted;

    // May be changed from any thread while the receiver runs.
    void setOnRecv(ReceiveCallback callback);

    // Binds on every local address by default. A failure to bind is logged and ends the receiver only.
    void Start(int32_t port, std::string bindAddress = "0.0.0.0");
    void Stop();

    bool started() const { return _started.load(); }
    // The bound port, once onStarted has run (0 before, or when binding failed).
    int32_t port() const { return _boundPort.load(); }

private:
    void ReceiveThread(int32_t port, std::string bindAddress);
    void ReceiveNext();

    // --- Owned by the receive thread while it runs; the context's post is the only way in.
    asio::io_context _context;
    asio::ip::udp::socket _socket;
    asio::ip::udp::endpoint _sender;
    std::vector<uint8_t> _buffer;
    // --- Guarded by _callbackLock.
    std::mutex _callbackLock;
    ReceiveCallback _onRecv;
    // --- Shared between threads.
    std::atomic<bool> _started { false };
    std::atomic<int32_t> _boundPort { 0 };
    // --- Owner's thread.
    std::jthread _thread;
};

} // namespace podium
