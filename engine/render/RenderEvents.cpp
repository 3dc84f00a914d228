/*
 * Queues function-and-id pairs from any thread behind one mutex and runs them in order when the
 * render phase drains. Issuing appends and, on the main thread, also installs the render hooks;
 * draining swaps the whole queue out first and calls the functions with the lock released.
 */
#include "engine/render/RenderEvents.h"

#include "engine/core/ExceptionText.h"
#include "engine/core/LogSink.h"
#include "engine/core/Thread.h"
#include "engine/render/Render.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace engine {

namespace {

struct PendingEvent {
    RenderEventFn function;
    int32_t eventId;
};

struct Queue {
    std::mutex mutex;
    std::vector<PendingEvent> events;
};

Queue& TheQueue()
{
    static Queue queue;
    return queue;
}

} // namespace

void RenderEvents::Issue(RenderEventFn function, int32_t eventId)
{
    if (!function)
        return;
    {
        Queue& queue = TheQueue();
        std::lock_guard lock(queue.mutex);
        queue.events.push_back({ function, eventId });
    }
    // Install does nothing off the main thread, so an event issued elsewhere stays queued until
    // the hooks are installed or someone drains.
    if (IsMainThread())
        Render::Install();
}

void RenderEvents::Drain()
{
    std::vector<PendingEvent> batch;
    {
        Queue& queue = TheQueue();
        std::lock_guard lock(queue.mutex);
        batch.swap(queue.events);
    }
    // Outside the lock: an event may issue another, which then waits for the next drain.
    for (const PendingEvent& event : batch) {
        // A throwing event is logged and the rest of the batch still runs.
        try {
            event.function(event.eventId);
        } catch (...) {
            LogSink::Write(LogKind::Exception,
                "[RenderEvents] event " + std::to_string(event.eventId) + " failed [" + ExceptionText() + "]");
        }
    }
}

size_t RenderEvents::pendingCount()
{
    Queue& queue = TheQueue();
    std::lock_guard lock(queue.mutex);
    return queue.events.size();
}

void RenderEvents::DiscardPending()
{
    Queue& queue = TheQueue();
    std::lock_guard lock(queue.mutex);
    queue.events.clear();
}

void RenderEvents::ResetForTesting()
{
    DiscardPending();
}

} // namespace engine
