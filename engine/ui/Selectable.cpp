/*
 * Tracks hover and press state and colours a target graphic to match. Setters and pointer handlers
 * store their state first and then call ApplyTint, which picks the colour from the state as it
 * stands. Deactivation clears the flags without tinting; the next activation applies the tint.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine {

void Selectable::setInteractable(bool interactable)
{
    _interactable = interactable;
    ApplyTint();
}

bool Selectable::IsInteractable() const
{
    // The alive check comes before the scene object is used for the group lookup.
    return _interactable && IsAlive() && CanvasGroup::InteractableFor(sceneObject());
}

void Selectable::setTargetGraphic(Graphic* graphic)
{
    _targetGraphic = Ref<Graphic>(graphic);
    ApplyTint();
}

void Selectable::setTint(std::optional<ColorTint> tint)
{
    _tint = tint;
    ApplyTint();
}

void Selectable::OnPointerEnter(PointerData&)
{
    _hovered = true;
    ApplyTint();
}

void Selectable::OnPointerExit(PointerData&)
{
    _hovered = false;
    ApplyTint();
}

void Selectable::OnPointerDown(PointerData&)
{
    _pressed = true;
    ApplyTint();
}

void Selectable::OnPointerUp(PointerData&)
{
    _pressed = false;
    ApplyTint();
}

void Selectable::RemapRefs(RefRemap& remap)
{
    remap(_targetGraphic);
}

void Selectable::OnDeactivate()
{
    _hovered = false;
    _pressed = false;
}

void Selectable::ApplyTint()
{
    Graphic* graphic = _targetGraphic.get();
    if (!_tint || !graphic || !IsAlive())
        return;
    // Disabled wins over pressed and pressed over hovered, so a held widget shows the pressed
    // colour while the pointer is on it.
    if (!IsInteractable())
        graphic->setColor(_tint->disabled);
    else if (_pressed)
        graphic->setColor(_tint->pressed);
    else if (_hovered)
        graphic->setColor(_tint->highlighted);
    else
        graphic->setColor(_tint->normal);
}

} // namespace engine
