#include "link/LinkLog.h"

#include "foundation/Log.h"
#include "link/NetMessageSystem.h"

namespace podium {

std::string LinkLog::Clip(std::string_view text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    std::string clipped;
    const std::string_view kept = text.substr(0, MaxLoggedText);
    clipped.reserve(kept.size() + 16);
    for (const char character : kept) {
        const auto byte = static_cast<unsigned char>(character);
        if (character == '\n')
            clipped += "\\n";
        else if (character == '\r')
            clipped += "\\r";
        else if (character == '\t')
            clipped += "\\t";
        else if (character == '\\')
            clipped += "\\\\";
        else if (byte < 0x20 || byte == 0x7f)
            clipped += std::string("\\x") + Hex[byte >> 4] + Hex[byte & 0xf];
        else
            clipped += character;
    }
    if (kept.size() < text.size())
        clipped += "... [" + std::to_string(text.size()) + " bytes]";
    return clipped;
}

std::optional<std::string> LinkLog::SerializeOrLog(
    const NetMessageSystem::INetMessage& message, const char* tag)
{
    try {
        return NetMessageSystem::NetMessageWrapper::Serialize(message);
    } catch (const NetMessageSystem::NetMessageError& failure) {
        if (Log::canError)
            Log::Error(
                std::string("[") + tag + "] [" + message.TypeName() + "] not sent [" + failure.what() + "]");
        return std::nullopt;
    }
}

} // namespace podium
