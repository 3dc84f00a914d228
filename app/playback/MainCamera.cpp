/*
 * Finds the main camera once and hands out cached references to its transform and its camera
 * component. Both getters search again through Find while their own reference is empty, so a
 * MainCamera without a camera component still yields its transform.
 */
#include "playback/MainCamera.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace podium {

// A forward of (0, 0.6, 0.8) loses its height, becoming (0, 0, 0.8), and is then normalised to (0,
// 0, 1). The length check keeps a near-vertical direction from being divided by almost nothing.
engine::Vec3 FlatForward(const engine::Transform& transform)
{
    engine::Vec3 forward = transform.forward();
    forward -= engine::Vec3::Up() * engine::Dot(forward, engine::Vec3::Up());
    if (forward.length() <= 0.00001f)
        return {};
    return engine::Normalized(forward);
}

void MainCamera::Find()
{
    if (_transform && _camera)
        return;
    MainCamera* found = engine::FindFirst<MainCamera>(engine::Inactive::Skip);
    if (!found) {
        _transform = {};
        _camera = {};
        return;
    }
    _transform = engine::Ref<engine::Transform>(found->transform());
    engine::Camera* camera = found->GetComponent<engine::Camera>();
    _camera = camera ? engine::Ref<engine::Camera>(*camera) : engine::Ref<engine::Camera> {};
}

engine::Transform* MainCamera::Transform()
{
    if (!_transform)
        Find();
    return _transform.get();
}

engine::Camera* MainCamera::Camera()
{
    if (!_camera)
        Find();
    return _camera.get();
}

engine::Vec3 MainCamera::flatForward()
{
    const engine::Transform* camera = Transform();
    return camera ? FlatForward(*camera) : engine::Vec3 {};
}

// The cache is static, so any MainCamera going inactive empties it, whichever one it was filled
// from.
void MainCamera::OnDeactivate()
{
    ResetForTesting();
}

void MainCamera::ResetForTesting()
{
    _transform = {};
    _camera = {};
}

} // namespace podium
