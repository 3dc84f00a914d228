/*
 * Supplies wall time, the UTC offset and steady time, either from the system or from a hand-driven
 * fake. LocalNow is built on the virtual UtcNow and UtcOffset, so it works for both clocks.
 * FakeClock guards its three values with one mutex, as tests may move it while other threads read.
 */
#include "engine/core/Clock.h"

#include <ctime>

namespace engine {

LocalTime Clock::LocalNow() const
{
    // The offset is read once, so the one added to the time is the one returned: 12:00 UTC with an
    // offset of 3 hours gives 15:00 and 3 hours.
    const auto offset = UtcOffset();
    const auto sinceEpoch = std::chrono::duration_cast<Ticks>(UtcNow().time_since_epoch()) + offset;
    return { sinceEpoch, offset };
}

std::chrono::system_clock::time_point SystemClock::UtcNow() const
{
    return std::chrono::system_clock::now();
}

std::chrono::seconds SystemClock::UtcOffset() const
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    // localtime_r fills our own struct rather than a shared one, so threads do not disturb each
    // other. If it fails, local time equals UTC.
    if (!localtime_r(&now, &local))
        return std::chrono::seconds(0);
    // Seconds east of UTC, with daylight saving included when it applies now.
    return std::chrono::seconds(local.tm_gmtoff);
}

std::chrono::nanoseconds SystemClock::SteadyNow() const
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

FakeClock::FakeClock()
    : FakeClock(
        std::chrono::system_clock::time_point(std::chrono::seconds(1767225600)), std::chrono::seconds(0))
{
}

FakeClock::FakeClock(std::chrono::system_clock::time_point start, std::chrono::seconds utcOffset)
    : _utc(start)
    , _offset(utcOffset)
{
}

std::chrono::system_clock::time_point FakeClock::UtcNow() const
{
    const std::lock_guard guard(_lock);
    return _utc;
}

std::chrono::seconds FakeClock::UtcOffset() const
{
    const std::lock_guard guard(_lock);
    return _offset;
}

std::chrono::nanoseconds FakeClock::SteadyNow() const
{
    const std::lock_guard guard(_lock);
    return _steady;
}

void FakeClock::AdvanceReal(double seconds)
{
    // Written as a negated test so that NaN is turned away too.
    if (!(seconds > 0.0))
        return;
    // Adding 0.5 rounds to the nearest nanosecond instead of cutting off.
    const auto step = std::chrono::nanoseconds(static_cast<int64_t>(seconds * 1e9 + 0.5));
    const std::lock_guard guard(_lock);
    _steady += step;
    _utc += std::chrono::duration_cast<std::chrono::system_clock::duration>(step);
}

// Steady time stays as it is, so a test can make the wall clock jump, even backwards, without
// disturbing measured intervals.
void FakeClock::SetUtcNow(std::chrono::system_clock::time_point now)
{
    const std::lock_guard guard(_lock);
    _utc = now;
}

void FakeClock::SetUtcOffset(std::chrono::seconds offset)
{
    const std::lock_guard guard(_lock);
    _offset = offset;
}

} // namespace engine
