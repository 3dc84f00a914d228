#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector.h"

#include <cstdint>

namespace podium {

// Turns its object towards a target every frame, with chosen Euler axes frozen at the angles it started
// with, optionally smoothed. Main thread only.
class ConstrainedLookAt : public engine::Cloneable<ConstrainedLookAt> {
public:
    enum class CoordinateSpace : int32_t {
        World = 0,
        Self = 1,
    };

    // --- Scene fields.
    engine::Ref<engine::Transform> target;
    bool targetMainCamera { false };
    bool freezeX { false };
    bool freezeY { false };
    bool freezeZ { false };
    CoordinateSpace coordinateSpace { CoordinateSpace::World };
    // Points the object's forward at the target; off, its back.
    bool useForward { true };
    bool useSmoothing { false };
    float smoothSpeed { 5.0f };
    engine::Vec3 initialRotation;

protected:
    void OnStart() override;
    void OnUpdate() override;
};

} // namespace podium
