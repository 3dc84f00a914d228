/*
 * Runs one accepted connection: bytes from the socket are cut into frames and handed to the
 * server's OnMessage, while outgoing frames pass through a send queue and a timer watches for
 * silence. Start launches the read and heartbeat loops on the peer's strand, so they never run at
 * the same moment and share _lastReceive without a lock. Other threads reach the socket's close
 * through work posted to that strand. Every ending leads to Disconnect, which acts once, closes
 * the socket and so wakes both loops to finish.
 */
#include "link/ClientHandler.h"

#include "engine/core/ExceptionText.h"
#include "engine/core/LogSink.h"
#include "link/MessageServer.h"
#include "link/TcpFrame.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>
#include <exception>

namespace podium {

namespace {

// Completions return their error as the first tuple element instead of throwing, so a closed
// socket or cancelled timer ends a loop quietly.
constexpr auto Awaitable = asio::experimental::as_tuple(asio::use_awaitable);
constexpr std::size_t ReadBufferSize = 64 * 1024;

std::string AddressText(const asio::ip::tcp::endpoint& endPoint)
{
    return endPoint.address().is_unspecified() ? std::string() : endPoint.address().to_string();
}

} // namespace

ClientHandler::ClientHandler(std::shared_ptr<asio::io_context> context, asio::ip::tcp::socket socket,
    MessageServer* server, int32_t id, Timings timings)
    : _context(std::move(context))
    , _server(server)
    , _id(id)
    , _timings(timings)
    , _strand(asio::make_strand(*_context))
    , _socket(std::move(socket))
    , _heartbeatTimer(*_context)
    , _lastReceive(std::chrono::steady_clock::now())
    , _sendQueue(_strand)
{
    // Setup errors are tolerated: a peer that has already gone merely leaves its address texts
    // empty, and the first read then ends the connection.
    std::error_code error;
    _socket.set_option(asio::ip::tcp::no_delay(true), error);
    const auto local = _socket.local_endpoint(error);
    if (!error)
        _serverIp = AddressText(local);
    const auto remote = _socket.remote_endpoint(error);
    if (!error) {
        _endPoint = remote;
        _clientIp = AddressText(remote);
    }
    _sendQueue.SetDirectSocket(_socket.native_handle());
}

ClientHandler::~ClientHandler() = default;

// Must be called after a shared_ptr owns the peer, since shared_from_this fails in the
// constructor. Each loop's captured self keeps the peer alive until that loop ends.
void ClientHandler::Start()
{
    auto self = shared_from_this();
    asio::co_spawn(
        _strand, [self] { return self->ReadLoop(); }, asio::detached);
    asio::co_spawn(
        _strand, [self] { return self->HeartbeatLoop(); }, asio::detached);
}

void ClientHandler::Send(std::string_view payload)
{
    if (payload.size() > static_cast<std::size_t>(TcpFrame::MaxPayloadLength)) {
        engine::LogSink::Error("[ClientHandler] Message of " + std::to_string(payload.size())
            + " bytes refused: above the link limit");
        return;
    }
    QueueFrame(TcpFrame::Pack(payload));
}

void ClientHandler::QueueFrame(std::vector<uint8_t> frame)
{
    if (!_isConnected.load())
        return;
    // Queue's result says whether a write pass has to be posted, so not every frame costs one.
    if (_sendQueue.Queue(std::move(frame)))
        asio::post(_strand, [self = shared_from_this()] { self->WriteQueued(); });
}

void ClientHandler::WriteQueued()
{
    auto self = shared_from_this();
    _sendQueue.Write(_socket, self, [self] { self->Disconnect(); });
}

void ClientHandler::Disconnect()
{
    // The exchange lets one caller through. If a failed write and the heartbeat both give up on
    // the peer, the second finds false and returns, so the server is told once.
    if (!_isConnected.exchange(false))
        return;
    asio::post(_strand, [self = shared_from_this()] { self->CloseOnStrand(); });
    if (_server)
        _server->Remove(shared_from_this());
}

void ClientHandler::CloseOnStrand()
{
    // Errors are ignored because shutdown commonly fails on a connection the other side already
    // ended, and the close must still follow.
    std::error_code ignored;
    // The queue lets go of the descriptor before it closes.
    _sendQueue.Close();
    _socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    _socket.close(ignored);
    _heartbeatTimer.cancel();
}

asio::awaitable<void> ClientHandler::ReadLoop()
{
    try {
        FrameDecoder decoder;
        std::vector<uint8_t> buffer(ReadBufferSize);
        auto self = shared_from_this();
        // Runs on the strand inside Feed, so a slow OnMessage also holds up this peer's heartbeat.
        // Heartbeat frames stop here, having served their purpose through _lastReceive.
        const auto onFrame = [&](std::string&& payload, bool isHeartbeat) {
            if (isHeartbeat || !_server || !_server->OnMessage)
                return;
            _server->OnMessage(self, payload);
        };
        while (_isConnected.load()) {
            auto [error, count] = co_await _socket.async_read_some(asio::buffer(buffer), Awaitable);
            if (error || count == 0)
                break;
            // Read anew for each chunk, so a change made by SetAccepted applies from the next read
            // without restarting the loop.
            const int32_t limit
                = IsAccepted() ? TcpFrame::MaxPayloadLength : TcpFrame::MaxUnacceptedPayloadLength;
            const auto result = decoder.Feed(std::span(buffer.data(), count), onFrame, limit);
            // Only completed parts count as a sign of life; stray bytes that complete nothing
            // don't extend the timeout.
            if (result.completedPart)
                _lastReceive = std::chrono::steady_clock::now();
            if (result.status != FrameDecoder::Status::Ok) {
                // A negative or oversized length: the stream cannot be trusted any more.
                engine::LogSink::Warning("[ClientHandler] Peer [" + std::to_string(_id) + ":" + _clientIp
                    + "] sent a frame length of " + std::to_string(decoder.refusedLength())
                    + " bytes, outside 0 to " + std::to_string(limit) + ": disconnected");
                break;
            }
        }
    } catch (...) {
        // A failing OnMessage ends this peer's connection like a read failure.
        engine::LogSink::Error("[ClientHandler] Handling a message from peer [" + std::to_string(_id) + ":"
            + _clientIp + "] failed [" + engine::ExceptionText() + "]: disconnected");
    }
    Disconnect();
}

asio::awaitable<void> ClientHandler::HeartbeatLoop()
{
    try {
        while (_isConnected.load()) {
            _heartbeatTimer.expires_after(_timings.heartbeatInterval);
            auto [error] = co_await _heartbeatTimer.async_wait(Awaitable);
            if (error || !_isConnected.load())
                co_return;
            // Bytes already waiting in the socket mean the peer spoke while this thread was held up and
            // the read loop has not caught up: it is not silent, so the next check decides.
            std::error_code availableError;
            const bool bytesWaiting = _socket.available(availableError) > 0 && !availableError;
            // With the default timings, a peer last heard at 0.2 s passes the check near 3 s (2.8
            // s silent) and is dropped near 4 s (3.8 s). Silence can thus last up to about one
            // interval beyond the timeout.
            if (!bytesWaiting && std::chrono::steady_clock::now() - _lastReceive > _timings.heartbeatTimeout) {
                Disconnect();
                co_return;
            }
            QueueFrame(TcpFrame::HeartbeatPacket());
        }
    } catch (...) {
        // A failing heartbeat pass ends the loop; the read and write loops still guard the peer.
        engine::LogSink::Error("[ClientHandler] Heartbeat for peer [" + std::to_string(_id) + ":" + _clientIp
            + "] failed [" + engine::ExceptionText() + "]");
    }
}

} // namespace podium
