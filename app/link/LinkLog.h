#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace podium {

namespace NetMessageSystem {
class INetMessage;
}

// What the link writes to the log about texts it did not make: a peer's frames, a request line, a
// failure's message. Stateless; any thread.
class LinkLog {
public:
    // The most of one outside text a log line carries.
    static constexpr std::size_t MaxLoggedText = 1024;

    // The text with control characters escaped (\n, \r, \t, \xNN), so it cannot start a line of its
    // own, and cut after MaxLoggedText bytes with its full length named: "abc… [5000 bytes]".
    static std::string Clip(std::string_view text);

    // The envelope of an outgoing message; none, with an Error line under the tag, for a message that
    // cannot be written (a mode outside its enumeration).
    static std::optional<std::string> SerializeOrLog(
        const NetMessageSystem::INetMessage& message, const char* tag);
};

} // namespace podium
