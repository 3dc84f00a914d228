/*
 * Works out look-at angles on every update, puts the starting angle back on each frozen axis and
 * writes the result in world or local space, at once or eased. OnStart has to run first, since it
 * records the angles that frozen axes return to.
 */
#include "playback/ConstrainedLookAt.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Quat.h"
#include "playback/MainCamera.h"

namespace podium {

void ConstrainedLookAt::OnStart()
{
    // Read in the space that OnUpdate writes in, so a frozen axis gets back an angle of the same
    // kind.
    initialRotation
        = coordinateSpace == CoordinateSpace::Self ? transform().localEuler() : transform().euler();
}

void ConstrainedLookAt::OnUpdate()
{
    if (targetMainCamera) {
        engine::Transform* camera = MainCamera::Transform();
        // Looked up again each frame, so a change of main camera is followed; without one the
        // target is emptied and the object keeps its rotation.
        target = camera ? engine::Ref<engine::Transform>(*camera) : engine::Ref<engine::Transform> {};
    }
    const engine::Transform* aim = target.get();
    if (!aim)
        return;
    engine::Transform& own = transform();
    engine::Vec3 direction = aim->position() - own.position();
    if (!useForward)
        direction = -direction;
    engine::Vec3 angles = engine::Quat::LookAt(direction).ToEuler();
    if (freezeX)
        angles.x = initialRotation.x;
    if (freezeY)
        angles.y = initialRotation.y;
    if (freezeZ)
        angles.z = initialRotation.z;

    const bool self = coordinateSpace == CoordinateSpace::Self;
    if (useSmoothing) {
        const engine::Quat current = self ? own.localRotation() : own.rotation();
        // The step is a share of the remaining turn: speed 5 at a frame of 0.02 s covers 0.1 of
        // it, so the motion slows as it nears the target.
        const engine::Quat next
            = engine::Slerp(current, engine::Quat::FromEuler(angles), smoothSpeed * engine::Time::gameDelta());
        if (self)
            own.setLocalRotation(next);
        else
            own.setRotation(next);
        return;
    }
    if (self)
        own.setLocalEuler(angles);
    else
        own.setEuler(angles);
}

} // namespace podium
