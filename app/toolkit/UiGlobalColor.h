#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/ui/Fwd.h"
#include "engine/ui/PointerEvents.h"
#include "toolkit/GlobalColorData.h"

#include <string>

namespace podium {

// Gives the graphic on its object its palette colour when it starts and, optionally, palette colours
// for hover and press. Colours are resolved once, at start.
class UiGlobalColor
    : public engine::Cloneable<UiGlobalColor>
    , public engine::PointerEnterHandler
    , public engine::PointerExitHandler
    , public engine::PointerDownHandler
    , public engine::PointerUpHandler {
public:
    // --- Scene fields.
    GlobalColorDataPtr data;
    std::string id;
    bool onHover { false };
    std::string idHover;
    bool onDown { false };
    std::string idDown;
    float transitionDuration { 0.1f };
    // An opacity that replaces the palette colour's own; 0 keeps the palette's.
    float cusomAlpha { 0.0f };
    float cusomAlphaHover { 0.0f };
    float cusomAlphaDown { 0.0f };
    // The graphic to colour; unset, the one on the object.
    engine::Ref<engine::Graphic> _graphic;

    void OnPointerEnter(engine::PointerData& pointer) override;
    void OnPointerExit(engine::PointerData& pointer) override;
    void OnPointerDown(engine::PointerData& pointer) override;
    void OnPointerUp(engine::PointerData& pointer) override;

    void RemapRefs(engine::RefRemap& remap) override;

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    engine::Color Resolve(const std::string& colorId, float alpha) const;
    void TweenTo(const engine::Color& color);

    engine::Color _colorNormal;
    engine::Color _colorHover;
    engine::Color _colorDown;
    bool _hovered { false };
};

} // namespace podium
