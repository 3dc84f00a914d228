#pragma once

#include "link/FrameSendQueue.h"
#include "link/Fwd.h"
#include "link/LinkPeer.h"

#include <asio/awaitable.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace podium {

// One viewer connection of the presenter's MessageServer: a read loop, a write loop and a heartbeat
// loop, run as coroutines on the peer's own strand of the server's shared threads.
//
// Created and owned (shared) by the MessageServer; the presenter controller keeps shared pointers to
// the peers it knows. Send and Disconnect may be called from any thread. UserValue is main-thread only.
class ClientHandler
    : public LinkPeer
    , public std::enable_shared_from_this<ClientHandler> {
public:
    struct Timings {
        std::chrono::milliseconds heartbeatInterval { 1000 };
        // A peer silent for strictly longer than this is dropped at the next heartbeat check.
        std::chrono::milliseconds heartbeatTimeout { 3000 };
    };
    static constexpr std::chrono::milliseconds HeartbeatInterval { 1000 };
    static constexpr std::chrono::milliseconds HeartbeatTimeout { 3000 };

    // Made by the MessageServer only; the server outlives every peer's connected state.
    ClientHandler(std::shared_ptr<asio::io_context> context, asio::ip::tcp::socket socket,
        MessageServer* server, int32_t id, Timings timings);
    ~ClientHandler() override;

    int32_t Id() const { return _id; }
    bool IsConnected() const { return _isConnected.load(); }

    // The viewer id this peer announced, if any (main thread).
    const std::optional<int32_t>& UserValue() const { return _userValue; }
    void setUserValue(std::optional<int32_t> value) { _userValue = value; }

    // Whether this peer is the presenter's accepted viewer (set by the owner on the main thread, read by
    // the link's threads). Until it is, its frames are capped at TcpFrame::MaxUnacceptedPayloadLength.
    bool IsAccepted() const { return _isAccepted.load(); }
    void SetAccepted(bool accepted) { _isAccepted = accepted; }

    // This device's address on the connection, and the remote address ("" without an IP end point).
    const std::string& ServerIp() const { return _serverIp; }
    const std::string& ClientIp() const { return _clientIp; }
    const asio::ip::tcp::endpoint& EndPoint() const { return _endPoint; }

    void Start();

    // Queues one frame; never blocks. A payload above the link limit is refused and logged; frames
    // queued after Disconnect began are never written.
    void Send(std::string_view payload);

    // Closes the peer once, from any thread, any number of times.
    void Disconnect();

private:
    friend class MessageServer;

    asio::awaitable<void> ReadLoop();
    asio::awaitable<void> HeartbeatLoop();
    void QueueFrame(std::vector<uint8_t> frame);
    // On the strand: writes the queued frames.
    void WriteQueued();
    void CloseOnStrand();

    // --- Set at construction, read-only afterwards. The context is first so that it is released last.
    std::shared_ptr<asio::io_context> _context;
    MessageServer* _server;
    const int32_t _id;
    const Timings _timings;
    std::string _serverIp;
    std::string _clientIp;
    asio::ip::tcp::endpoint _endPoint;
    asio::strand<asio::io_context::executor_type> _strand;

    // --- Owned by the strand.
    asio::ip::tcp::socket _socket;
    asio::steady_timer _heartbeatTimer;
    std::chrono::steady_clock::time_point _lastReceive;

    // --- Any thread (locks inside).
    FrameSendQueue _sendQueue;

    // --- Guarded by the server's lock.
    bool _removed { false };

    // --- Main thread only.
    std::optional<int32_t> _userValue;

    // --- Shared between threads.
    std::atomic<bool> _isConnected { true };
    std::atomic<bool> _isAccepted { false };
};

} // namespace podium
