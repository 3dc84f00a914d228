#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

namespace engine {

// 100 ns units, the resolution of local time.
using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;

// A local instant: ticks since 1970-01-01 00:00 local time, and the UTC offset that applied.
struct LocalTime {
    Ticks sinceEpoch { 0 };
    std::chrono::seconds utcOffset { 0 };
};

// The source of wall and steady time; the engine reads real time through it so tests control it.
// Implementations are safe to read from any thread.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::system_clock::time_point UtcNow() const = 0;
    virtual std::chrono::seconds UtcOffset() const = 0;
    // Monotonic, from an arbitrary origin.
    virtual std::chrono::nanoseconds SteadyNow() const = 0;

    LocalTime LocalNow() const;
};

class SystemClock final : public Clock {
public:
    std::chrono::system_clock::time_point UtcNow() const override;
    std::chrono::seconds UtcOffset() const override;
    std::chrono::nanoseconds SteadyNow() const override;
};

// A clock that moves only when told: by the test loop (one frame time per frame) and AdvanceReal.
class FakeClock final : public Clock {
public:
    // By default 2026-01-01 00:00:00 UTC, offset 0.
    FakeClock();
    FakeClock(std::chrono::system_clock::time_point start, std::chrono::seconds utcOffset);

    std::chrono::system_clock::time_point UtcNow() const override;
    std::chrono::seconds UtcOffset() const override;
    std::chrono::nanoseconds SteadyNow() const override;

    // Moves wall and steady time forward together (negative values are ignored).
    void AdvanceReal(double seconds);
    void SetUtcNow(std::chrono::system_clock::time_point now);
    void SetUtcOffset(std::chrono::seconds offset);

private:
    mutable std::mutex _lock;
    std::chrono::system_clock::time_point _utc;
    std::chrono::seconds _offset;
    std::chrono::nanoseconds _steady { 0 };
};

} // namespace engine
