#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <system_error>

namespace podium {

// What the link writes to the log about texts it did not make: a peer's frames, a request line, a
// failure's message. Stateless; any thread.
class LinkLog {
public:
    // The most of one outside text a log line carries.
    static constexpr std::size_t MaxLoggedText = 1024;

    // The text with control characters escaped (\n, \r, \t, \xNN), so it cannot start a line of its
    // own, and cut after MaxLoggedText bytes with its full length named: "abc... [5000 bytes]".
    static std::string Clip(std::string_view text);

    // A failure's full description: its type, then its message; for an error code, its category and
    // value as well ("std::system_error [system 24]: Too many open files").
    static std::string Describe(const std::exception& failure);
    static std::string Describe(const std::error_code& error);
};

} // namespace podium
