/*
 * Shows or hides a pin's label by casting a ray from the main camera at the pin's collider on each
 * late update. The label starts hidden, so it first appears once a late update finds the point in
 * view.
 */
#include "playback/ModelPin.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Ray.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Text.h"
#include "playback/CameraDistanceScaler.h"
#include "playback/MainCamera.h"

namespace podium {

void ModelPin::OnCreate()
{
    if (auto* scaler = GetComponent<CameraDistanceScaler>())
        scaler->Scale();
    if (auto* tip = goTipUi.get())
        tip->setActive(false);
}

void ModelPin::Init(const std::string& name)
{
    if (name.empty())
        return;
    if (auto* text = inputName.get())
        text->setText(name);
}

void ModelPin::OnLateUpdate()
{
    const engine::Transform* camera = MainCamera::Transform();
    engine::Collider* point = colliderPoint.get();
    engine::SceneObject* tip = goTipUi.get();
    if (!camera || !point || !tip)
        return;
    engine::Vec3 direction = point->transform().position() - camera->position();
    // A camera sitting on the point gives no usable direction; the zero vector avoids dividing by
    // a near-zero length.
    direction = direction.length() <= 0.00001f ? engine::Vec3 {} : engine::Normalized(direction);
    engine::RayHit hit;
    const bool own = engine::Physics::RayCast(engine::Ray(camera->position(), direction), engine::Physics::Infinity, hit)
        && hit.collider.get() == point;
    // Switches the label only when the answer changes, not on every frame.
    if (tip->activeSelf() != own)
        tip->setActive(own);
}

void ModelPin::RemapRefs(engine::RefRemap& remap)
{
    remap(colliderPoint);
    remap(goTipUi);
    remap(transUi);
    remap(lookAtCamera);
    remap(inputName);
}

} // namespace podium
