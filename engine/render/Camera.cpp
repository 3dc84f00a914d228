/*
 * Turns a camera's pose, field of view and aspect into rays, projected points and matrices, and
 * lists the cameras to draw. The rays and point conversions rest on one slope, tan(fovY / 2),
 * widened by aspect() for x. The screen variants only rescale by the pixel size and defer to the
 * viewport ones. Nothing is cached, so a moved object or a resized target shows in the next call.
 */
#include "engine/render/Camera.h"

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/math/MathUtil.h"
#include "engine/render/Render.h"
#include "engine/render/RenderTexture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr float DegreesToRadians = std::numbers::pi_v<float> / 180.0f;

float HalfHeightAtUnitDistance(float fovYDegrees)
{
    return std::tan(fovYDegrees * 0.5f * DegreesToRadians);
}

} // namespace

float Camera::fovX() const
{
    // The aspect scales the slope and not the angle: 60° at 16:9 gives 2·atan(0.577 · 1.778),
    // about 91.5°, not 106.7°.
    return 2.0f * std::atan(HalfHeightAtUnitDistance(_fovY) * aspect()) / DegreesToRadians;
}

float Camera::aspect() const
{
    if (_aspect)
        return *_aspect;
    const int32_t height = pixelHeight();
    // A zero height, with no aspect set, gives 1 instead of a division by zero.
    return height > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(height) : 1.0f;
}

int32_t Camera::pixelWidth() const
{
    return _target ? _target->width() : Render::windowWidth();
}

int32_t Camera::pixelHeight() const
{
    return _target ? _target->height() : Render::windowHeight();
}

Ray Camera::ViewportRay(Vec2 viewportPoint) const
{
    const float t = HalfHeightAtUnitDistance(_fovY);
    const Vec3 local { (2.0f * viewportPoint.x - 1.0f) * aspect() * t, (2.0f * viewportPoint.y - 1.0f) * t,
        1.0f };
    return Ray(transform().position(), transform().rotation() * Normalized(local));
}

Ray Camera::ScreenRay(Vec2 screenPoint) const
{
    // At least one pixel each way, so an empty target or window still gives finite coordinates.
    const float width = static_cast<float>(std::max(pixelWidth(), 1));
    const float height = static_cast<float>(std::max(pixelHeight(), 1));
    return ViewportRay({ screenPoint.x / width, screenPoint.y / height });
}

Vec3 Camera::WorldToViewport(Vec3 worldPoint) const
{
    const Vec3 local = Inverse(transform().rotation()) * (worldPoint - transform().position());
    const float t = HalfHeightAtUnitDistance(_fovY);
    // A point in the camera's own plane has no projection; keep it finite at the centre.
    if (std::fabs(local.z) < NearZeroLength)
        return { 0.5f, 0.5f, local.z };
    // Behind the camera local.z is negative, which mirrors x and y through the centre, so callers
    // must check the returned z before using them.
    const float x = local.x / (local.z * t * aspect());
    const float y = local.y / (local.z * t);
    return { (x + 1.0f) * 0.5f, (y + 1.0f) * 0.5f, local.z };
}

Vec3 Camera::WorldToScreen(Vec3 worldPoint) const
{
    const Vec3 viewport = WorldToViewport(worldPoint);
    return { viewport.x * static_cast<float>(pixelWidth()), viewport.y * static_cast<float>(pixelHeight()),
        viewport.z };
}

Vec3 Camera::ViewportToWorld(Vec3 viewportPoint) const
{
    const float t = HalfHeightAtUnitDistance(_fovY);
    const float depth = viewportPoint.z;
    // Left unnormalised so that depth is measured along the forward axis, as WorldToViewport
    // returns it; a depth of 0 gives the camera's position for every x and y.
    const Vec3 local { (2.0f * viewportPoint.x - 1.0f) * aspect() * t * depth,
        (2.0f * viewportPoint.y - 1.0f) * t * depth, depth };
    return transform().position() + transform().rotation() * local;
}

Mat4 Camera::worldToCamera() const
{
    return Mat4::FromTrs(transform().position(), transform().rotation(), Vec3::One()).Inverse();
}

Mat4 Camera::projection() const
{
    return Mat4::Perspective(_fovY, aspect(), _near, _far);
}

std::vector<Camera*> Camera::AllByOrder()
{
    std::vector<Camera*> cameras = FindAll<Camera>(Inactive::Skip);
    std::erase_if(cameras, [](const Camera* camera) { return !camera->IsActiveAndEnabled(); });
    // The id breaks ties, so cameras of equal order keep the same sequence whatever order FindAll
    // returns them in.
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) {
        if (a->order() != b->order())
            return a->order() < b->order();
        return a->instanceId() < b->instanceId();
    });
    return cameras;
}

} // namespace engine
