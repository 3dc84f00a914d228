#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace podium {

// Turns its object to face a camera (the main camera unless set) every frame, like a billboard: about
// its own up axis only with `yOnly`, with its back to the camera with `inverse` (so its front shows),
// and kept upright with `alwaysUp`. Main thread only.
class LookAtCamera : public engine::Cloneable<LookAtCamera> {
public:
    // --- Scene fields.
    engine::Ref<engine::Transform> transCamera;
    bool yOnly { true };
    bool inverse { true };
    bool alwaysUp { false };

protected:
    void OnUpdate() override;
};

} // namespace podium
