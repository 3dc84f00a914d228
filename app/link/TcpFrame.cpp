/*
 * Builds length-prefixed frames for sending and takes them apart again on receipt. Packing writes
 * length and payload into one buffer; reading either waits for an exact number of bytes on a
 * socket or feeds whatever arrived to a decoder that keeps its place between calls. The decoder
 * alternates between collecting a length and collecting a payload, and hands over each finished
 * frame before it goes on.
 */
#include "link/TcpFrame.h"

#include <asio/experimental/as_tuple.hpp>
#include <asio/read.hpp>
#include <asio/use_awaitable.hpp>
#include <cstring>
#include <stdexcept>

namespace podium {

namespace {

class LinkErrorCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "podium.link"; }
    std::string message(int) const override { return "Connection closed"; }
};

// Error codes compare categories by address, so all callers must share this one instance.
const LinkErrorCategory& Category()
{
    static const LinkErrorCategory category;
    return category;
}

} // namespace

// A 300-byte payload becomes 304 bytes starting 2C 01 00 00. An empty one becomes four zero bytes,
// the same as a heartbeat.
std::vector<uint8_t> TcpFrame::Pack(std::span<const uint8_t> payload)
{
    if (payload.size() > static_cast<std::size_t>(MaxPayloadLength))
        throw std::length_error(
            "link payload of " + std::to_string(payload.size()) + " bytes is above the limit");
    const auto length = static_cast<uint32_t>(payload.size());
    std::vector<uint8_t> frame(HeaderLength + payload.size());
    frame[0] = static_cast<uint8_t>(length & 0xFF);
    frame[1] = static_cast<uint8_t>((length >> 8) & 0xFF);
    frame[2] = static_cast<uint8_t>((length >> 16) & 0xFF);
    frame[3] = static_cast<uint8_t>((length >> 24) & 0xFF);
    if (!payload.empty())
        std::memcpy(frame.data() + HeaderLength, payload.data(), payload.size());
    return frame;
}

std::vector<uint8_t> TcpFrame::Pack(std::string_view text)
{
    return Pack(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

const std::vector<uint8_t>& TcpFrame::HeartbeatPacket()
{
    static const std::vector<uint8_t> packet(HeaderLength, 0);
    return packet;
}

int32_t TcpFrame::DecodeLength(std::span<const uint8_t, HeaderLength> header)
{
    // Widening before the shift keeps the top byte out of the sign bit of an int. FF FF FF FF
    // decodes to -1, which IsAcceptableLength refuses.
    const uint32_t value = static_cast<uint32_t>(header[0]) | (static_cast<uint32_t>(header[1]) << 8)
        | (static_cast<uint32_t>(header[2]) << 16) | (static_cast<uint32_t>(header[3]) << 24);
    return static_cast<int32_t>(value);
}

asio::awaitable<void> TcpFrame::ReadExact(asio::ip::tcp::socket& socket, std::span<uint8_t> buffer)
{
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        auto [error, count]
            = co_await socket.async_read_some(asio::buffer(buffer.data() + filled, buffer.size() - filled),
                asio::experimental::as_tuple(asio::use_awaitable));
        // A read that brings no bytes counts as a close too, since the loop could not advance on
        // it.
        if (error == asio::error::eof || (!error && count == 0))
            throw std::system_error(ConnectionClosed());
        if (error)
            throw std::system_error(error);
        filled += count;
    }
}

std::error_code TcpFrame::ConnectionClosed()
{
    return { 1, Category() };
}

// State survives between calls. With 02 00 00 00 68 69 cut into 3 and 3 bytes, the first call
// stores three header bytes and completes nothing; the second reads length 2 and delivers "hi".
FrameDecoder::FeedResult FrameDecoder::Feed(
    std::span<const uint8_t> bytes, const FrameHandler& onFrame, int32_t limit)
{
    FeedResult result;
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        if (!_inPayload) {
            const std::size_t take = std::min(TcpFrame::HeaderLength - _headerFilled, bytes.size() - offset);
            std::memcpy(_header + _headerFilled, bytes.data() + offset, take);
            _headerFilled += take;
            offset += take;
            if (_headerFilled < TcpFrame::HeaderLength)
                break;
            _headerFilled = 0;
            result.completedPart = true;
            const int32_t length
                = TcpFrame::DecodeLength(std::span<const uint8_t, TcpFrame::HeaderLength>(_header));
            // Frames before the refused length were already delivered; the bytes after it are left
            // unread.
            if (!TcpFrame::IsAcceptableLength(length, limit)) {
                _refusedLength = length;
                result.status = Status::BadLength;
                return result;
            }
            // A heartbeat has no payload bytes to wait for; entering the payload state could hold
            // it back until the next read.
            if (length == 0) {
                onFrame(std::string(), true);
                continue;
            }
            _inPayload = true;
            _payloadLength = static_cast<std::size_t>(length);
            _payload.clear();
        }
        // If the read ended with the header, take is 0 and the loop breaks with the length
        // remembered.
        const std::size_t take = std::min(_payloadLength - _payload.size(), bytes.size() - offset);
        _payload.append(reinterpret_cast<const char*>(bytes.data() + offset), take);
        offset += take;
        if (_payload.size() < _payloadLength)
            break;
        _inPayload = false;
        result.completedPart = true;
        onFrame(std::move(_payload), false);
        _payload = std::string();
    }
    return result;
}

} // namespace podium
