#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/Fwd.h"
#include "toolkit/UiLayoutBase.h"

#include <cstdint>

namespace podium {

// Draws its element (the Canvas on its object) only in one orientation; a square screen counts as
// landscape.
class UiOrientationEnabler : public engine::Cloneable<UiOrientationEnabler, UiLayoutBase> {
public:
    enum class Orientation : int32_t {
        Portrait = 0,
        Landscape = 1,
    };

    // --- Scene field.
    Orientation enableIf { Orientation::Portrait };

    void UpdateLayout() override;

private:
    engine::Ref<engine::Canvas> _canvas;
};

} // namespace podium
