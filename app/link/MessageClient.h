#pragma once

#include "link/FrameSendQueue.h"
#include "link/LinkPeer.h"

#include <asio/awaitable.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/strand.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace podium {

// The viewer's end of one link to a presenter: connects, sends texts as frames, delivers received
// texts, and answers each heartbeat of the presenter with one of its own. It has no silence time-out
// of its own.
//
// Always held by std::shared_ptr (make it with Create). It runs on the threads of a pool that its owner
// keeps (IoThreadPool) and holds the pool's context alive. The callbacks are set before Connect and
// run on the pool's threads (OnDisconnected on whichever thread called Disconnect). Any method may be
// called from any thread. Each Connect makes a new connection with its own generation: a loop of an
// older connection never closes a newer one.
class MessageClient
    : public LinkPeer
    , public std::enable_shared_from_this<MessageClient> {
public:
    using ClientCallback = std::function<void(const std::shared_ptr<MessageClient>& client)>;
    using FailCallback
        = std::function<void(const std::shared_ptr<MessageClient>& client, const std::string& error)>;
    using MessageCallback
        = std::function<void(const std::shared_ptr<MessageClient>& client, const std::string& text)>;

    static std::shared_ptr<MessageClient> Create(std::shared_ptr<asio::io_context> context);
    explicit MessageClient(std::shared_ptr<asio::io_context> context);
    ~MessageClient() override;

    ClientCallback OnConnected;
    FailCallback OnConnectFailed;
    ClientCallback OnDisconnected;
    MessageCallback OnMessage;

    bool IsConnecting() const { return Guarded(_isConnecting); }
    bool IsConnected() const { return Guarded(_isConnected); }
    std::string ServerIp() const { return Guarded(_serverIp); }
    int32_t ServerPort() const { return Guarded(_serverPort); }
    // The presenter's address on the open connection ("" without one).
    std::string ClientIp() const { return Guarded(_clientIp); }

    // Returns at once; does nothing while connecting or connected. The host is a numeric IP address.
    void Connect(const std::string& host, int32_t port);
    // Queues one frame; a text above the link limit is refused and logged.
    void Send(std::string_view text);
    void Disconnect();

private:
    struct Connection;

    asio::awaitable<void> Run(std::shared_ptr<Connection> connection, asio::ip::tcp::endpoint endPoint);
    asio::awaitable<void> ReadLoop(std::shared_ptr<Connection> connection);
    // Disconnects only while the given generation is still the current connection (when set).
    void DisconnectIf(std::optional<uint64_t> generation);
    void Queue(const std::shared_ptr<Connection>& connection, std::vector<uint8_t> frame);
    // On the connection's strand.
    void WriteQueued(const std::shared_ptr<Connection>& connection);
    // A copy of a field guarded by _lock, taken under it.
    template <typename T> T Guarded(const T& field) const
    {
        const std::lock_guard guard(_lock);
        return field;
    }

    // --- Set at construction. The context is first so that it is released last.
    std::shared_ptr<asio::io_context> _context;

    // --- Guarded by _lock.
    mutable std::mutex _lock;
    bool _isConnecting { false };
    bool _isConnected { false };
    std::string _serverIp;
    int32_t _serverPort { 0 };
    std::string _clientIp;
    uint64_t _generation { 0 };
    std::shared_ptr<Connection> _connection;
};

} // namespace podium
