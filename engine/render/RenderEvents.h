#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

using RenderEventFn = void (*)(int32_t eventId);

// Work that must run where the GPU context is current (native texture uploads and deletes). Issue from
// any thread; phase 7 runs everything issued before its drain began, in issue order, after drawing.
// Events issued while the drain runs wait for the next frame. On the desktop the render thread is the
// main thread with the GL context current.
class RenderEvents {
public:
    static void Issue(RenderEventFn function, int32_t eventId);

    // Runs the queued events (the phase 7 hook calls it; back ends and tests may too).
    static void Drain();
    static size_t pendingCount();
    // Drops what is queued without running it (the engine is shutting down).
    static void DiscardPending();

    static void ResetForTesting();
};

} // namespace engine
