/*
 * Parses and formats date-and-time texts and reads the clocks. Parse walks one position through
 * the text and returns wall time and zone separately, so a caller can tell a missing zone from
 * UTC; AsUtc joins the two into an instant. The clock readers ask the running engine first and
 * otherwise use the system's clocks.
 */
#include "content/accounts/DateTimeText.h"

#include "engine/core/Engine.h"
#include "engine/text/Ascii.h"

#include <cctype>
#include <fmt/format.h>

namespace podium {

namespace {

using namespace std::chrono;

// Reads exactly the given number of digits: two from "123" give 12 and leave "3". On failure the
// position stays put, but value may hold a partial number.
bool ReadNumber(std::string_view text, size_t& position, size_t digits, int& value)
{
    if (position + digits > text.size())
        return false;
    value = 0;
    for (size_t index = 0; index < digits; ++index) {
        const char character = text[position + index];
        // The cast matters: isdigit is undefined for a negative char, which a non-ASCII byte can
        // be.
        if (!std::isdigit(static_cast<unsigned char>(character)))
            return false;
        value = value * 10 + (character - '0');
    }
    position += digits;
    return true;
}

bool Expect(std::string_view text, size_t& position, char expected)
{
    if (position >= text.size() || text[position] != expected)
        return false;
    ++position;
    return true;
}

} // namespace

engine::Ticks DateTimeText::Parsed::AsUtc() const
{
    // An offset is subtracted: 10:20 at +03:00 is 07:20 UTC.
    return wallSinceEpoch - duration_cast<engine::Ticks>(offset.value_or(seconds(0)));
}

std::optional<DateTimeText::Parsed> DateTimeText::Parse(std::string_view text)
{
    text = engine::Trim(text);
    size_t position = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!ReadNumber(text, position, 4, year) || !Expect(text, position, '-')
        || !ReadNumber(text, position, 2, month) || !Expect(text, position, '-')
        || !ReadNumber(text, position, 2, day))
        return std::nullopt;
    const year_month_day date { std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
        std::chrono::day(static_cast<unsigned>(day)) };
    // Refuses days the calendar lacks, such as 2026-02-29.
    if (!date.ok())
        return std::nullopt;
    engine::Ticks fraction { 0 };
    // After a date a space starts a time, so a zone on a bare date must follow it directly:
    // "2026-01-31Z" is read, "2026-01-31 Z" is not.
    if (position < text.size() && (text[position] == 'T' || text[position] == ' ')) {
        ++position;
        if (!ReadNumber(text, position, 2, hour) || !Expect(text, position, ':')
            || !ReadNumber(text, position, 2, minute))
            return std::nullopt;
        if (position < text.size() && text[position] == ':') {
            ++position;
            if (!ReadNumber(text, position, 2, second))
                return std::nullopt;
            if (position < text.size() && (text[position] == '.' || text[position] == ',')) {
                ++position;
                int64_t ticks = 0;
                int digits = 0;
                for (; position < text.size() && std::isdigit(static_cast<unsigned char>(text[position]));
                     ++position, ++digits) {
                    // Digits past the seventh are consumed but cut, since a tick is the seventh
                    // decimal place.
                    if (digits < 7)
                        ticks = ticks * 10 + (text[position] - '0');
                }
                if (digits == 0)
                    return std::nullopt;
                // Scales a short fraction to ticks: ".5" has one digit, so 5 is multiplied by ten
                // six times to 5000000.
                for (int padding = digits; padding < 7; ++padding)
                    ticks *= 10;
                fraction = engine::Ticks(ticks);
            }
        }
        // Second 60 is accepted for leap seconds and carries over in the sum below: 23:59:60
        // becomes 00:00:00 of the next day.
        if (hour > 23 || minute > 59 || second > 60)
            return std::nullopt;
    }
    Parsed parsed;
    parsed.wallSinceEpoch = duration_cast<engine::Ticks>(sys_days(date).time_since_epoch() + hours(hour)
                                + minutes(minute) + seconds(second))
        + fraction;
    if (position < text.size() && text[position] == ' ')
        ++position;
    if (position == text.size())
        return parsed;
    if (text[position] == 'Z' && position + 1 == text.size()) {
        parsed.offset = seconds(0);
        return parsed;
    }
    if (text[position] != '+' && text[position] != '-')
        return std::nullopt;
    const int sign = text[position] == '-' ? -1 : 1;
    ++position;
    int offsetHours = 0, offsetMinutes = 0;
    if (!ReadNumber(text, position, 2, offsetHours))
        return std::nullopt;
    if (position < text.size() && text[position] == ':')
        ++position;
    if (position < text.size() && !ReadNumber(text, position, 2, offsetMinutes))
        return std::nullopt;
    if (position != text.size() || offsetHours > 14 || offsetMinutes > 59)
        return std::nullopt;
    // The sign covers hours and minutes together: "-03:30" gives -(10800 + 1800) = -12600 seconds.
    parsed.offset = seconds(sign * (offsetHours * 3600 + offsetMinutes * 60));
    return parsed;
}

std::string DateTimeText::FormatLocal(const engine::LocalTime& time)
{
    // Rounds down, not toward zero: one second before 1970 belongs to 1969-12-31 at 23:59:59,
    // where a plain cast would give day 0 and a negative time of day.
    const auto daysSinceEpoch = floor<days>(time.sinceEpoch);
    const year_month_day date { sys_days(daysSinceEpoch) };
    const auto inDay = time.sinceEpoch - duration_cast<engine::Ticks>(daysSinceEpoch);
    const hh_mm_ss<engine::Ticks> clock { inDay };
    std::string text = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), clock.hours().count(),
        clock.minutes().count(), clock.seconds().count());
    // Padded to seven digits so that leading zeros keep their place: 500 ticks give "0000500",
    // trimmed to "00005". A whole second trims to nothing and gets no point.
    std::string fraction = fmt::format("{:07}", clock.subseconds().count());
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    if (!fraction.empty())
        text += "." + fraction;
    const auto offsetMinutes = duration_cast<minutes>(time.utcOffset).count();
    // Split without the sign, or both parts would come out negative: -210 minutes become 3 and 30,
    // written "-03:30".
    const auto magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    text += fmt::format("{}{:02}:{:02}", offsetMinutes < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
    return text;
}

system_clock::time_point DateTimeText::UtcNow()
{
    if (auto* live = engine::Engine::instance())
        return live->clock().UtcNow();
    return system_clock::now();
}

engine::Ticks DateTimeText::UtcNowTicks()
{
    return duration_cast<engine::Ticks>(UtcNow().time_since_epoch());
}

engine::LocalTime DateTimeText::LocalNow()
{
    if (auto* live = engine::Engine::instance())
        return live->clock().LocalNow();
    static const engine::SystemClock systemClock;
    return systemClock.LocalNow();
}

// The two sources may count from different origins, so do not compare a reading taken with an
// engine to one taken without.
nanoseconds DateTimeText::SteadyNow()
{
    if (auto* live = engine::Engine::instance())
        return live->clock().SteadyNow();
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch());
}

} // namespace podium
