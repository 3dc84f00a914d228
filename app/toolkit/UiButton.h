#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Fwd.h"
#include "engine/ui/PointerEvents.h"
#include "toolkit/UiSelectable.h"
#include "toolkit/UiSound.h"
#include "toolkit/UserValue.h"

#include <string>

namespace podium {

// One tinted graphic of a UiButton; a non-empty id overrides the colour beside it while a palette is set.
struct UiButtonColors {
    engine::Ref<engine::Graphic> graphic;
    engine::Color normalColor { engine::Color::White() };
    std::string normalId;
    engine::Color hoverColor { engine::Color::White() };
    std::string hoverId;
    engine::Color downColor { engine::Color::White() };
    std::string downId;
    engine::TweenHandle tweener;
};

// The app's button: tints its graphics per pointer state, scales a target, plays one-shot sounds,
// raises its events and publishes every press under `buttonId` through UiButtons. Its object also
// carries a CanvasGroup, whose pointer blocking is the button's interactable state. Main thread only.
class UiButton
    : public engine::Cloneable<UiButton, UiSelectable<UiButtonColors>>
    , public engine::PointerDownHandler
    , public engine::PointerUpHandler
    , public engine::PointerClickHandler {
public:
    using GraphicColors = UiButtonColors;

    // --- Scene fields (the shared ones in UiSelectable).
    std::string buttonId;
    std::string buttonValue;
    bool setInstanceIdAsUserValue { false };
    UiSoundClipPtr soundClick;
    float soundClickVolume { 1.0f };
    engine::Event<> onClick;
    engine::Event<> onDown;
    engine::Event<> onUp;
    engine::Event<> onPointerEnter;
    engine::Event<> onPointerExit;

    // Set from code (a keypad key); multicast, called with the user value after onClick.
    engine::Event<const UserValue&> onClickVal;

    // A click from code: onClick, onClickVal, then the registry; no sound, colour or scale change.
    void Click();

    void OnPointerEnter(engine::PointerData& pointer) override;
    void OnPointerExit(engine::PointerData& pointer) override;
    void OnPointerDown(engine::PointerData& pointer) override;
    void OnPointerUp(engine::PointerData& pointer) override;
    void OnPointerClick(engine::PointerData& pointer) override;

protected:
    void OnCreate() override;
    void OnActivate() override { Reset(); }
    engine::Color PointerColor(const GraphicColors& entry, Pointer pointer) const override;

private:
    void Reset();
};

} // namespace podium
