#pragma once

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

#include <cstddef>
#include <functional>

namespace engine {

// The road from back-end threads to the main thread: a locked FIFO of (target, action), delivered at
// phase 0 in post order, each action in the guard. An item whose target died is dropped; items wait
// while the app is paused; items posted during delivery wait for the next frame.
class Inbox {
public:
    // Any thread. Without an Engine the item is dropped.
    static void Post(Ref<Object> target, std::function<void()> action);
    static size_t pendingCount();
};

} // namespace engine
