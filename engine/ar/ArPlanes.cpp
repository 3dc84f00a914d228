/*
 * Keeps at most one floor plane alive under the AR camera while the tracker reports Tracking. A
 * frame hook set up in OnCreate runs Step, which drops dead references, removes planes when
 * tracking ends, and otherwise asks AddFloorPlane for one if the list is empty. The plane's
 * boundary and its drawn mesh come from the same size, so hit tests agree with what is seen.
 */
#include "engine/ar/ArPlanes.h"

#include "engine/ar/ArTracker.h"
#include "engine/core/Objects.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// A square in the XZ plane facing +Y, side `size`, centred.
std::shared_ptr<Mesh> SquareMesh(float size)
{
    const float half = size * 0.5f;
    auto mesh = std::make_shared<Mesh>();
    mesh->setName("ArPlane");
    mesh->setPositions({ { -half, 0, -half }, { -half, 0, half }, { half, 0, half }, { half, 0, -half } });
    mesh->setNormals({ Vec3::Up(), Vec3::Up(), Vec3::Up(), Vec3::Up() });
    mesh->setUv0({ { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 0 } });
    // Clockwise seen from above: Cross(b - a, c - a) points up.
    mesh->setIndices({ 0, 1, 2, 0, 2, 3 });
    return mesh;
}

} // namespace

ArCamera* ArCamera::Current()
{
    return FindFirst<ArCamera>(Inactive::Skip);
}

Camera* ArCamera::camera() const
{
    return sceneObject().GetComponent<Camera>();
}

Vec3 ArPlane::center() const
{
    return transform().position();
}

Vec3 ArPlane::normal() const
{
    return transform().up();
}

// Counts the edges crossed by a ray towards +x. For a square from -1 to 1, the point (0, 0)
// crosses only the edge at x = 1 and is inside; x = 1 itself is outside, x = -1 inside. An empty
// boundary skips the loop and gives false.
bool ArPlane::Contains(Vec2 point) const
{
    // Even-odd rule: a point on the far edges counts as outside, as any polygon test must pick one.
    bool inside = false;
    const size_t count = _boundary.size();
    for (size_t index = 0, previous = count - 1; index < count; previous = index++) {
        const Vec2 a = _boundary[index];
        const Vec2 b = _boundary[previous];
        // Passes only when the ends lie on different sides of point.y, so b.y - a.y below is never
        // zero and horizontal edges are skipped.
        if ((a.y > point.y) != (b.y > point.y)) {
            const float crossX = (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x;
            if (point.x < crossX)
                inside = !inside;
        }
    }
    return inside;
}

// Planes destroyed elsewhere linger as dead references until the next Step, so they are filtered
// out here.
std::vector<Ref<ArPlane>> ArPlanes::planes() const
{
    std::vector<Ref<ArPlane>> live;
    for (const auto& plane : _planes) {
        if (plane)
            live.push_back(plane);
    }
    return live;
}

void ArPlanes::OnCreate()
{
    ArTracker::state(); // hooks the tracker into phase 0 first, so planes follow its state of the frame
    _hook = FrameLoop::AddPhaseHook(
        Phase::Begin,
        [self = Ref<ArPlanes>(*this)] {
            // The hook holds a Ref rather than a raw pointer, so a call after this component is
            // gone does nothing.
            if (auto* planes = self.get())
                planes->Step();
        },
        51);
}

void ArPlanes::OnDestroy()
{
    if (_hook)
        FrameLoop::RemovePhaseHook(_hook);
    _hook = 0;
}

void ArPlanes::Step()
{
    // Must come first: the loop below dereferences every entry, and a plane destroyed elsewhere
    // has to leave the list before a replacement can be added.
    std::erase_if(_planes, [](const Ref<ArPlane>& plane) { return !plane; });
    if (ArTracker::state() != ArState::Tracking) {
        for (auto& plane : _planes)
            Destroy(plane->sceneObject());
        _planes.clear();
        return;
    }
    // Disabling detection only stops new planes; an existing one stays until tracking ends.
    if (IsActiveAndEnabled() && _planes.empty())
        AddFloorPlane();
}

void ArPlanes::AddFloorPlane()
{
    ArCamera* arCamera = ArCamera::Current();
    // The list stays empty without a camera, so Step tries again next frame.
    if (!arCamera)
        return;
    SceneObject& object = Scene::Current().CreateObject("ArPlane", &transform());
    object.transform().setPosition(arCamera->transform().position() + Vec3::Down() * FloorDrop);
    // Keeps the plane horizontal however the camera or the parent is tilted.
    object.transform().setRotation(Quat::Identity());
    auto& plane = object.AddComponent<ArPlane>();
    const float half = PlaneSize * 0.5f;
    plane.setBoundary({ { -half, -half }, { -half, half }, { half, half }, { half, -half } });
    object.AddComponent<PlaneVisual>();
    auto& renderer = object.AddComponent<MeshRenderer>();
    renderer.setMesh(SquareMesh(PlaneSize));
    auto material = std::make_shared<Material>(Shader::UnlitTransparent);
    material->setColor({ 1.0f, 1.0f, 1.0f, 0.3f });
    renderer.setMaterial(std::move(material));
    _planes.emplace_back(plane);
}

} // namespace engine
