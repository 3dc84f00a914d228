#pragma once

#include "link/ClientHandler.h"
#include "link/IoThreadPool.h"

#include <asio/ip/tcp.hpp>
#include <asio/strand.hpp>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace podium {

// The presenter's TCP listener of the link and its table of peers. It moves whole texts and knows
// nothing of their content.
//
// Owned by the presenter controller on the main thread. The callbacks are set before Start and run on
// the server's threads (OnClientDisconnected on whichever thread disconnected the peer); none runs
// under the peer lock. Stop (or destruction) closes every peer and joins the threads, after which no
// callback runs any more. Never stop or destroy the server from one of its own callbacks.
class MessageServer {
public:
    using PeerCallback = std::function<void(const std::shared_ptr<ClientHandler>& peer)>;
    using MessageCallback
        = std::function<void(const std::shared_ptr<ClientHandler>& peer, const std::string& text)>;

    struct Options {
        // The addresses to listen on, one listener each on the same port. The wildcard address serves
        // every network of the device; tests and the loopback-only setting bind 127.0.0.1.
        std::vector<std::string> bindAddresses { "0.0.0.0" };
        ClientHandler::Timings timings {};
        // One thread serves every peer: a presenter has one viewer, and a second thread only adds hand-offs.
        int32_t threadCount { 1 };
        // The most peers that are not the accepted viewer; a connection past it drops the oldest of them.
        int32_t unacceptedLimit { 16 };
    };

    MessageServer();
    explicit MessageServer(Options options);
    ~MessageServer();

    MessageServer(const MessageServer&) = delete;
    MessageServer& operator=(const MessageServer&) = delete;

    PeerCallback OnClientConnected;
    PeerCallback OnClientDisconnected;
    MessageCallback OnMessage;

    // Listens on the port (0 picks a free one, shared by every bind address) and starts accepting. A
    // failure to listen on any address is thrown (asio::system_error); no accept loop runs then.
    void Start(int32_t port);
    void Stop();

    // The bound port once started.
    int32_t port() const { return _port.load(); }

    int32_t ClientCount() const;
    std::vector<std::shared_ptr<ClientHandler>> Clients() const;
    std::shared_ptr<ClientHandler> GetClient(int32_t id) const;

    void Broadcast(std::string_view text);
    void Send(const std::shared_ptr<ClientHandler>& peer, std::string_view text);
    bool Send(int32_t id, std::string_view text);

    // Called by a peer's Disconnect.
    void Remove(const std::shared_ptr<ClientHandler>& peer);

private:
    asio::awaitable<void> AcceptLoop(asio::ip::tcp::acceptor& acceptor);
    void Register(asio::ip::tcp::socket socket);

    // --- Set at construction, read-only afterwards.
    Options _options;
    std::unique_ptr<IoThreadPool> _pool;
    asio::strand<asio::io_context::executor_type> _acceptStrand;
    // --- Owned by the accept strand once started (the vector itself is filled before that).
    std::vector<std::unique_ptr<asio::ip::tcp::acceptor>> _acceptors;

    // --- Guarded by _lock.
    mutable std::mutex _lock;
    std::vector<std::shared_ptr<ClientHandler>> _clients;
    std::unordered_map<int32_t, std::shared_ptr<ClientHandler>> _clientById;
    bool _stopped { false };

    // --- Shared between threads.
    std::atomic<int32_t> _nextClientId { 1 };
    std::atomic<int32_t> _port { 0 };
    std::atomic<bool> _started { false };
};

} // namespace podium
