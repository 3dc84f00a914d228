/*
 * Checks the stream format in which a message is a four-byte little-endian length followed by its
 * payload, with length zero as the heartbeat. Pack builds frames and FrameDecoder takes them
 * apart, passing each result to a handler that collects it. The decoder remembers partial frames
 * between Feed calls, so each case gets a fresh one. Two further tests cover how logged text is
 * escaped and cut, and how ReadExact fills a buffer from a loopback socket.
 */
#include "link/TcpFrame.h"

#include "LinkTestSupport.h"
#include "link/LinkLog.h"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/post.hpp>
#include <asio/use_future.hpp>
#include <chrono>
#include <future>
#include <stdexcept>

namespace podium {
namespace {

using testing::LengthBytes;

// Takes ints so that byte lists need no casts at the call; a value above 255 would lose its upper
// bits.
std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> bytes;
    for (int value : values)
        bytes.push_back(static_cast<uint8_t>(value));
    return bytes;
}

TEST(TcpFramePack, WritesLittleEndianLengthThenPayload)
{
    // An empty payload packs to the same four bytes as a heartbeat, so the two cannot be told
    // apart in the stream.
    EXPECT_EQ(TcpFrame::Pack(std::string_view()), Bytes({ 0, 0, 0, 0 }));
    EXPECT_EQ(TcpFrame::HeartbeatPacket(), Bytes({ 0, 0, 0, 0 }));
    EXPECT_EQ(TcpFrame::Pack(std::string_view("{}")), Bytes({ 0x02, 0, 0, 0, 0x7B, 0x7D }));
    // The length is 66051, whose three low bytes all differ, so a wrong byte order would show. The
    // lowest byte, 0x03, comes first.
    const std::string text(0x010203, 'x');
    const auto frame = TcpFrame::Pack(std::string_view(text));
    ASSERT_EQ(frame.size(), text.size() + 4);
    EXPECT_EQ(std::vector<uint8_t>(frame.begin(), frame.begin() + 4), Bytes({ 0x03, 0x02, 0x01, 0 }));
}

TEST(TcpFramePack, RefusesPayloadAboveTheLimit)
{
    // The limit is inclusive: a payload of exactly that length is packed, and one byte more
    // throws.
    const std::string atLimit(TcpFrame::MaxPayloadLength, 'a');
    EXPECT_EQ(TcpFrame::Pack(std::string_view(atLimit)).size(), atLimit.size() + 4);
    const std::string above(TcpFrame::MaxPayloadLength + 1, 'a');
    EXPECT_THROW(TcpFrame::Pack(std::string_view(above)), std::length_error);
}

struct DecodedFrames {
    std::vector<std::string> payloads;
    int heartbeats { 0 };
    // The returned handler captures this, so the object must stay alive and in place for as long
    // as the handler is used.
    FrameDecoder::FrameHandler Handler()
    {
        return [this](std::string&& payload, bool isHeartbeat) {
            if (isHeartbeat)
                ++heartbeats;
            else
                payloads.push_back(std::move(payload));
        };
    }
};

TEST(FrameDecoder, ReassemblesFramesHoweverTheStreamIsCut)
{
    std::vector<uint8_t> stream;
    for (const char* text : { "first", "{\"type\":\"CloseContent\",\"message\":\"{}\"}", "x" }) {
        const auto frame = TcpFrame::Pack(std::string_view(text));
        stream.insert(stream.end(), frame.begin(), frame.end());
        // The two iterators come from separate calls, so this depends on HeartbeatPacket returning
        // a reference to one lasting object.
        stream.insert(stream.end(), TcpFrame::HeartbeatPacket().begin(), TcpFrame::HeartbeatPacket().end());
    }
    // Small pieces put cuts inside lengths as well as payloads, while the whole stream in one
    // piece makes a single Feed complete several frames.
    for (std::size_t cut :
        { std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(5), std::size_t(7), stream.size() }) {
        SCOPED_TRACE("pieces of " + std::to_string(cut) + " bytes");
        FrameDecoder decoder;
        DecodedFrames decoded;
        for (std::size_t offset = 0; offset < stream.size(); offset += cut) {
            // The last piece may be shorter: the stream has 68 bytes, so pieces of 7 end with one
            // of 5.
            const auto count = std::min(cut, stream.size() - offset);
            const auto result = decoder.Feed(std::span(stream.data() + offset, count), decoded.Handler());
            ASSERT_EQ(result.status, FrameDecoder::Status::Ok);
        }
        EXPECT_EQ(decoded.payloads,
            (std::vector<std::string> { "first", "{\"type\":\"CloseContent\",\"message\":\"{}\"}", "x" }));
        EXPECT_EQ(decoded.heartbeats, 3);
    }
}

TEST(FrameDecoder, RefusesNegativeAndOversizedLengthsBeforeReadingAPayload)
{
    const struct {
        const char* name;
        int32_t length;
        bool accepted;
    } cases[] = {
        { "minus one", -1, false },
        { "most negative", INT32_MIN, false },
        { "largest int", 0x7FFFFFFF, false },
        { "limit plus one", TcpFrame::MaxPayloadLength + 1, false },
        { "at the limit", TcpFrame::MaxPayloadLength, true },
        { "one byte", 1, true },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        FrameDecoder decoder;
        DecodedFrames decoded;
        // Only the four length bytes are fed. A bad length must be refused right here, and a good
        // one leaves the decoder waiting for its payload, so the handler has nothing to collect
        // either way.
        const auto result = decoder.Feed(LengthBytes(test.length), decoded.Handler());
        EXPECT_EQ(result.status == FrameDecoder::Status::Ok, test.accepted);
        // A complete length counts as a finished part even when its value is refused.
        EXPECT_TRUE(result.completedPart);
        EXPECT_TRUE(decoded.payloads.empty());
    }
}

TEST(FrameDecoder, AppliesTheLimitOfEachFeedAndNamesTheRefusedLength)
{
    const struct {
        const char* name;
        int32_t length;
        int32_t limit;
        bool accepted;
    } cases[] = {
        { "at the small limit", TcpFrame::MaxUnacceptedPayloadLength, TcpFrame::MaxUnacceptedPayloadLength,
            true },
        { "past the small limit", TcpFrame::MaxUnacceptedPayloadLength + 1,
            TcpFrame::MaxUnacceptedPayloadLength, false },
        { "a stranger's 16 MiB header", 16 * 1024 * 1024, TcpFrame::MaxUnacceptedPayloadLength, false },
        { "the same under the full limit", 16 * 1024 * 1024, TcpFrame::MaxPayloadLength, true },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        FrameDecoder decoder;
        DecodedFrames decoded;
        // The limit belongs to the call and not to the decoder. The same 16 MiB header is refused
        // under the small limit and accepted under the full one.
        const auto result = decoder.Feed(LengthBytes(test.length), decoded.Handler(), test.limit);
        EXPECT_EQ(result.status == FrameDecoder::Status::Ok, test.accepted);
        if (!test.accepted) {
            EXPECT_EQ(decoder.refusedLength(), test.length);
        }
    }
}

TEST(LinkLogClip, EscapesControlCharactersAndCutsLongTextsNamingTheirLength)
{
    // The expected text below names 1034 bytes, the limit of 1024 plus these 10. It gives the full
    // length, not the amount cut off.
    const std::string longText(LinkLog::MaxLoggedText + 10, 'a');
    const struct {
        // The row with an embedded zero passes its length of 9 explicitly, because a plain literal
        // would end at that zero.
        std::string text;
        std::string logged;
    } cases[] = {
        { "plain", "plain" },
        { "two\nlines\r\n", "two\\nlines\\r\\n" },
        { std::string("nul\0bell\a", 9), "nul\\x00bell\\x07" },
        { "back\\slash", "back\\\\slash" },
        { "caf\xc3\xa9", "caf\xc3\xa9" }, // UTF-8 stays as it is
        { longText, std::string(LinkLog::MaxLoggedText, 'a') + "... [1034 bytes]" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.logged);
        EXPECT_EQ(LinkLog::Clip(test.text), test.logged);
    }
}

TEST(FrameDecoder, HoldsOnlyThePayloadBytesThatArrived)
{
    // A length announced but never sent must not cost its size: memory follows the bytes.
    FrameDecoder decoder;
    DecodedFrames decoded;
    decoder.Feed(LengthBytes(TcpFrame::MaxPayloadLength), decoded.Handler());
    // These 100 bytes are all that follows the largest permitted length, so a buffer reserved from
    // the announced length would exceed the bound below.
    decoder.Feed(std::vector<uint8_t>(100, 'x'), decoded.Handler());
    EXPECT_LT(decoder.bufferedCapacity(), 64u * 1024u);
}

TEST(FrameDecoder, ReportsProgressOnlyWhenALengthOrPayloadCompletes)
{
    FrameDecoder decoder;
    DecodedFrames decoded;
    // The frame has 7 bytes, four of length and then abc. The pieces end after bytes 2, 5, 6 and
    // 7: the second completes the length and also brings the a, and the last completes the
    // payload.
    const auto frame = TcpFrame::Pack(std::string_view("abc"));
    EXPECT_FALSE(decoder.Feed(std::span(frame.data(), 2), decoded.Handler()).completedPart);
    EXPECT_TRUE(decoder.Feed(std::span(frame.data() + 2, 3), decoded.Handler()).completedPart); // length done
    EXPECT_FALSE(decoder.Feed(std::span(frame.data() + 5, 1), decoded.Handler()).completedPart);
    EXPECT_TRUE(decoder.Feed(std::span(frame.data() + 6, 1), decoded.Handler()).completedPart);
    EXPECT_EQ(decoded.payloads, std::vector<std::string> { "abc" });
}

TEST(TcpFrameReadExact, FillsTheBufferAcrossWritesAndFailsWithConnectionClosed)
{
    asio::io_context context;
    asio::ip::tcp::acceptor acceptor(context, { asio::ip::make_address("127.0.0.1"), 0 });
    testing::RawSocket writer;
    writer.Connect(acceptor.local_endpoint().port());
    asio::ip::tcp::socket reader = acceptor.accept();

    std::vector<uint8_t> buffer(6);
    // Spawning only queues the coroutine. It advances once runner drives the context, and the
    // future carries its result or exception back here.
    auto read = asio::co_spawn(context, TcpFrame::ReadExact(reader, buffer), asio::use_future);
    // run returns when no work is left, which is when the read has ended, so joining this thread
    // depends on that.
    std::jthread runner([&] { context.run(); });
    writer.Write(std::string("ab"));
    writer.Write(std::string("cdef"));
    const bool filled = read.wait_for(testing::ReadBound) == std::future_status::ready;
    if (!filled) // ends the read, so the loop's thread can end
        asio::post(context, [&] { reader.cancel(); });
    // After the join no other thread touches the context or the reader, so the second half can run
    // on this thread.
    runner.join();
    ASSERT_TRUE(filled) << "six bytes written, yet the read did not complete";
    // Rethrows whatever the read threw, so a failed read cannot pass as a filled buffer.
    read.get();
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "abcdef");

    // A context that has run out of work stays stopped. Without the restart, run_for below would
    // return at once and the read would never start.
    context.restart();
    auto closed = asio::co_spawn(context, TcpFrame::ReadExact(reader, buffer), asio::use_future);
    // Two of the six bytes arrive before the close, so the read fails partway through and not on
    // an untouched buffer.
    writer.Write(std::string("gh"));
    writer.Close();
    // The time bound keeps a read that never ends from hanging the test; the readiness check must
    // come before get, which would block.
    context.run_for(testing::ReadBound);
    ASSERT_EQ(closed.wait_for(std::chrono::seconds(0)), std::future_status::ready)
        << "the read did not end when the other end closed";
    try {
        closed.get();
        FAIL() << "a closed stream must fail the read";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), TcpFrame::ConnectionClosed());
        EXPECT_STREQ(error.what(), "Connection closed");
    }
}

} // namespace
} // namespace podium
