#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Fwd.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Fwd.h"
#include "engine/ui/PointerEvents.h"
#include "toolkit/Fwd.h"
#include "toolkit/GlobalColorData.h"
#include "toolkit/UiSound.h"
#include "toolkit/UserValue.h"

#include <string>
#include <vector>

namespace podium {

// The app's on/off control, built like UiButton: colours per state and pointer, a scale target,
// one-shot sounds, linked objects that follow the state, and its changes published under `toggleId`
// through UiToggles. A group makes its members exclusive. Main thread only.
class UiToggle
    : public engine::Cloneable<UiToggle>
    , public engine::PointerEnterHandler
    , public engine::PointerExitHandler
    , public engine::PointerDownHandler
    , public engine::PointerClickHandler {
public:
    struct GraphicColors {
        engine::Ref<engine::Graphic> graphic;
        engine::Color offColor { engine::Color::White() };
        std::string offId;
        engine::Color hoverOffColor { engine::Color::White() };
        std::string hoverOffId;
        engine::Color downOffColor { engine::Color::White() };
        std::string downOffId;
        engine::Color onColor { engine::Color::White() };
        std::string onId;
        engine::Color hoverOnColor { engine::Color::White() };
        std::string hoverOnId;
        engine::Color downOnColor { engine::Color::White() };
        std::string downOnId;
        engine::TweenHandle tweener;
    };

    // --- Scene fields.
    std::string toggleId;
    std::string toggleValue;
    bool setIndexAsUserValue { false };
    bool _interactable { true };
    float disabledAlpha { 0.5f };
    bool _isOn { false };
    engine::Ref<UiToggleGroup> toggleGroup;
    bool getGroupInParent { false };
    GlobalColorDataPtr globalColorData;
    std::vector<GraphicColors> colors;
    // Without it nothing scales.
    engine::Ref<engine::Transform> transScale;
    float scaleHover { 1.0f };
    float scaleDown { 1.0f };
    float transitionDuration { 0.1f };
    UiSoundClipPtr soundHover;
    UiSoundClipPtr soundDown;
    UiSoundClipPtr soundOn;
    UiSoundClipPtr soundOff;
    float soundHoverVolume { 1.0f };
    float soundDownVolume { 1.0f };
    float soundOnVolume { 1.0f };
    float soundOffVolume { 1.0f };
    engine::Event<bool> onToggle;
    engine::Event<> onToggleOn;
    engine::Event<> onToggleOff;
    std::vector<engine::Ref<engine::SceneObject>> objectsActiveToggledOn;
    std::vector<engine::Ref<engine::SceneObject>> objectsActiveToggledOff;

    bool isOn() const { return _isOn; }
    bool interactable() const { return _interactable; }
    void setInteractable(bool interactable);
    // From code: with notify, the registry hears it before the scene events; no sound.
    void Set(bool on, bool notify);
    void SetOn(bool notify) { Set(true, notify); }
    void SetOff(bool notify) { Set(false, notify); }
    // Taken from the scene fields when the toggle is created; code that builds rows sets it afterwards.
    const UserValue& userValue() const { return _userValue; }
    void setUserValue(UserValue value) { _userValue = std::move(value); }

    void OnPointerEnter(engine::PointerData& pointer) override;
    void OnPointerExit(engine::PointerData& pointer) override;
    void OnPointerDown(engine::PointerData& pointer) override;
    void OnPointerClick(engine::PointerData& pointer) override;

    void RemapRefs(engine::RefRemap& remap) override;

protected:
    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnDestroy() override;

private:
    enum class Pointer { Normal, Hover, Down };
    // Colours snap to the state, the scale target to 1; running colour tweens are left running.
    void Reset();
    void ApplyLinkedObjects();
    engine::Color ColorOf(const GraphicColors& entry, bool on, Pointer pointer) const;
    void AnimateColors(Pointer pointer);
    void AnimateScale(float scale);
    void PlaySound(const UiSoundClipPtr& clip, float volume) const;

    UserValue _userValue;
    engine::Ref<engine::CanvasGroup> _canvasGroup;
    bool _isPointerEnter { false };
    engine::Ref<engine::Transform> _transListener;
    engine::TweenHandle _tweenerScale;
};

} // namespace podium
