#pragma once

#include "content/accounts/SystemEvent.h"
#include "engine/core/Clock.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace podium {

// The persistent queue of usage events the server has not accepted yet, kept under "Events" in the
// encrypted record store so that events recorded offline or before a crash are sent later. Every change
// is stored at once (the store replaces its file atomically). One instance in a static field, replaced
// by Read. Main thread only; no lock.
class SystemEventDB {
public:
    static constexpr const char* KEY = "Events";
    // Where a stored queue that cannot be read is kept, so its charge events are not destroyed (further
    // copies go to "Events.corrupt.2" and on).
    static constexpr const char* CORRUPT_KEY = "Events.corrupt";

    static size_t count();
    // A new list of the queued events (the same objects), so the queue may change while it is sent.
    static std::vector<SystemEvent::Ptr> list();
    // Local time at which the oldest unsent batch began; empty while the queue is empty.
    static std::optional<engine::LocalTime> initTime();

    static void Add(const SystemEvent::Ptr& statisticEvent);
    static void Save();
    // Removes these events (by identity); the rest restart the batch clock, or the stored key goes.
    static void Remove(const std::vector<SystemEvent::Ptr>& events);
    // Replaces the queue from the store, or with an empty one. A stored record that cannot be read (not
    // JSON, not a queue, or damaged so that it does not open) starts an empty queue and is moved under
    // CORRUPT_KEY; until that has succeeded, no save replaces it.
    static void Read();
    // Zero for an empty queue; otherwise the wall time since initTime.
    static engine::Ticks GetTimeSinceInit();

    static std::string Serialize();

    static void ResetForTesting();

private:
    std::optional<engine::LocalTime> _initTime;
    std::vector<SystemEvent::Ptr> _events;

    static SystemEventDB& instance();
    static inline std::unique_ptr<SystemEventDB> _instance;
};

} // namespace podium
