#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace podium {

// One multiplier of every panel duration and delay in the scene (one per scene). Panels find it
// when they are created and read it whenever a transition starts.
class UiAnimationsFactor : public engine::Cloneable<UiAnimationsFactor> {
public:
    // Scene field: the multiplier, 0.1 to 10.
    float factor { 1.0f };

    // The factor of the component the handle names while it lives, else 1.
    static float Of(const engine::Ref<UiAnimationsFactor>& component)
    {
        const UiAnimationsFactor* found = component.get();
        return found ? found->factor : 1.0f;
    }
    // The first one in the scene, or an empty handle.
    static engine::Ref<UiAnimationsFactor> Find();
};

} // namespace podium
