#pragma once

#include "foundation/ISmartEventInstanceHandler.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace podium {

// One channel of the event bus, with no arguments (SmartEvent<>) or up to four (SmartEvent<T1, T2>).
//
// Subscribers are sorted into order groups by the order given to Listen: a Send runs the groups in
// ascending order, the listeners of a group in the order they subscribed, synchronously on the
// sender's thread. A group runs the listeners it holds when its turn begins: one added to the running
// group is first called by the next Send, one added to a later group (or a new group after the
// running one) is called in this Send. Listeners of a destroyed subscriber are skipped. The bus
// catches nothing: a listener's exception ends the Send and reaches the sender.
//
// Main thread only; no lock (Events::DownloadSpeed has its own road, see Events.h). Listen and the
// subscriber's destroy hook are the only ways in and out: nothing unsubscribes by hand.
template <typename... Args> class SmartEvent {
public:
    using Action = std::function<void(const Args&...)>;

    // One subscription, in subscription order.
    struct SmartAction {
        int32_t instanceID;
        int32_t order;
    };

    SmartEvent() = default;
    // A copy is a new, empty channel: subscriptions belong to the channel they were made on.
    SmartEvent(const SmartEvent&)
        : SmartEvent()
    {
    }
    SmartEvent& operator=(const SmartEvent&) = delete;

    // Subscribes `handler` with `action` in the group `order`. A handler already subscribed here is
    // ignored, whatever its action or order: the first subscription stays as it was.
    void Listen(ISmartEventInstanceHandler& handler, Action action, int32_t order = 0)
    {
        const int32_t id = handler.instanceID();
        if (FindSubscription(id) != _actions.end())
            return;
        Group& group = _events[order];
        ++group.count;
        _actions.push_back({ id, order });
        group.listeners.push_back({ id, std::move(action), handler.SubscriberLiveness(), 0 });
        // The hook may outlive this channel (a channel owned by an object), hence the weak token.
        handler.onDestroyInstance().Add(
            [this, alive = std::weak_ptr<const void>(_alive)](ISmartEventInstanceHandler& destroyed) {
                if (!alive.expired())
                    Remove(destroyed);
            });
    }

    // Ends `handler`'s subscription here, if it has one.
    void Remove(ISmartEventInstanceHandler& handler)
    {
        const auto subscription = FindSubscription(handler.instanceID());
        if (subscription == _actions.end())
            return;
        const auto groupEntry = _events.find(subscription->order);
        Group& group = groupEntry->second;
        const auto listener = std::find_if(group.listeners.begin(), group.listeners.end(),
            [id = subscription->instanceID](
                const Listener& entry) { return entry.instanceID == id && !entry.removedAt; });
        if (listener != group.listeners.end() && _sending == 0) {
            group.listeners.erase(listener);
        } else if (listener != group.listeners.end()) {
            // A Send is walking the groups: keep the entry in place and leave it out from here on.
            listener->removedAt = ++_removals;
            _compactPending = true;
        }
        if (--group.count == 0 && _sending == 0)
            _events.erase(groupEntry);
        _actions.erase(subscription);
    }

    void Send(const Args&... args)
    {
        SendScope scope(*this);
        auto groupEntry = _events.begin();
        while (groupEntry != _events.end()) {
            const int32_t order = groupEntry->first;
            auto& listeners = groupEntry->second.listeners;
            // The listeners of this turn: those present now. A deque keeps every entry in place while
            // listeners append to it, so the one running is never moved.
            const size_t count = listeners.size();
            const uint64_t removalsBefore = _removals;
            for (size_t index = 0; index < count; ++index) {
                Listener& listener = listeners[index];
                if (listener.removedAt != 0 && listener.removedAt <= removalsBefore)
                    continue; // Removed before this turn began.
                if (listener.liveness.expired())
                    continue;
                listener.action(args...);
            }
            // Groups may have been added meanwhile: go on with the next order after this one.
            groupEntry = _events.upper_bound(order);
        }
    }

    // Subscriptions in subscription order.
    const std::vector<SmartAction>& subscriptions() const { return _actions; }
    size_t subscriberCount() const { return _actions.size(); }
    // The orders that have a group, ascending.
    std::vector<int32_t> orders() const
    {
        std::vector<int32_t> keys;
        for (const auto& [order, group] : _events) {
            if (group.count > 0)
                keys.push_back(order);
        }
        return keys;
    }

    // Drops every subscription (the subscribers' hooks keep harmless entries).
    void ResetForTesting()
    {
        _events.clear();
        _actions.clear();
        _alive = std::make_shared<int>(0);
    }

protected:
    // Expires when the channel is destroyed (or reset), for work that must find the channel later.
    std::weak_ptr<const void> channelLiveness() const { return _alive; }

private:
    struct Listener {
        int32_t instanceID;
        Action action;
        std::weak_ptr<const void> liveness;
        uint64_t removedAt; // 0 while subscribed; else the removal's serial number
    };
    struct Group {
        std::deque<Listener> listeners;
        int32_t count { 0 }; // subscriptions, not counting entries removed during a Send
    };

    // Counts nested Sends; the last one out compacts what was removed meanwhile, even on a throw.
    class SendScope {
    public:
        explicit SendScope(SmartEvent& channel)
            : _channel(channel)
        {
            ++_channel._sending;
        }
        ~SendScope()
        {
            if (--_channel._sending == 0 && _channel._compactPending)
                _channel.Compact();
        }
        SendScope(const SendScope&) = delete;
        SendScope& operator=(const SendScope&) = delete;

    private:
        SmartEvent& _channel;
    };

    typename std::vector<SmartAction>::iterator FindSubscription(int32_t id)
    {
        return std::find_if(_actions.begin(), _actions.end(),
            [id](const SmartAction& action) { return action.instanceID == id; });
    }

    void Compact()
    {
        _compactPending = false;
        for (auto groupEntry = _events.begin(); groupEntry != _events.end();) {
            auto& listeners = groupEntry->second.listeners;
            listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                                [](const Listener& listener) { return listener.removedAt != 0; }),
                listeners.end());
            if (groupEntry->second.count == 0)
                groupEntry = _events.erase(groupEntry);
            else
                ++groupEntry;
        }
    }

    // Order key to group; std::map enumerates the keys in ascending order at all times.
    std::map<int32_t, Group> _events;
    std::vector<SmartAction> _actions;
    int32_t _sending { 0 };
    uint64_t _removals { 0 };
    bool _compactPending { false };
    std::shared_ptr<int> _alive { std::make_shared<int>(0) };
};

} // namespace podium
