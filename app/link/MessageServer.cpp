/*
 * Listens for TCP connections on one or more addresses and keeps the tables of connected peers.
 * Start opens every acceptor, then spawns an accept loop for each on a shared strand. An accepted
 * socket goes to Register, which lists the peer, announces it and only then starts it; a peer's
 * Disconnect leads to Remove, which unlists and announces it. One mutex guards the tables and the
 * stop flag, and the callbacks run after it is released, since they may call methods that lock it.
 */
#include "link/MessageServer.h"

#include "engine/core/LogSink.h"
#include "link/LinkLog.h"

#include <algorithm>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

namespace podium {

namespace {

constexpr auto Awaitable = asio::experimental::as_tuple(asio::use_awaitable);
constexpr auto AcceptRetryDelay = std::chrono::milliseconds(100);

} // namespace

MessageServer::MessageServer()
    : MessageServer(Options {})
{
}

// The pool must exist before the strand built on its context. The thread count is read from
// _options because the parameter has already been moved from.
MessageServer::MessageServer(Options options)
    : _options(std::move(options))
    , _pool(std::make_unique<IoThreadPool>(_options.threadCount, "MessageServer"))
    , _acceptStrand(asio::make_strand(*_pool->context()))
{
}

// The accept loops use this object and its acceptors, so the threads have to finish before any
// member is destroyed.
MessageServer::~MessageServer()
{
    Stop();
}

void MessageServer::Start(int32_t port)
{
    // The acceptors are set up before any accept loop exists, so nothing else touches them yet.
    auto listenPort = static_cast<asio::ip::port_type>(port);
    // All or nothing: when the second of two addresses fails, the first is already listening, and
    // clearing the list closes it before the error reaches the caller.
    try {
        if (_options.bindAddresses.empty())
            throw asio::system_error(
                std::make_error_code(std::errc::address_not_available), "no address to listen on");
        for (const auto& address : _options.bindAddresses) {
            const asio::ip::tcp::endpoint endPoint(asio::ip::make_address_v4(address), listenPort);
            auto acceptor = std::make_unique<asio::ip::tcp::acceptor>(*_pool->context());
            acceptor->open(endPoint.protocol());
            // Has to be set before bind; a restarted server can then take its port again while old
            // connections linger in TIME_WAIT.
            acceptor->set_option(asio::ip::tcp::acceptor::reuse_address(true));
            acceptor->bind(endPoint);
            acceptor->listen(asio::socket_base::max_listen_connections);
            // A free port chosen for the first address is the port of every other one.
            listenPort = acceptor->local_endpoint().port();
            _acceptors.push_back(std::move(acceptor));
        }
    } catch (...) {
        _acceptors.clear();
        throw;
    }
    _port = listenPort;
    _started = true;
    for (const auto& acceptor : _acceptors)
        asio::co_spawn(
            _acceptStrand, [this, listener = acceptor.get()] { return AcceptLoop(*listener); },
            asio::detached);
}

void MessageServer::Stop()
{
    {
        // The flag is set before the peers are copied below. Register checks it under the same
        // lock, so a connection is either listed by then or never listed.
        const std::lock_guard guard(_lock);
        if (_stopped)
            return;
        _stopped = true;
    }
    // Closing on the strand keeps it from running beside an accept loop, and ends a pending accept
    // with operation_aborted.
    asio::post(_acceptStrand, [this] {
        std::error_code ignored;
        for (const auto& acceptor : _acceptors)
            acceptor->close(ignored);
    });
    // Works on a copy, because Disconnect leads to Remove, which takes _lock and changes _clients.
    for (const auto& peer : Clients())
        peer->Disconnect();
    _pool->Stop();
}

asio::awaitable<void> MessageServer::AcceptLoop(asio::ip::tcp::acceptor& acceptor)
{
    asio::steady_timer retryTimer(_acceptStrand);
    for (;;) {
        {
            const std::lock_guard guard(_lock);
            if (_stopped)
                co_return;
        }
        auto [error, socket] = co_await acceptor.async_accept(*_pool->context(), Awaitable);
        if (!error) {
            try {
                Register(std::move(socket));
            } catch (const std::exception& failure) {
                engine::LogSink::Error("[MessageServer] AcceptLoop error: " + LinkLog::Describe(failure));
            }
            continue;
        }
        if (!acceptor.is_open() || error == asio::error::operation_aborted)
            co_return; // Stopped: the loop ends quietly.
        engine::LogSink::Error("[MessageServer] AcceptLoop error: " + LinkLog::Describe(error));
        // An error such as running out of file descriptors can last a while; without the pause the
        // loop would fail again at once and flood the log.
        retryTimer.expires_after(AcceptRetryDelay);
        co_await retryTimer.async_wait(Awaitable);
    }
}

void MessageServer::Register(asio::ip::tcp::socket socket)
{
    // The counter starts at 1 and is raised before use, so the first peer gets id 2.
    const int32_t id = ++_nextClientId;
    auto peer
        = std::make_shared<ClientHandler>(_pool->context(), std::move(socket), this, id, _options.timings);
    bool registered = false;
    std::vector<std::shared_ptr<ClientHandler>> dropped;
    {
        const std::lock_guard guard(_lock);
        if (!_stopped) {
            // Strangers cannot crowd out the viewer: past the limit the oldest of them make room.
            auto unaccepted = std::count_if(
                _clients.begin(), _clients.end(), [](const auto& listed) { return !listed->IsAccepted(); });
            // Peers are listed in order of arrival, so the walk meets the oldest first. With a
            // limit of 16 and 16 peers not accepted, one is dropped, the count falls to 15 and the
            // newcomer makes it 16 again.
            for (const auto& listed : _clients) {
                if (unaccepted < _options.unacceptedLimit)
                    break;
                if (!listed->IsAccepted()) {
                    dropped.push_back(listed);
                    --unaccepted;
                }
            }
            // Out of the tables before the newcomer is in, so the count never passes the limit.
            for (const auto& oldest : dropped) {
                // With this flag set, the Remove that follows from Disconnect returns early, so
                // the loss is not announced twice.
                oldest->_removed = true;
                _clientById.erase(oldest->Id());
                std::erase(_clients, oldest);
            }
            _clients.push_back(peer);
            _clientById[id] = peer;
            registered = true;
        }
    }
    for (const auto& oldest : dropped) {
        engine::LogSink::Warning("[MessageServer] More than " + std::to_string(_options.unacceptedLimit)
            + " peers not accepted: the oldest, [" + std::to_string(oldest->Id()) + ":" + oldest->ClientIp()
            + "], is disconnected");
        oldest->Disconnect(); // already removed, so its removal is announced here
        if (OnClientDisconnected)
            OnClientDisconnected(oldest);
    }
    if (!registered) {
        peer->Disconnect(); // Accepted while the server stopped: never listed, never announced.
        return;
    }
    // The owner hears of the peer before any of its messages can arrive.
    try {
        if (OnClientConnected)
            OnClientConnected(peer);
    } catch (const std::exception& failure) {
        // The owner could not take the peer in: it is closed like a broken connection.
        engine::LogSink::Error(
            std::string("[MessageServer] Connected callback failed [") + failure.what() + "]");
        peer->Disconnect();
        return;
    }
    peer->Start();
}

void MessageServer::Remove(const std::shared_ptr<ClientHandler>& peer)
{
    if (!peer)
        return;
    bool wasListed = false;
    {
        const std::lock_guard guard(_lock);
        // Read and set under the lock: of several threads disconnecting one peer, only the first
        // gets past this point.
        if (peer->_removed)
            return;
        peer->_removed = true;
        const auto found = _clientById.find(peer->Id());
        // Compare before erasing: the entry is removed only while it still belongs to this peer.
        if (found != _clientById.end() && found->second == peer) {
            _clientById.erase(found);
            wasListed = true;
        }
        std::erase(_clients, peer);
    }
    // A peer that Register never listed leaves wasListed false and goes unannounced.
    if (wasListed && OnClientDisconnected)
        OnClientDisconnected(peer);
}

int32_t MessageServer::ClientCount() const
{
    const std::lock_guard guard(_lock);
    return static_cast<int32_t>(_clients.size());
}

std::vector<std::shared_ptr<ClientHandler>> MessageServer::Clients() const
{
    const std::lock_guard guard(_lock);
    return _clients;
}

std::shared_ptr<ClientHandler> MessageServer::GetClient(int32_t id) const
{
    const std::lock_guard guard(_lock);
    const auto found = _clientById.find(id);
    return found == _clientById.end() ? nullptr : found->second;
}

void MessageServer::Broadcast(std::string_view text)
{
    const std::lock_guard guard(_lock);
    for (const auto& peer : _clients)
        peer->Send(text);
}

void MessageServer::Send(const std::shared_ptr<ClientHandler>& peer, std::string_view text)
{
    if (peer)
        peer->Send(text);
}

// False means that no listed peer has the id; true says only that the text was handed to the peer,
// not that it arrived.
bool MessageServer::Send(int32_t id, std::string_view text)
{
    const std::lock_guard guard(_lock);
    const auto found = _clientById.find(id);
    if (found == _clientById.end())
        return false;
    found->second->Send(text);
    return true;
}

} // namespace podium
