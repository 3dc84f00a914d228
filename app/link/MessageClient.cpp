/*
 * Keeps one TCP connection to a presenter, from the attempt to the disconnect. Connect makes a
 * Connection with a new generation number and starts a coroutine on its strand; Run finishes the
 * attempt, then ReadLoop decodes frames and hands them to OnMessage. Send goes through the
 * connection's FrameSendQueue, and a write is posted to the strand when the queue asks for one. An
 * explicit disconnect, a broken read and a failed write all meet in DisconnectIf, where the
 * generation keeps an old connection from ending a newer one. The state flags and the current
 * connection are shared under _lock, which is not held during callbacks.
 */
#include "link/MessageClient.h"

#include "engine/core/ExceptionText.h"
#include "engine/core/LogSink.h"
#include "link/TcpFrame.h"

#include <asio/co_spawn.hpp>
#include <asio/connect.hpp>
#include <asio/detached.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>
#include <atomic>

namespace podium {

namespace {

// Completions return their error as a value instead of throwing, so a refused connection or a
// broken read is handled by ordinary branches.
constexpr auto Awaitable = asio::experimental::as_tuple(asio::use_awaitable);
constexpr std::size_t ReadBufferSize = 64 * 1024;

} // namespace

// One attempt and, when it succeeds, one open connection. Owned by the client and by the coroutines
// that run on it; everything of it but the send queue and the flag is touched on its strand only.
struct MessageClient::Connection {
    Connection(asio::io_context& context, uint64_t generationValue)
        : generation(generationValue)
        , strand(asio::make_strand(context))
        , socket(strand)
        , sendQueue(strand)
    {
    }

    void CloseOnStrand()
    {
        // The queue lets go of the descriptor before it closes.
        sendQueue.Close();
        // Errors are ignored because the socket may never have connected, or may be closed already
        // when a failed attempt and a disconnect both come here. Closing also completes a pending
        // connect or read with an error, which is how its coroutine wakes up and ends.
        std::error_code ignored;
        socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
    }

