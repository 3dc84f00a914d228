#pragma once

#include "engine/core/Clock.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace podium {

// Date-and-time texts of the server and of the stored usage queue, and the clocks the accounts and
// billing read. Stateless; the clock readers use the engine's clock (so tests control time) and the
// system clock without an engine.
class DateTimeText {
public:
    struct Parsed {
        // Ticks since 1970-01-01 00:00 of the written wall time, before any offset is applied.
        engine::Ticks wallSinceEpoch { 0 };
        // The zone the text named ("Z" gives 0); empty when it named none.
        std::optional<std::chrono::seconds> offset;

        // The instant as ticks since 1970-01-01 00:00 UTC, taking a text without a zone as UTC. Ticks
        // span every year a text can name (0000 to 9999); the system clock's nanoseconds would not.
        engine::Ticks AsUtc() const;
    };

    // Accepts the common forms: "2026-01-31", "2026-01-31 10:20", "2026-01-31T10:20:30",
    // "2026-01-31 10:20:30.1234567", each optionally followed by "Z", "+03:00", "+0300" or "-03".
    static std::optional<Parsed> Parse(std::string_view text);

    // ISO 8601 local time with up to seven fractional digits, trailing zeros dropped, and the UTC
    // offset: "2026-01-31T10:20:30.5+03:00".
    static std::string FormatLocal(const engine::LocalTime& time);
    // The year-1 date written for "no time".
    static constexpr const char* ZeroDate = "0001-01-01T00:00:00";

    static std::chrono::system_clock::time_point UtcNow();
    // UtcNow as ticks since 1970-01-01 00:00 UTC, comparable with Parsed::AsUtc.
    static engine::Ticks UtcNowTicks();
    static engine::LocalTime LocalNow();
    // Monotonic time from an arbitrary origin.
    static std::chrono::nanoseconds SteadyNow();
};

} // namespace podium
