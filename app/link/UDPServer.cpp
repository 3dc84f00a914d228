/*
 * Listens for datagrams on a thread of its own. Starting launches that thread, which binds the
 * socket and runs the context; each successful receive hands a copy of the bytes to the callback,
 * if one is set, and then the next receive is armed. Stopping clears the started flag, posts the
 * close to the same thread and joins it, so the close runs where the socket is used.
 */
#include "link/UDPServer.h"

#include "engine/core/ExceptionText.h"
#include "engine/core/LogSink.h"

#include <asio/post.hpp>

namespace podium {

namespace {

// A UDP length field has 16 bits, so no datagram is larger than this buffer.
constexpr std::size_t LargestDatagram = 65536;

} // namespace

UDPServer::UDPServer()
    : _socket(_context)
    , _buffer(LargestDatagram)
{
}

UDPServer::~UDPServer()
{
    Stop();
}

void UDPServer::setOnRecv(ReceiveCallback callback)
{
    const std::lock_guard guard(_callbackLock);
    _onRecv = std::move(callback);
}

void UDPServer::Start(int32_t port, std::string bindAddress)
{
    if (_started.exchange(true) || _thread.joinable())
        return;
    _thread = std::jthread([this, port, address = std::move(bindAddress)] { ReceiveThread(port, address); });
}

void UDPServer::Stop()
{
    // The flag falls before the close, so the cancelled receive returns without logging, and a
    // second Stop does nothing. Stop must not be called from the receive thread, which cannot join
    // itself.
    if (!_started.exchange(false))
        return;
    // Closing on the receive thread ends the pending wait; a thread that never bound has ended already.
    asio::post(_context, [this] {
        std::error_code ignored;
        _socket.close(ignored);
    });
    if (_thread.joinable())
        _thread.join();
}

void UDPServer::ReceiveThread(int32_t port, std::string bindAddress)
{
    try {
        engine::LogSink::Info("UDPServer started [port: " + std::to_string(port) + "]");
        std::error_code error;
        const auto address = asio::ip::make_address_v4(bindAddress, error);
        if (!error)
            _socket.open(asio::ip::udp::v4(), error);
        if (!error)
            _socket.set_option(asio::socket_base::reuse_address(true), error);
        if (!error)
            _socket.bind({ address, static_cast<asio::ip::port_type>(port) }, error);
        if (error) {
            // The receiver ends; the app goes on without announcements.
            engine::LogSink::Error(
                "UDPServer cannot listen [port: " + std::to_string(port) + "] [" + error.message() + "]");
            std::error_code ignored;
            _socket.close(ignored);
            return;
        }
        _boundPort = _socket.local_endpoint().port();
        if (onStarted)
            onStarted();
        ReceiveNext();
        // Returns once no receive is pending, which ends the thread.
        _context.run();
    } catch (...) {
        engine::LogSink::Error("UDPServer failed [" + engine::ExceptionText() + "]");
    }
}

void UDPServer::ReceiveNext()
{
    _socket.async_receive_from(
        asio::buffer(_buffer), _sender, [this](std::error_code error, std::size_t count) {
            if (!_started.load() || !_socket.is_open())
                return; // Stopped: ends quietly and delivers nothing more.
            if (error) {
                engine::LogSink::Error(error.message());
            } else {
                ReceiveCallback callback;
                {
                    // The callback is copied under the lock and run outside it, so it may itself
                    // call setOnRecv; a call already under way can outlast a replacement.
                    const std::lock_guard guard(_callbackLock);
                    callback = _onRecv;
                }
                if (callback)
                    callback(std::vector<uint8_t>(
                        _buffer.begin(), _buffer.begin() + static_cast<std::ptrdiff_t>(count)));
            }
            // Armed only after the callback has returned, because every receive writes into the
            // same _buffer.
            ReceiveNext();
        });
}

} // namespace podium
