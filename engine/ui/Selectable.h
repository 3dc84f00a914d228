#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/ui/PointerEvents.h"

#include <cstdint>
#include <optional>

namespace engine {

class Graphic;

// Whether a setter raises the widget's changed event.
enum class Notify : int32_t {
    No,
    Yes,
};

struct ColorTint {
    Color normal { 1.0f, 1.0f, 1.0f, 1.0f };
    Color highlighted { 0.96f, 0.96f, 0.96f, 1.0f };
    Color pressed { 0.78f, 0.78f, 0.78f, 1.0f };
    Color disabled { 0.78f, 0.78f, 0.78f, 0.5f };
};

// The shared part of widgets: `interactable` (off also under a group whose interactable is off) and
// an optional colour tint of a target graphic following hover and press.
class Selectable
    : public Component
    , public PointerEnterHandler
    , public PointerExitHandler
    , public PointerDownHandler
    , public PointerUpHandler {
public:
    bool interactable() const { return _interactable; }
    void setInteractable(bool interactable);
    // Interactable and not under a group that turns interaction off.
    bool IsInteractable() const;

    Graphic* targetGraphic() const { return _targetGraphic.get(); }
    void setTargetGraphic(Graphic* graphic);
    const std::optional<ColorTint>& tint() const { return _tint; }
    void setTint(std::optional<ColorTint> tint);

    bool isHovered() const { return _hovered; }
    bool isPressed() const { return _pressed; }

    void OnPointerEnter(PointerData& pointer) override;
    void OnPointerExit(PointerData& pointer) override;
    void OnPointerDown(PointerData& pointer) override;
    void OnPointerUp(PointerData& pointer) override;

    void RemapRefs(RefRemap& remap) override;

protected:
    void OnActivate() override { ApplyTint(); }
    void OnDeactivate() override;
    void ApplyTint();

private:
    bool _interactable { true };
    Ref<Graphic> _targetGraphic;
    std::optional<ColorTint> _tint;
    bool _hovered { false };
    bool _pressed { false };
};

} // namespace engine
