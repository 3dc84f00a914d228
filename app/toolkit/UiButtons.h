#pragma once

#include "toolkit/ControlRegistry.h"

#include <cstdint>

namespace podium {

// Every button press in the scene, published under the button's control id. Screens subscribe to an
// id instead of holding the buttons; code may send a click under an id without any button.
class UiButtons {
public:
    enum class EventType : int32_t {
        CLICK = 0,
        DOWN = 1,
        UP = 2,
    };

    static void Listen(ISmartEventInstanceHandler& handler, const std::string& buttonId, EventType eventType,
        std::function<void(const UserValue&)> onEvent, int32_t order = 0)
    {
        Registry::Listen(handler, buttonId, eventType, std::move(onEvent), order);
    }
    static void OnClick(ISmartEventInstanceHandler& handler, const std::string& buttonId,
        std::function<void(const UserValue&)> onEvent, int32_t order = 0)
    {
        Listen(handler, buttonId, EventType::CLICK, std::move(onEvent), order);
    }
    static void Send(const std::string& buttonId, EventType eventType, const UserValue& userValue = {})
    {
        Registry::Send(buttonId, eventType, userValue);
    }
    static void ResetForTesting() { Registry::ResetForTesting(); }

private:
    using Registry = ControlRegistry<EventType>;
};

} // namespace podium
