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
#include "toolkit/UiSelectable.h"
#include "toolkit/UiSound.h"

#include <string>
#include <vector>

namespace podium {

// One tinted graphic of a UiToggle, with colours for off and on; a non-empty id overrides the colour
// beside it while a palette is set.
struct UiToggleColors {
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

// The app's on/off control, built like UiButton: colours per state and pointer, a scale target,
// one-shot sounds, linked objects that follow the state, and its changes published under `toggleId`
// through UiToggles. A group makes its members exclusive. Main thread only.
class UiToggle
    : public engine::Cloneable<UiToggle, UiSelectable<UiToggleColors>>
    , public engine::PointerDownHandler
    , public engine::PointerClickHandler {
public:
    using GraphicColors = UiToggleColors;

    // --- Scene fields (the shared ones in UiSelectable).
    std::string toggleId;
    std::string toggleValue;
    bool _isOn { false };
    engine::Ref<UiToggleGroup> toggleGroup;
    bool getGroupInParent { false };
    UiSoundClipPtr soundOn;
    UiSoundClipPtr soundOff;
    float soundOnVolume { 1.0f };
    float soundOffVolume { 1.0f };
    engine::Event<bool> onToggle;
    engine::Event<> onToggleOn;
    engine::Event<> onToggleOff;
    std::vector<engine::Ref<engine::SceneObject>> objectsActiveToggledOn;
    std::vector<engine::Ref<engine::SceneObject>> objectsActiveToggledOff;

    bool isOn() const { return _isOn; }
    // From code: with notify, the registry hears it before the scene events; no sound.
    void Set(bool on, bool notify);
    void SetOn(bool notify) { Set(true, notify); }
    void SetOff(bool notify) { Set(false, notify); }

    void OnPointerDown(engine::PointerData& pointer) override;
    void OnPointerClick(engine::PointerData& pointer) override;

    void RemapRefs(engine::RefRemap& remap) override;

protected:
    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;
    engine::Color PointerColor(const GraphicColors& entry, Pointer pointer) const override
    {
        return ColorOf(entry, _isOn, pointer);
    }

private:
    // Colours snap to the state, the scale target to 1; running colour tweens are left running.
    void Reset();
    void ApplyLinkedObjects();
    engine::Color ColorOf(const GraphicColors& entry, bool on, Pointer pointer) const;
};

} // namespace podium
