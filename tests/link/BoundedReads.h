#pragma once

// Blocking reads on Asio sockets that end after LinkTestSupport.h's ReadBound instead of hanging the test.
// A receive time-out on the socket (SO_RCVTIMEO) does not bound Asio's blocking reads: when it expires,
// Asio waits in poll() for the socket without any time-out. These wait for the socket with a bound first
// and read only what is there.

#include "LinkTestSupport.h"
#include "link/TcpFrame.h"
#include "support/BoundedIo.h"

#include <asio/ip/tcp.hpp>
#include <asio/ip/udp.hpp>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace podium::testing {

// Waits until the socket has something to read; throws (the test fails naming what it waited for) when
// nothing comes within ReadBound.
inline void AwaitReadable(int descriptor, std::string_view what)
{
    if (!testsupport::ReadableWithin(descriptor, what, ReadBound))
        throw std::runtime_error("nothing to read within the bound: " + std::string(what));
}

// Fills the buffer from the stream; throws when the stream ends first or stays silent for ReadBound.
inline void ReadExactly(asio::ip::tcp::socket& socket, void* data, std::size_t count)
{
    auto* bytes = static_cast<uint8_t*>(data);
    for (std::size_t done = 0; done < count;) {
        AwaitReadable(socket.native_handle(), std::to_string(count - done) + " more bytes from the peer");
        done += socket.read_some(asio::buffer(bytes + done, count - done));
    }
}

inline std::vector<uint8_t> ReadBytes(asio::ip::tcp::socket& socket, std::size_t count)
{
    std::vector<uint8_t> bytes(count);
    ReadExactly(socket, bytes.data(), count);
    return bytes;
}

// Reads one whole link frame; returns its payload (empty for a heartbeat).
inline std::string ReadFrame(asio::ip::tcp::socket& socket)
{
    const auto header = ReadBytes(socket, 4);
    const int32_t length = TcpFrame::DecodeLength(std::span<const uint8_t, 4>(header.data(), 4));
    if (length < 0)
        throw std::runtime_error("the peer sent a frame length of " + std::to_string(length));
    std::string payload(static_cast<std::size_t>(length), '\0');
    ReadExactly(socket, payload.data(), payload.size());
    return payload;
}

// Reads into `buffer` until it holds `delimiter`; returns the length up to and including it.
inline std::size_t ReadUntil(asio::ip::tcp::socket& socket, std::string& buffer, std::string_view delimiter)
{
    for (;;) {
        if (const auto found = buffer.find(delimiter); found != std::string::npos)
            return found + delimiter.size();
        AwaitReadable(socket.native_handle(), "the rest of an answer's head");
        char block[4096];
        const auto count = socket.read_some(asio::buffer(block));
        buffer.append(block, count);
    }
}

// Everything the peer sends until it closes the connection; stops early when it stays silent for
// ReadBound (the test fails).
inline std::string ReadToEnd(asio::ip::tcp::socket& socket)
{
    std::string all;
    for (;;) {
        if (!testsupport::ReadableWithin(
                socket.native_handle(), "the peer to close the connection", ReadBound))
            return all;
        char block[4096];
        std::error_code error;
        const auto count = socket.read_some(asio::buffer(block), error);
        all.append(block, count);
        if (error)
            return all;
    }
}

// True when the other end closed the connection (whatever it sent before); false when it stays open and
// silent for ReadBound.
inline bool ReadsEndOfStream(asio::ip::tcp::socket& socket)
{
    for (;;) {
        pollfd watch { .fd = socket.native_handle(), .events = POLLIN, .revents = 0 };
        if (::poll(&watch, 1, static_cast<int>(std::chrono::milliseconds(ReadBound).count())) <= 0)
            return false;
        uint8_t byte = 0;
        std::error_code error;
        const auto count = socket.read_some(asio::buffer(&byte, 1), error);
        if (error || count == 0)
            return true;
    }
}

// Receives one datagram into the buffer and returns its length; throws when none comes within ReadBound.
inline std::size_t Receive(asio::ip::udp::socket& socket, void* data, std::size_t size)
{
    AwaitReadable(socket.native_handle(), "a datagram");
    return socket.receive(asio::buffer(data, size));
}

// Accepts the next connection into `socket`; throws when none comes within ReadBound.
inline void Accept(asio::ip::tcp::acceptor& acceptor, asio::ip::tcp::socket& socket)
{
    AwaitReadable(acceptor.native_handle(), "a connection to accept");
    acceptor.accept(socket);
}

} // namespace podium::testing
