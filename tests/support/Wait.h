#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <functional>
#include <source_location>
#include <string>
#include <string_view>
#include <thread>

namespace testsupport {

// How long a test waits for something another thread or process does before it fails. Generous, as a
// loaded machine is slow; a test that works never waits this long.
inline constexpr std::chrono::seconds WaitBound { 20 };

// Waits until condition holds, checking it every millisecond; after `bound` fails the test with a
// message naming what it waited for, and returns false.
inline bool WaitUntil(std::string_view what, const std::function<bool()>& condition,
    std::chrono::milliseconds bound = WaitBound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ADD_FAILURE() << "timed out after " << bound.count() << " ms waiting for " << what;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Calls step (one engine frame, one pump of a queue) until condition holds; after `maxSteps` steps, or
// `bound` if that comes first, fails the test with a message naming what it waited for, and returns false.
inline bool PumpUntil(std::string_view what, const std::function<void()>& step,
    const std::function<bool()>& condition, int maxSteps, std::chrono::milliseconds bound = WaitBound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (int steps = 0; !condition(); ++steps) {
        if (steps >= maxSteps || std::chrono::steady_clock::now() >= deadline) {
            ADD_FAILURE() << "gave up after " << steps << " steps waiting for " << what;
            return false;
        }
        step();
    }
    return true;
}

// Names a condition by where the test states it, for helpers whose callers pass the condition alone:
// "the condition at ContentDBTest.cpp:56".
inline std::string ConditionAt(const std::source_location& where)
{
    return "the condition at " + std::filesystem::path(where.file_name()).filename().string() + ":"
        + std::to_string(where.line());
}

// Steps until condition holds, bounded by real time alone: for what another thread brings about while
// the frames run.
inline bool PumpFor(std::string_view what, const std::function<void()>& step,
    const std::function<bool()>& condition, std::chrono::milliseconds bound = WaitBound)
{
    return PumpUntil(what, step, condition, INT_MAX, bound);
}

} // namespace testsupport
