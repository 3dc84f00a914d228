#include "toolkit/UiButton.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "toolkit/InteractableGroup.h"
#include "toolkit/UiButtons.h"

namespace podium {

void UiButton::OnCreate()
{
    _transListener = UiSound::FindListener();
    if (!buttonValue.empty())
        _userValue = buttonValue;
    else if (setIndexAsUserValue)
        _userValue = transform().siblingIndex();
    else if (setInstanceIdAsUserValue)
        _userValue = instanceId();
    if ((scaleHover != 1.0f || scaleDown != 1.0f) && !transScale)
        transScale = engine::Ref<engine::Transform>(transform());
}

void UiButton::OnDestroy()
{
    for (GraphicColors& entry : colors)
        engine::Tweens::Stop(entry.tweener);
    engine::Tweens::Stop(_tweenerScale);
}

void UiButton::Reset()
{
    for (GraphicColors& entry : colors) {
        engine::Tweens::Stop(entry.tweener);
        engine::Graphic* graphic = entry.graphic.get();
        if (!graphic)
            continue;
        entry.normalColor = ColorOf(entry, State::Normal);
        entry.hoverColor = ColorOf(entry, State::Hover);
        entry.downColor = ColorOf(entry, State::Down);
        graphic->setColor(entry.normalColor);
    }
    if (auto* target = transScale.get())
        target->setLocalScale({ 1.0f, 1.0f, 1.0f });
    setInteractable(_interactable);
}

void UiButton::setInteractable(bool interactable)
{
    _interactable = interactable;
    ApplyInteractable(*this, _canvasGroup, interactable, disabledAlpha);
}

engine::Color UiButton::ColorOf(const GraphicColors& entry, State state) const
{
    const std::string& id = state == State::Normal ? entry.normalId
        : state == State::Hover                    ? entry.hoverId
                                                   : entry.downId;
    if (!id.empty() && globalColorData)
        return globalColorData->Get(id);
    return state == State::Normal ? entry.normalColor
        : state == State::Hover   ? entry.hoverColor
                                  : entry.downColor;
}

void UiButton::AnimateColors(State state)
{
    for (GraphicColors& entry : colors) {
        engine::Tweens::Stop(entry.tweener);
        engine::Graphic* graphic = entry.graphic.get();
        if (!graphic)
            continue;
        entry.tweener = engine::Tweens::ColorTo(*graphic, ColorOf(entry, state), transitionDuration);
    }
}

void UiButton::AnimateScale(float scale)
{
    engine::Transform* target = transScale.get();
    if (!target)
        return;
    engine::Tweens::Stop(_tweenerScale);
    _tweenerScale = engine::Tweens::Scale(*target, { scale, scale, scale }, transitionDuration);
}

void UiButton::PlaySound(const UiSoundClipPtr& clip, float volume) const
{
    UiSound::PlayOneShot(clip, _transListener, transform().position(), volume);
}

void UiButton::OnPointerEnter(engine::PointerData&)
{
    _isPointerEnter = true;
    AnimateColors(State::Hover);
    AnimateScale(scaleHover);
    PlaySound(soundHover, soundHoverVolume);
    onPointerEnter.Emit();
}

void UiButton::OnPointerExit(engine::PointerData&)
{
    _isPointerEnter = false;
    AnimateColors(State::Normal);
    AnimateScale(1.0f);
    onPointerExit.Emit();
}

void UiButton::OnPointerDown(engine::PointerData&)
{
    UiButtons::Send(buttonId, UiButtons::EventType::DOWN, _userValue);
    AnimateColors(State::Down);
    AnimateScale(scaleDown);
    PlaySound(soundDown, soundDownVolume);
    onDown.Emit();
}

void UiButton::OnPointerUp(engine::PointerData&)
{
    UiButtons::Send(buttonId, UiButtons::EventType::UP, _userValue);
    AnimateColors(_isPointerEnter ? State::Hover : State::Normal);
    AnimateScale(_isPointerEnter ? scaleHover : 1.0f);
    onUp.Emit();
}

void UiButton::OnPointerClick(engine::PointerData&)
{
    // A listener may destroy this button (a click that closes its screen): keep what is needed.
    const std::string id = buttonId;
    const UserValue value = _userValue;
    UiButtons::Send(id, UiButtons::EventType::CLICK, value);
    if (!IsAlive())
        return;
    PlaySound(soundClick, soundClickVolume);
    onClick.Emit();
    onClickVal.Emit(value);
}

void UiButton::Click()
{
    const std::string id = buttonId;
    const UserValue value = _userValue;
    onClick.Emit();
    onClickVal.Emit(value);
    UiButtons::Send(id, UiButtons::EventType::CLICK, value);
}

void UiButton::RemapRefs(engine::RefRemap& remap)
{
    remap(transScale);
    for (GraphicColors& entry : colors) {
        remap(entry.graphic);
        entry.tweener = {};
    }
}

} // namespace podium
