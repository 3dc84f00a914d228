#pragma once

#include "support/LogCapture.h"
#include "support/Wait.h"

#include <algorithm>
#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/ip/udp.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <source_location>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <vector>

namespace podium::testing {

// Waits for a condition that another thread makes true, failing instead of hanging when it never does;
// the failure names the caller's condition.
inline bool WaitUntil(const std::function<bool()>& condition,
    std::chrono::milliseconds bound = std::chrono::seconds(10),
    std::source_location where = std::source_location::current())
{
    return testsupport::WaitUntil(testsupport::ConditionAt(where), condition, bound);
}

// A thread-safe list of what callbacks saw, in order.
class Recorder {
public:
    void Add(std::string entry)
    {
        const std::lock_guard guard(_lock);
        _entries.push_back(std::move(entry));
    }
    std::vector<std::string> Entries() const
    {
        const std::lock_guard guard(_lock);
        return _entries;
    }
    std::size_t Count(const std::string& entry) const
    {
        const std::lock_guard guard(_lock);
        return static_cast<std::size_t>(std::count(_entries.begin(), _entries.end(), entry));
    }
    std::size_t Size() const
    {
        const std::lock_guard guard(_lock);
        return _entries.size();
    }

private:
    mutable std::mutex _lock;
    std::vector<std::string> _entries;
};

using ::testsupport::LogCapture;

// How long a test's blocking read waits before it fails instead of hanging.
inline constexpr std::chrono::seconds ReadBound { 10 };

// Makes blocking reads on the socket fail (with a timed-out error) after ReadBound.
inline void BoundReads(int nativeHandle)
{
    const timeval bound { .tv_sec = ReadBound.count(), .tv_usec = 0 };
    ::setsockopt(nativeHandle, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
}

inline bool IsTimeout(const std::error_code& error)
{
    return error == asio::error::would_block || error == asio::error::try_again
        || error == asio::error::timed_out;
}

// A blocking loopback TCP end that writes and reads raw bytes, to play a peer byte by byte. Reads
// that get nothing within ReadBound throw, so a missing answer fails the test instead of hanging it.
class RawSocket {
public:
    RawSocket()
        : _socket(_context)
    {
    }

    void Connect(uint16_t port)
    {
        _socket.connect({ asio::ip::make_address("127.0.0.1"), port });
        _socket.set_option(asio::ip::tcp::no_delay(true));
        BoundReads(_socket.native_handle());
    }
    void Write(const std::vector<uint8_t>& bytes) { asio::write(_socket, asio::buffer(bytes)); }
    void Write(const std::string& bytes) { asio::write(_socket, asio::buffer(bytes)); }
    std::vector<uint8_t> Read(std::size_t count)
    {
        std::vector<uint8_t> bytes(count);
        asio::read(_socket, asio::buffer(bytes));
        return bytes;
    }
    // Reads one whole frame; returns its payload (empty for a heartbeat).
    std::string ReadFrame()
    {
        const auto header = Read(4);
        const uint32_t length
            = header[0] | (header[1] << 8) | (header[2] << 16) | (static_cast<uint32_t>(header[3]) << 24);
        const auto payload = Read(length);
        return std::string(payload.begin(), payload.end());
    }
    // True when the other end closed the connection (whatever it sent before); false when it stays
    // open and silent for ReadBound.
    bool ReadsEndOfStream()
    {
        uint8_t byte = 0;
        std::error_code error;
        for (;;) {
            const auto count = _socket.read_some(asio::buffer(&byte, 1), error);
            if (error)
                return !IsTimeout(error);
            if (count == 0)
                return true;
        }
    }
    void Close()
    {
        std::error_code ignored;
        _socket.close(ignored);
    }
    asio::ip::tcp::socket& socket() { return _socket; }

private:
    asio::io_context _context;
    asio::ip::tcp::socket _socket;
};

inline std::vector<uint8_t> LengthBytes(int32_t length)
{
    const auto value = static_cast<uint32_t>(length);
    return { static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
        static_cast<uint8_t>(value >> 24) };
}

} // namespace podium::testing
