#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "engine/tween/Tweens.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/Fwd.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "toolkit/GlobalColorData.h"
#include "toolkit/InteractableGroup.h"
#include "toolkit/UiSound.h"
#include "toolkit/UserValue.h"

#include <string>
#include <vector>

namespace podium {

// What a button and a toggle share: graphics tinted per pointer state, a scale target that follows the
// pointer, one-shot sounds on hover and press, the interactable state shown through the CanvasGroup on
// the object, and the user value their events carry. `GraphicColors` is the control's record of one
// tinted graphic: its `graphic`, its colours and the `tweener` of its running colour tween. Main
// thread only.
template <typename GraphicColors>
class UiSelectable
    : public engine::Component
    , public engine::PointerEnterHandler
    , public engine::PointerExitHandler {
public:
    // --- Scene fields.
    bool setIndexAsUserValue { false };
    bool _interactable { true };
    float disabledAlpha { 0.5f };
    GlobalColorDataPtr globalColorData;
    std::vector<GraphicColors> colors;
    // Without it nothing scales (a button with hover or down scales takes its own transform).
    engine::Ref<engine::Transform> transScale;
    float scaleHover { 1.0f };
    float scaleDown { 1.0f };
    float transitionDuration { 0.1f };
    UiSoundClipPtr soundHover;
    UiSoundClipPtr soundDown;
    float soundHoverVolume { 1.0f };
    float soundDownVolume { 1.0f };

    bool interactable() const { return _interactable; }
    void setInteractable(bool interactable)
    {
        _interactable = interactable;
        ApplyInteractable(*this, _canvasGroup, interactable, disabledAlpha);
    }
    // Taken from the scene fields when the control is created; code that builds rows (a keypad digit, a
    // list position) sets it afterwards, and later events carry the new value.
    const UserValue& userValue() const { return _userValue; }
    void setUserValue(UserValue value) { _userValue = std::move(value); }

    void OnPointerEnter(engine::PointerData&) override
    {
        _isPointerEnter = true;
        AnimateColors(Pointer::Hover);
        AnimateScale(scaleHover);
        PlaySound(soundHover, soundHoverVolume);
    }

    void OnPointerExit(engine::PointerData&) override
    {
        _isPointerEnter = false;
        AnimateColors(Pointer::Normal);
        AnimateScale(1.0f);
    }

    void RemapRefs(engine::RefRemap& remap) override
    {
        remap(transScale);
        for (GraphicColors& entry : colors) {
            remap(entry.graphic);
            entry.tweener = {};
        }
    }

protected:
    enum class Pointer { Normal, Hover, Down };

    // The colour a graphic takes for a pointer state, palette ids resolved.
    virtual engine::Color PointerColor(const GraphicColors& entry, Pointer pointer) const = 0;

    // Finds the sound listener and takes the user value: the scene's own value when it has one, else the
    // sibling index when asked, else the instance id when asked.
    void CreateSelectable(const std::string& sceneValue, bool instanceIdAsUserValue)
    {
        _transListener = UiSound::FindListener();
        if (!sceneValue.empty())
            _userValue = sceneValue;
        else if (setIndexAsUserValue)
            _userValue = transform().siblingIndex();
        else if (instanceIdAsUserValue)
            _userValue = instanceId();
    }

    void OnDestroy() override
    {
        for (GraphicColors& entry : colors)
            engine::Tweens::Stop(entry.tweener);
        engine::Tweens::Stop(_tweenerScale);
    }

    // The scale target back to 1 and the interactable state shown again.
    void ResetScaleAndInteractable()
    {
        if (auto* target = transScale.get())
            target->setLocalScale({ 1.0f, 1.0f, 1.0f });
        setInteractable(_interactable);
    }

    void AnimateColors(Pointer pointer)
    {
        for (GraphicColors& entry : colors) {
            engine::Tweens::Stop(entry.tweener);
            engine::Graphic* graphic = entry.graphic.get();
            if (!graphic)
                continue;
            entry.tweener
                = engine::Tweens::ColorTo(*graphic, PointerColor(entry, pointer), transitionDuration);
        }
    }

    void AnimateScale(float scale)
    {
        engine::Transform* target = transScale.get();
        if (!target)
            return;
        engine::Tweens::Stop(_tweenerScale);
        _tweenerScale = engine::Tweens::Scale(*target, { scale, scale, scale }, transitionDuration);
    }

    // After a press: back to hover while the pointer is still over the control, else to normal.
    void AnimateRelease()
    {
        AnimateColors(_isPointerEnter ? Pointer::Hover : Pointer::Normal);
        AnimateScale(_isPointerEnter ? scaleHover : 1.0f);
    }

    void PlaySound(const UiSoundClipPtr& clip, float volume) const
    {
        UiSound::PlayOneShot(clip, _transListener, transform().position(), volume);
    }

    bool isPointerEnter() const { return _isPointerEnter; }

private:
    UserValue _userValue;
    engine::Ref<engine::CanvasGroup> _canvasGroup;
    bool _isPointerEnter { false };
    engine::Ref<engine::Transform> _transListener;
    engine::TweenHandle _tweenerScale;
};

} // namespace podium
