#pragma once

#include "toolkit/ControlRegistry.h"

#include <cstdint>

namespace podium {

// Every toggle change in the scene, published under the toggle's control id (see UiButtons).
class UiToggles {
public:
    enum class EventType : int32_t {
        ON = 0,
        OFF = 1,
        DOWN = 2,
    };

    static void Listen(ISmartEventInstanceHandler& handler, const std::string& toggleId, EventType eventType,
        std::function<void(const UserValue&)> onEvent, int32_t order = 0)
    {
        Registry::Listen(handler, toggleId, eventType, std::move(onEvent), order);
    }
    static void Send(const std::string& toggleId, EventType eventType, const UserValue& userValue = {})
    {
        Registry::Send(toggleId, eventType, userValue);
    }
    static void ResetForTesting() { Registry::ResetForTesting(); }

private:
    using Registry = ControlRegistry<EventType>;
};

} // namespace podium
