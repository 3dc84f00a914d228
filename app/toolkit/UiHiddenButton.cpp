/*
 * Counts presses by the gap since the previous one and, on reaching pressAmount, sends a UiButtons
 * click, if buttonId is set, before raising onClick.
 */
#include "toolkit/UiHiddenButton.h"

#include "engine/core/Time.h"
#include "toolkit/UiButtons.h"

namespace podium {

void UiHiddenButton::OnPointerDown(engine::PointerData&)
{
    const float now = static_cast<float>(engine::Time::gameTime());
    if (now - _lastTime > tolerance)
        _pressCount = 0;
    _lastTime = now;
    ++_pressCount;
    if (_pressCount != pressAmount)
        return;
    if (!buttonId.empty())
        UiButtons::Send(buttonId, UiButtons::EventType::CLICK, {});
    onClick.Emit();
}

} // namespace podium
