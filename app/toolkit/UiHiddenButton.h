#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/PointerEvents.h"

#include <cstdint>
#include <string>

namespace podium {

// An invisible area that clicks under its id after `pressAmount` quick presses, each within
// `tolerance` seconds of game time of the previous one. Presses past the count send nothing until a
// longer pause starts a new series.
class UiHiddenButton
    : public engine::Cloneable<UiHiddenButton>
    , public engine::PointerDownHandler {
public:
    // --- Scene fields.
    std::string buttonId;
    int32_t pressAmount { 5 };
    float tolerance { 0.3f };
    engine::Event<> onClick;

    void OnPointerDown(engine::PointerData& pointer) override;

private:
    int32_t _pressCount { 0 };
    float _lastTime { 0.0f };
};

} // namespace podium
