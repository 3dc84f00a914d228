/*
 * Reads the position from the object's transform on every call, so nothing is cached here.
 */
#include "engine/media/SoundListener.h"

#include "engine/core/Transform.h"

namespace engine {

Vec3 SoundListener::position() const
{
    return transform().position();
}

} // namespace engine
