/*
 * Each update builds a direction between the object and the camera, turns the object along it and,
 * if asked, straightens it afterwards. Without any camera the rotation stays as it is.
 */
#include "playback/LookAtCamera.h"

#include "engine/core/Transform.h"
#include "engine/math/Quat.h"
#include "playback/MainCamera.h"

namespace podium {

void LookAtCamera::OnUpdate()
{
    const engine::Transform* camera = transCamera.get();
    if (!camera)
        camera = MainCamera::Transform();
    if (!camera)
        return;
    engine::Transform& own = transform();
    engine::Vec3 direction
        = inverse ? own.position() - camera->position() : camera->position() - own.position();
    // Removing the part along the object's own up axis leaves a turn about that axis alone,
    // without tilt.
    if (yOnly) {
        const engine::Vec3 up = own.up();
        direction -= up * engine::Dot(direction, up);
        own.setRotation(engine::Quat::LookAt(direction, up));
    } else {
        own.setRotation(engine::Quat::LookAt(direction, engine::Vec3::Up()));
    }
    if (alwaysUp) {
        engine::Vec3 forward = own.forward();
        own.setUp(engine::Vec3::Up());
        forward.y = 0.0f;
        own.setForward(forward);
    }
}

} // namespace podium
