// The link's frame reader and message decoder on arbitrary bytes, the way a presenter's peer feeds
// them: the first byte picks how the stream is cut into reads and whether the peer is accepted (the
// frame limit), the rest is the stream. Every whole frame is decoded as a link message; a message that
// decodes must write back to an envelope that decodes to the same text. Nothing may throw but the
// decoder's own NetMessageError.

#include "engine/core/LogSink.h"
#include "link/NetMessageSystem.h"
#include "link/TcpFrame.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

void Decode(const std::string& payload)
{
    using namespace podium::NetMessageSystem;
    std::shared_ptr<INetMessage> message;
    try {
        message = NetMessageWrapper::GetMessage(payload);
    } catch (const NetMessageError&) {
        return; // refused, as it should be
    }
    if (!message || !NetMessageWrapper::GetMessageType(payload))
        Fail("a decoded message whose type is not one of the link messages");
    const std::string envelope = NetMessageWrapper::Serialize(*message);
    if (NetMessageWrapper::Serialize(*NetMessageWrapper::GetMessage(envelope)) != envelope)
        Fail("a message that does not read back as it was written");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    engine::LogSink::SetStderrEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t cut = 1 + data[0] % 64;
    const int32_t limit
        = data[0] & 0x80 ? podium::TcpFrame::MaxPayloadLength : podium::TcpFrame::MaxUnacceptedPayloadLength;
    const std::span<const uint8_t> stream(data + 1, size - 1);
    podium::FrameDecoder decoder;
    const auto onFrame = [](std::string&& payload, bool isHeartbeat) {
        if (isHeartbeat != payload.empty())
            Fail("a heartbeat with a payload, or an empty frame that is not a heartbeat");
        if (!isHeartbeat)
            Decode(payload);
    };
    for (std::size_t offset = 0; offset < stream.size(); offset += cut) {
        const auto part = stream.subspan(offset, std::min(cut, stream.size() - offset));
        if (decoder.Feed(part, onFrame, limit).status != podium::FrameDecoder::Status::Ok)
            break; // the stream is refused from here on, as the peer is dropped
    }
    return 0;
}
