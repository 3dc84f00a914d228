/*
 * Keeps one on/off state and brings the colours, linked objects, group, scene events and registry
 * in line with it. The state changes on two paths, a pointer click and Set from code. Both tell
 * the group only when the toggle comes on, and the group answers by calling Set(false) on the
 * other members. ColorOf picks the colour for a state and pointer, both for the snap in Reset and
 * for PointerColor.
 */
#include "toolkit/UiToggle.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "toolkit/UiToggleGroup.h"
#include "toolkit/UiToggles.h"

namespace podium {

void UiToggle::OnCreate()
{
    CreateSelectable(toggleValue, /*instanceIdAsUserValue=*/false);
    if (getGroupInParent)
        toggleGroup = engine::Ref<UiToggleGroup>(
            sceneObject().FindInParents<UiToggleGroup>(engine::Inactive::Include));
}

void UiToggle::OnActivate()
{
    if (auto* group = toggleGroup.get())
        group->Add(*this);
    Reset();
}

void UiToggle::OnDeactivate()
{
    if (auto* group = toggleGroup.get())
        group->Remove(*this);
}

void UiToggle::Reset()
{
    for (GraphicColors& entry : colors) {
        engine::Graphic* graphic = entry.graphic.get();
        if (!graphic)
            continue;
        // The resolved colours are written back, so an entry with an id keeps its last palette
        // colour if the palette is later unset. Without an id each line assigns the stored colour
        // to itself.
        entry.offColor = ColorOf(entry, false, Pointer::Normal);
        entry.hoverOffColor = ColorOf(entry, false, Pointer::Hover);
        entry.downOffColor = ColorOf(entry, false, Pointer::Down);
        entry.onColor = ColorOf(entry, true, Pointer::Normal);
        entry.hoverOnColor = ColorOf(entry, true, Pointer::Hover);
        entry.downOnColor = ColorOf(entry, true, Pointer::Down);
        graphic->setColor(_isOn ? entry.onColor : entry.offColor);
    }
    ResetScaleAndInteractable();
}

engine::Color UiToggle::ColorOf(const GraphicColors& entry, bool on, Pointer pointer) const
{
    struct Slot {
        const std::string& id;
        const engine::Color& color;
    };
    const Slot slot = [&]() -> Slot {
        switch (pointer) {
        case Pointer::Hover:
            return on ? Slot { entry.hoverOnId, entry.hoverOnColor }
                      : Slot { entry.hoverOffId, entry.hoverOffColor };
        case Pointer::Down:
            return on ? Slot { entry.downOnId, entry.downOnColor }
                      : Slot { entry.downOffId, entry.downOffColor };
        case Pointer::Normal:
            break;
        }
        return on ? Slot { entry.onId, entry.onColor } : Slot { entry.offId, entry.offColor };
    }();
    // With hoverOnId "accent", a hover while on gives the palette's colour for "accent"; with no
    // palette set it gives hoverOnColor.
    if (!slot.id.empty() && globalColorData)
        return globalColorData->Get(slot.id);
    return slot.color;
}

void UiToggle::ApplyLinkedObjects()
{
    for (const auto& object : objectsActiveToggledOn) {
        if (auto* target = object.get())
            target->setActive(_isOn);
    }
    for (const auto& object : objectsActiveToggledOff) {
        if (auto* target = object.get())
            target->setActive(!_isOn);
    }
}

void UiToggle::OnPointerDown(engine::PointerData&)
{
    AnimateColors(Pointer::Down);
    UiToggles::Send(toggleId, UiToggles::EventType::DOWN, userValue());
    AnimateScale(scaleDown);
    PlaySound(soundDown, soundDownVolume);
}

void UiToggle::OnPointerClick(engine::PointerData&)
{
    UiToggleGroup* group = toggleGroup.get();
    // For an on toggle in a group without allowSwitchOff all three terms are false, so clicking it
    // only runs the release animation.
    const bool mayChange = !_isOn || !group || group->allowSwitchOff;
    if (isPointerEnter() && mayChange) {
        _isOn = !_isOn;
        ApplyLinkedObjects();
        if (_isOn) {
            // The other members go off before this toggle's own events are emitted.
            if (group)
                group->onToggleOn(*this);
            onToggleOn.Emit();
            PlaySound(soundOn, soundOnVolume);
        } else {
            onToggleOff.Emit();
            PlaySound(soundOff, soundOffVolume);
        }
        onToggle.Emit(_isOn);
        // A listener may destroy this toggle during Send, so the id and value are copied first and
        // the release runs only if it is still alive.
        const std::string id = toggleId;
        const UserValue value = userValue();
        UiToggles::Send(id, _isOn ? UiToggles::EventType::ON : UiToggles::EventType::OFF, value);
        if (!IsAlive())
            return;
    }
    AnimateRelease();
}

void UiToggle::Set(bool on, bool notify)
{
    // An unchanged state is not even redrawn, so the group can call Set(false) on members already
    // off without repeated events.
    if (on == _isOn)
        return;
    _isOn = on;
    Reset();
    if (_isOn) {
        // The group is told even without notify; whether the others publish depends on its
        // notifyOnToggle, not on this argument.
        if (auto* group = toggleGroup.get())
            group->onToggleOn(*this);
    }
    ApplyLinkedObjects();
    if (!notify)
        return;
    UiToggles::Send(toggleId, _isOn ? UiToggles::EventType::ON : UiToggles::EventType::OFF, userValue());
    onToggle.Emit(_isOn);
    if (_isOn)
        onToggleOn.Emit();
    else
        onToggleOff.Emit();
}

void UiToggle::RemapRefs(engine::RefRemap& remap)
{
    UiSelectable::RemapRefs(remap);
    remap(toggleGroup);
    for (auto& object : objectsActiveToggledOn)
        remap(object);
    for (auto& object : objectsActiveToggledOff)
        remap(object);
}

} // namespace podium
