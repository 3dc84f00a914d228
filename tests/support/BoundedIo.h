#pragma once

#include "support/Wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <poll.h>
#include <string_view>

namespace testsupport {

// Waits until the descriptor (a pipe or socket end) has something to read or was closed by its other
// end; after `bound` fails the test with a message naming what it waited for, and returns false, so a
// blocking read that follows cannot hang the test.
inline bool ReadableWithin(int descriptor, std::string_view what, std::chrono::milliseconds bound = WaitBound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd watch { .fd = descriptor, .events = POLLIN, .revents = 0 };
        const int ready = ::poll(&watch, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
        if (ready > 0)
            return true;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            ADD_FAILURE() << "poll failed (errno " << errno << ") waiting for " << what;
        else
            ADD_FAILURE() << "timed out after " << bound.count() << " ms waiting for " << what;
        return false;
    }
}

} // namespace testsupport