    const uint64_t generation;
    FrameSendQueue::Strand strand;
    asio::ip::tcp::socket socket;
    FrameSendQueue sendQueue;
    // Cleared from whichever thread disconnects and read by the coroutine, which may see it before
    // the posted close has run.
    std::atomic<bool> open { true };
    // --- Owned by the strand: frames wait for the connection to open before they are written.
    bool connected { false };
};

std::shared_ptr<MessageClient> MessageClient::Create(std::shared_ptr<asio::io_context> context)
{
    // Connect, Queue and the coroutines call shared_from_this, so a client has to be owned by a
    // shared_ptr.
    return std::make_shared<MessageClient>(std::move(context));
}

MessageClient::MessageClient(std::shared_ptr<asio::io_context> context)
    : _context(std::move(context))
{
}

MessageClient::~MessageClient()
{
    // No loop runs any more (each holds the client), but an attempt may still own a socket.
    if (_connection) {
        _connection->open = false;
        // The socket belongs to the strand, so it is closed there; the handler holds the
        // connection, which thus outlives this client.
        asio::post(_connection->strand, [connection = _connection] { connection->CloseOnStrand(); });
    }
}

void MessageClient::Connect(const std::string& host, int32_t port)
{
    std::shared_ptr<Connection> connection;
    {
        const std::lock_guard guard(_lock);
        if (_isConnecting || _isConnected)
            return;
        _serverIp = host;
        _serverPort = port;
        _clientIp.clear();
        _isConnecting = true;
        // The number ties later events to this attempt. If attempt 1 is disconnected and Connect
        // starts attempt 2, a late DisconnectIf(1) finds generation 2 and does nothing.
        connection = std::make_shared<Connection>(*_context, ++_generation);
        _connection = connection;
    }
    engine::LogSink::Info("[MessageClient] Connecting [" + host + ":" + std::to_string(port) + "]");
    std::error_code parseError;
    const auto address = asio::ip::make_address(host, parseError);
    // An unparsable host fails like a refused connection: the attempt below completes with the error.
    asio::ip::tcp::endpoint endPoint;
    if (!parseError)
        endPoint = asio::ip::tcp::endpoint(address, static_cast<asio::ip::port_type>(port));
    asio::co_spawn(
        connection->strand,
        [self = shared_from_this(), connection, endPoint, parseError]() -> asio::awaitable<void> {
            try {
                if (parseError) {
                    const std::string message = parseError.message();
                    engine::LogSink::Info("[MessageClient] Connection failed [" + message + "]");
                    if (self->OnConnectFailed)
                        self->OnConnectFailed(self, message);
                    // Cleared after the callback, so a Connect made from inside it still finds
                    // this attempt under way and returns.
                    const std::lock_guard guard(self->_lock);
                    if (self->_generation == connection->generation)
                        self->_isConnecting = false;
                    co_return;
                }
                co_await self->Run(connection, endPoint);
            } catch (...) {
                // A failing callback ends this connection like a broken stream.
                engine::LogSink::Error("[MessageClient] Callback failed [" + engine::ExceptionText() + "]");
                // Also clears _isConnecting when OnConnectFailed threw before the attempt could do
                // so itself.
                self->DisconnectIf(connection->generation);
            }
        },
        asio::detached);
}

asio::awaitable<void> MessageClient::Run(
    std::shared_ptr<Connection> connection, asio::ip::tcp::endpoint endPoint)
{
    auto self = shared_from_this();
    auto [error] = co_await connection->socket.async_connect(endPoint, Awaitable);
    if (!error && !connection->open.load())
        error = asio::error::operation_aborted; // Disconnect was called during the attempt.
    if (!error) {
        std::error_code ignored;
        // Sends small frames at once instead of letting TCP hold them back to join them with later
        // data.
        connection->socket.set_option(asio::ip::tcp::no_delay(true), ignored);
        const auto remote = connection->socket.remote_endpoint(ignored);
        const std::lock_guard guard(_lock);
        // Tested again under the lock, because Disconnect can come from another thread after the
        // check of the open flag. Setting _isConnected in the same locked block leaves no gap
        // between the test and the change.
        if (_generation != connection->generation || !_isConnecting)
            error = asio::error::operation_aborted;
        else {
            _isConnected = true;
            _clientIp = remote.address().to_string();
        }
    }
    if (error) {
        connection->CloseOnStrand();
        const std::string message = error.message();
        engine::LogSink::Info("[MessageClient] Connection failed [" + message + "]");
        bool current = false;
        {
            const std::lock_guard guard(_lock);
            // Disconnect does not raise the generation, so an attempt it cancels still reports
            // through OnConnectFailed unless a newer Connect has begun.
            current = _generation == connection->generation;
        }
        // A newer attempt owns the callbacks' attention now; a stale failure is only logged.
        if (current && OnConnectFailed)
            OnConnectFailed(self, message);
        const std::lock_guard guard(_lock);
        if (_generation == connection->generation)
            _isConnecting = false;
        co_return;
    }
    engine::LogSink::Info("[MessageClient] Connected successfully");
    {
        // Only while still current: the owner may already have disconnected and started a newer attempt.
        const std::lock_guard guard(_lock);
        if (_generation == connection->generation)
            _isConnecting = false;
    }
    if (OnConnected)
        OnConnected(self);
    connection->connected = true;
    // The descriptor is still open here, since a posted close needs the strand and this coroutine
    // holds it until it next suspends. If the queue was closed meanwhile, it keeps -1. Frames
    // already waiting stay first, because senders write directly only while the writer is not
    // awake.
    connection->sendQueue.SetDirectSocket(connection->socket.native_handle());
    WriteQueued(connection); // what was sent while connecting
    co_await ReadLoop(connection);
}

asio::awaitable<void> MessageClient::ReadLoop(std::shared_ptr<Connection> connection)
{
    auto self = shared_from_this();
    try {
        // Lives across reads, since a frame may arrive in several pieces or share one read with
        // others.
        FrameDecoder decoder;
        std::vector<uint8_t> buffer(ReadBufferSize);
        const auto onFrame = [&](std::string&& payload, bool isHeartbeat) {
            if (isHeartbeat) {
                Queue(
                    connection, TcpFrame::HeartbeatPacket()); // The answer keeps the presenter's peer alive.
                return;
            }
            // Runs on the strand, so the next read starts only after the callback returns.
            if (OnMessage)
                OnMessage(self, payload);
        };
        while (connection->open.load()) {
            auto [error, count]
                = co_await connection->socket.async_read_some(asio::buffer(buffer), Awaitable);
            if (error || count == 0)
                break;
            if (decoder.Feed(std::span(buffer.data(), count), onFrame).status != FrameDecoder::Status::Ok) {
                engine::LogSink::Warning("[MessageClient] Presenter [" + ServerIp()
                    + "] sent a frame length of " + std::to_string(decoder.refusedLength())
                    + " bytes, outside 0 to " + std::to_string(TcpFrame::MaxPayloadLength)
                    + ": disconnected");
                break;
            }
        }
    } catch (...) {
        // A failing OnMessage ends the connection like a read failure.
        engine::LogSink::Error("[MessageClient] Handling a message from the presenter [" + ServerIp()
            + "] failed [" + engine::ExceptionText() + "]: disconnected");
    }
    // Does nothing when the loop ended because of Disconnect, as the flags are already cleared;
    // OnDisconnected is not called twice.
    DisconnectIf(connection->generation);
}

void MessageClient::Send(std::string_view text)
{
    if (text.size() > static_cast<std::size_t>(TcpFrame::MaxPayloadLength)) {
        engine::LogSink::Error("[MessageClient] Message of " + std::to_string(text.size())
            + " bytes refused: above the link limit");
        return;
    }
    std::shared_ptr<Connection> connection;
    {
        const std::lock_guard guard(_lock);
        connection = _connection;
    }
    // Without a connection the text is dropped. After a disconnect _connection still points to the
    // old one, whose closed queue drops the frame.
    if (connection)
        Queue(connection, TcpFrame::Pack(text));
}

void MessageClient::Queue(const std::shared_ptr<Connection>& connection, std::vector<uint8_t> frame)
{
    // True comes only from the frame that wakes the writer, so a burst of frames posts a single
    // write.
    if (connection->sendQueue.Queue(std::move(frame)))
        asio::post(
            connection->strand, [self = shared_from_this(), connection] { self->WriteQueued(connection); });
}

void MessageClient::WriteQueued(const std::shared_ptr<Connection>& connection)
{
    // The queue still counts its writer as awake after this return, so later frames just pile up
    // in order until Run calls here again.
    if (!connection->connected)
        return; // Written once the connection opens.
    // The write refers to the socket and the queue inside the connection, so the connection is
    // passed as keepAlive to outlast it.
    connection->sendQueue.Write(connection->socket, connection,
        [self = shared_from_this(), generation = connection->generation] { self->DisconnectIf(generation); });
}

void MessageClient::Disconnect()
{
    DisconnectIf(std::nullopt);
}

void MessageClient::DisconnectIf(std::optional<uint64_t> generation)
{
    std::shared_ptr<Connection> connection;
    {
        const std::lock_guard guard(_lock);
        if (!_isConnecting && !_isConnected)
            return;
        if (generation && (!_connection || _connection->generation != *generation))
            return;
        // Clearing both flags under the lock lets only the first of several simultaneous callers
        // go on to close and report.
        _isConnecting = false;
        _isConnected = false;
        connection = _connection;
    }
    engine::LogSink::Info("[MessageClient] Disconnect");
    if (connection) {
        connection->open = false;
        // Closed at once on this thread, so no direct send can use the descriptor by the time the
        // posted close runs.
        connection->sendQueue.Close();
        asio::post(connection->strand, [connection] { connection->CloseOnStrand(); });
    }
    // Called without _lock, so the callback may call Connect or Send, which take it. It runs on
    // the caller's thread: that of Disconnect, or a link thread after a failure.
    if (OnDisconnected)
        OnDisconnected(shared_from_this());
}

} // namespace podium
