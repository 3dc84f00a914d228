/*
 * Resizes the object on each update from its distance to the camera found at the start.
 */
#include "playback/CameraDistanceScaler.h"

#include "engine/core/Transform.h"
#include "engine/math/MathUtil.h"
#include "playback/MainCamera.h"

#include <algorithm>
#include <cmath>

namespace podium {

void CameraDistanceScaler::OnStart()
{
    // A camera set in the scene wins over the main one.
    if (transCamera)
        return;
    if (engine::Transform* camera = MainCamera::Transform())
        transCamera = engine::Ref<engine::Transform>(*camera);
}

void CameraDistanceScaler::Scale()
{
    const engine::Transform* camera = transCamera.get();
    if (!camera)
        return;
    distance = engine::Distance(transform().position(), camera->position());
    // With the default fields a distance of 4 gives 2, 400 gives 20 cut to 10, and 0 gives 0.1.
    // std::clamp requires scaleMin not to exceed scaleMax.
    const float scale = std::clamp(std::sqrt(distance) * scaleFactor, scaleMin, scaleMax);
    transform().setLocalScale({ scale, scale, scale });
}

} // namespace podium
