#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Fwd.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Fwd.h"
#include "engine/ui/PointerEvents.h"
#include "toolkit/GlobalColorData.h"
#include "toolkit/UiSound.h"
#include "toolkit/UserValue.h"

#include <string>
#include <vector>

namespace podium {

// The app's button: tints its graphics per pointer state, scales a target, plays one-shot sounds,
// raises its events and publishes every press under `buttonId` through UiButtons. Its object also
// carries a CanvasGroup, whose pointer blocking is the button's interactable state. Main thread only.
class UiButton
    : public engine::Cloneable<UiButton>
    , public engine::PointerEnterHandler
    , public engine::PointerExitHandler
    , public engine::PointerDownHandler
    , public engine::PointerUpHandler
    , public engine::PointerClickHandler {
public:
    // One tinted graphic; a non-empty id overrides the colour beside it while a palette is set.
    struct GraphicColors {
        engine::Ref<engine::Graphic> graphic;
        engine::Color normalColor { engine::Color::White() };
        std::string normalId;
        engine::Color hoverColor { engine::Color::White() };
        std::string hoverId;
        engine::Color downColor { engine::Color::White() };
        std::string downId;
        engine::TweenHandle tweener;
    };

    // --- Scene fields.
    std::string buttonId;
    std::string buttonValue;
    bool setIndexAsUserValue { false };
    bool setInstanceIdAsUserValue { false };
    bool _interactable { true };
    float disabledAlpha { 0.5f };
    GlobalColorDataPtr globalColorData;
    std::vector<GraphicColors> colors;
    engine::Ref<engine::Transform> transScale;
    float scaleHover { 1.0f };
    float scaleDown { 1.0f };
    float transitionDuration { 0.1f };
    UiSoundClipPtr soundHover;
    UiSoundClipPtr soundDown;
    UiSoundClipPtr soundClick;
    float soundHoverVolume { 1.0f };
    float soundDownVolume { 1.0f };
    float soundClickVolume { 1.0f };
    engine::Event<> onClick;
    engine::Event<> onDown;
    engine::Event<> onUp;
    engine::Event<> onPointerEnter;
    engine::Event<> onPointerExit;

    // Set from code (a keypad key); multicast, called with the user value after onClick.
    engine::Event<const UserValue&> onClickVal;

    bool interactable() const { return _interactable; }
    void setInteractable(bool interactable);
    // A click from code: onClick, onClickVal, then the registry; no sound, colour or scale change.
    void Click();
    // Taken from the scene fields when the button is created; code that builds rows (a keypad digit, a
    // list position) sets it afterwards, and later events carry the new value.
    const UserValue& userValue() const { return _userValue; }
    void setUserValue(UserValue value) { _userValue = std::move(value); }

    void OnPointerEnter(engine::PointerData& pointer) override;
    void OnPointerExit(engine::PointerData& pointer) override;
    void OnPointerDown(engine::PointerData& pointer) override;
    void OnPointerUp(engine::PointerData& pointer) override;
    void OnPointerClick(engine::PointerData& pointer) override;

    void RemapRefs(engine::RefRemap& remap) override;

protected:
    void OnCreate() override;
    void OnActivate() override { Reset(); }
    void OnDestroy() override;

private:
    enum class State { Normal, Hover, Down };
    void Reset();
    engine::Color ColorOf(const GraphicColors& entry, State state) const;
    void AnimateColors(State state);
    void AnimateScale(float scale);
    void PlaySound(const UiSoundClipPtr& clip, float volume) const;

    UserValue _userValue;
    engine::Ref<engine::CanvasGroup> _canvasGroup;
    bool _isPointerEnter { false };
    engine::Ref<engine::Transform> _transListener;
    engine::TweenHandle _tweenerScale;
};

} // namespace podium
