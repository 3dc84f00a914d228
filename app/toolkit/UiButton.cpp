/*
 * Turns pointer events into the button's feedback, its own events and messages under its id in
 * UiButtons. Pointer handlers send to the registry before raising their own event, while Click
 * raises its own events first. Reset, run on each activation, returns the graphics to their normal
 * look.
 */
#include "toolkit/UiButton.h"

#include "engine/core/Transform.h"
#include "engine/ui/Graphic.h"
#include "toolkit/UiButtons.h"

namespace podium {

void UiButton::OnCreate()
{
    CreateSelectable(buttonValue, setInstanceIdAsUserValue);
    // The button scales its own transform only when no target is set and some scale differs from
    // 1.
    if ((scaleHover != 1.0f || scaleDown != 1.0f) && !transScale)
        transScale = engine::Ref<engine::Transform>(transform());
}

void UiButton::Reset()
{
    for (GraphicColors& entry : colors) {
        // A tween still running would overwrite the colour set below.
        engine::Tweens::Stop(entry.tweener);
        engine::Graphic* graphic = entry.graphic.get();
        if (!graphic)
            continue;
        // The resolved colours are written back into the entry, so palette colours replace the
        // stored ones.
        entry.normalColor = PointerColor(entry, Pointer::Normal);
        entry.hoverColor = PointerColor(entry, Pointer::Hover);
        entry.downColor = PointerColor(entry, Pointer::Down);
        graphic->setColor(entry.normalColor);
    }
    ResetScaleAndInteractable();
}

engine::Color UiButton::PointerColor(const GraphicColors& entry, Pointer pointer) const
{
    const std::string& id = pointer == Pointer::Normal ? entry.normalId
        : pointer == Pointer::Hover                    ? entry.hoverId
                                                       : entry.downId;
    // The palette wins only with a non-empty id; otherwise the entry's own colour is used.
    if (!id.empty() && globalColorData)
        return globalColorData->Get(id);
    return pointer == Pointer::Normal ? entry.normalColor
        : pointer == Pointer::Hover   ? entry.hoverColor
                                      : entry.downColor;
}

void UiButton::OnPointerEnter(engine::PointerData& pointer)
{
    UiSelectable::OnPointerEnter(pointer);
    onPointerEnter.Emit();
}

void UiButton::OnPointerExit(engine::PointerData& pointer)
{
    UiSelectable::OnPointerExit(pointer);
    onPointerExit.Emit();
}

void UiButton::OnPointerDown(engine::PointerData&)
{
    UiButtons::Send(buttonId, UiButtons::EventType::DOWN, userValue());
    AnimateColors(Pointer::Down);
    AnimateScale(scaleDown);
    PlaySound(soundDown, soundDownVolume);
    onDown.Emit();
}

void UiButton::OnPointerUp(engine::PointerData&)
{
    UiButtons::Send(buttonId, UiButtons::EventType::UP, userValue());
    AnimateRelease();
    onUp.Emit();
}

void UiButton::OnPointerClick(engine::PointerData&)
{
    // A listener may destroy this button (a click that closes its screen): keep what is needed.
    const std::string id = buttonId;
    const UserValue value = userValue();
    UiButtons::Send(id, UiButtons::EventType::CLICK, value);
    // A registry listener may have ended the button, and then its sound and own events are
    // skipped.
    if (!IsAlive())
        return;
    PlaySound(soundClick, soundClickVolume);
    onClick.Emit();
    onClickVal.Emit(value);
}

void UiButton::Click()
{
    // Both are copied before any listener runs, so what a listener changes on the button does not
    // alter the message sent last.
    const std::string id = buttonId;
    const UserValue value = userValue();
    onClick.Emit();
    onClickVal.Emit(value);
    UiButtons::Send(id, UiButtons::EventType::CLICK, value);
}

} // namespace podium
