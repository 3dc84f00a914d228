#pragma once

#include "foundation/ISmartEventInstanceHandler.h"
#include "foundation/SmartEvent.h"
#include "foundation/ThreadDispatcher.h"
#include "toolkit/UserValue.h"

#include <cassert>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace podium {

// A class-wide map from control id to one bus channel per event type, shared by the button and the
// toggle registries. Channels are made on first subscription and never removed, so a screen may
// subscribe before or after the controls exist; a send under an id nobody listens to does nothing.
// Main thread only, no lock.
template <typename EventType> class ControlRegistry {
public:
    using Channel = SmartEvent<UserValue>;
    using Handler = std::function<void(const UserValue&)>;

    static void Listen(ISmartEventInstanceHandler& handler, const std::string& controlId, EventType eventType,
        Handler onEvent, int32_t order)
    {
        assert(ThreadDispatcher::IsMainThread());
        auto& channel = _dict()[controlId][eventType];
        if (!channel)
            channel = std::make_unique<Channel>();
        channel->Listen(handler, std::move(onEvent), order);
    }

    static void Send(const std::string& controlId, EventType eventType, const UserValue& userValue)
    {
        assert(ThreadDispatcher::IsMainThread());
        auto& dict = _dict();
        const auto byId = dict.find(controlId);
        if (byId == dict.end())
            return;
        const auto byType = byId->second.find(eventType);
        if (byType == byId->second.end() || !byType->second)
            return;
        byType->second->Send(userValue);
    }

    // The channel of an id and type, or null when nobody ever listened to it.
    static Channel* Find(const std::string& controlId, EventType eventType)
    {
        auto& dict = _dict();
        const auto byId = dict.find(controlId);
        if (byId == dict.end())
            return nullptr;
        const auto byType = byId->second.find(eventType);
        return byType == byId->second.end() ? nullptr : byType->second.get();
    }

    static void ResetForTesting() { _dict().clear(); }

private:
    // Made on first use and kept to the end of the process.
    static std::map<std::string, std::map<EventType, std::unique_ptr<Channel>>>& _dict()
    {
        static std::map<std::string, std::map<EventType, std::unique_ptr<Channel>>> dict;
        return dict;
    }
};

} // namespace podium
