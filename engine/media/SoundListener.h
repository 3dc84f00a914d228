#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace engine {

// Where the listener stands: its object's position. Sound is not positioned, so this only marks the
// ear (one per scene, on the main camera).
class SoundListener : public Cloneable<SoundListener> {
public:
    Vec3 position() const;
};

} // namespace engine
