#pragma once

#include "engine/core/Object.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

using SubscriptionId = int64_t;

// A multicast callback, main thread only. Emit calls a snapshot of the listeners in subscription
// order, skipping those removed meanwhile or whose owner died; it catches nothing, so a throw ends
// that emit and lands in the guard of whoever is running. A copied Event is empty: listeners belong
// to the instance they subscribed to.
template <typename... Args> class Event {
public:
    using Listener = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) { }
    Event& operator=(const Event&) { return *this; }
    Event(Event&&) noexcept = default;
    Event& operator=(Event&&) noexcept = default;

    // Dropped when owner is destroyed.
    SubscriptionId Subscribe(const Object& owner, Listener listener)
    {
        return Add(owner.Liveness(), true, std::move(listener));
    }
    // Kept until Unsubscribe.
    SubscriptionId Subscribe(Listener listener) { return Add({}, false, std::move(listener)); }

    void Unsubscribe(SubscriptionId id)
    {
        for (auto& entry : _entries) {
            if (entry->id == id)
                entry->removed = true;
        }
        std::erase_if(_entries, [id](const auto& entry) { return entry->id == id; });
    }
    void UnsubscribeAll()
    {
        for (auto& entry : _entries)
            entry->removed = true;
        _entries.clear();
    }

    void Emit(Args... args)
    {
        Prune();
        const auto snapshot = _entries;
        for (const auto& entry : snapshot) {
            if (entry->removed || (entry->hasOwner && entry->owner.expired()))
                continue;
            entry->listener(args...);
        }
    }

    // Live listeners (owners alive, not removed).
    size_t listenerCount() const
    {
        return static_cast<size_t>(std::count_if(_entries.begin(), _entries.end(), [](const auto& entry) {
            return !entry->removed && !(entry->hasOwner && entry->owner.expired());
        }));
    }

private:
    struct Entry {
        SubscriptionId id;
        std::weak_ptr<const void> owner;
        bool hasOwner;
        bool removed { false };
        Listener listener;
    };

    SubscriptionId Add(std::weak_ptr<const void> owner, bool hasOwner, Listener listener)
    {
        Prune();
        const SubscriptionId id = ++_lastId;
        _entries.push_back(
            std::make_shared<Entry>(Entry { id, std::move(owner), hasOwner, false, std::move(listener) }));
        return id;
    }
    void Prune()
    {
        std::erase_if(_entries, [](const auto& entry) { return entry->hasOwner && entry->owner.expired(); });
    }

    std::vector<std::shared_ptr<Entry>> _entries;
    SubscriptionId _lastId { 0 };
};

} // namespace engine
