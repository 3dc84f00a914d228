#pragma once

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace podium {

// The frame format of both ends of the presenter-viewer link: a signed 32-bit little-endian payload
// length, then that many bytes of UTF-8 text. A length of 0 is a heartbeat. Stateless; any thread.
class TcpFrame {
public:
    // The one payload limit of both ends. A receiver checks a length against it before it allocates
    // anything; a sender refuses a larger message.
    static constexpr int32_t MaxPayloadLength = 16 * 1024 * 1024;
    // The limit for a presenter's peer that is not the accepted viewer: the handshake messages it may
    // send are under 100 bytes.
    static constexpr int32_t MaxUnacceptedPayloadLength = 4 * 1024;
    static constexpr std::size_t HeaderLength = 4;

    // Throws std::length_error for a payload above MaxPayloadLength.
    static std::vector<uint8_t> Pack(std::span<const uint8_t> payload);
    static std::vector<uint8_t> Pack(std::string_view text);
    static const std::vector<uint8_t>& HeartbeatPacket();

    static int32_t DecodeLength(std::span<const uint8_t, HeaderLength> header);
    static bool IsAcceptableLength(int32_t length, int32_t limit = MaxPayloadLength)
    {
        return length >= 0 && length <= limit;
    }

    // Fills the buffer with exactly its size in bytes; an orderly close by the peer fails with
    // ConnectionClosed(), anything else with the socket's own error.
    static asio::awaitable<void> ReadExact(asio::ip::tcp::socket& socket, std::span<uint8_t> buffer);
    static std::error_code ConnectionClosed();
};

// Turns a byte stream into frames, however it was cut into reads: a frame split over many reads is
// put back together, and several frames in one read come out one after the other. A payload's memory
// grows with the bytes that arrived, never with the length a peer announced. Owned by one read loop.
class FrameDecoder {
public:
    enum class Status : int32_t { Ok, BadLength };

    // Called for each whole frame: an empty text for a heartbeat.
    using FrameHandler = std::function<void(std::string&& payload, bool isHeartbeat)>;

    struct FeedResult {
        Status status { Status::Ok };
        // A length field or a payload was completed by this feed (the peer is alive).
        bool completedPart { false };
    };

    // Stops at the first length below 0 or above the limit and reports it (refusedLength() tells
    // which); the stream is then unusable. The limit holds for the frames whose length is read here.
    FeedResult Feed(std::span<const uint8_t> bytes, const FrameHandler& onFrame,
        int32_t limit = TcpFrame::MaxPayloadLength);
    int32_t refusedLength() const { return _refusedLength; }
    // The memory held for the payload being read.
    std::size_t bufferedCapacity() const { return _payload.capacity(); }

private:
    uint8_t _header[TcpFrame::HeaderLength] {};
    std::size_t _headerFilled { 0 };
    bool _inPayload { false };
    std::size_t _payloadLength { 0 };
    std::string _payload;
    int32_t _refusedLength { 0 };
};

} // namespace podium
