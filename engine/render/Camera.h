#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Mat4.h"
#include "engine/math/Ray.h"
#include "engine/math/Vector.h"
#include "engine/render/Layers.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace engine {

class RenderTexture;

enum class CameraClear : int32_t {
    Color,
    Depth,
    None,
};

// A perspective view from its object's position and rotation (scale is ignored), looking along +Z with Y
// up. It draws the renderers whose layer is in layerMask into its target, or into the window when it has
// none; cameras draw by ascending order. Viewport coordinates run 0..1 from the bottom-left, screen
// coordinates are pixels of the target (or the window) from the bottom-left. A data component: `enabled`
// is its switch. Main thread only.
class Camera : public Cloneable<Camera> {
public:
    // Vertical field of view in degrees.
    float fovY() const { return _fovY; }
    void setFovY(float degrees) { _fovY = degrees; }
    // 2·atan(tan(fovY / 2)·aspect), in degrees.
    float fovX() const;
    // The set aspect, else the target's (or the window's) width / height.
    float aspect() const;
    void setAspect(float aspect) { _aspect = aspect; }
    void ResetAspect() { _aspect.reset(); }
    float near() const { return _near; }
    void setNear(float distance) { _near = distance; }
    float far() const { return _far; }
    void setFar(float distance) { _far = distance; }
    int32_t order() const { return _order; }
    void setOrder(int32_t order) { _order = order; }
    CameraClear clear() const { return _clear; }
    void setClear(CameraClear clear) { _clear = clear; }
    const Color& backgroundColor() const { return _backgroundColor; }
    void setBackgroundColor(const Color& color) { _backgroundColor = color; }
    uint32_t layerMask() const { return _layerMask; }
    void setLayerMask(uint32_t mask) { _layerMask = mask; }
    const std::shared_ptr<RenderTexture>& target() const { return _target; }
    void setTarget(std::shared_ptr<RenderTexture> target) { _target = std::move(target); }

    // The target's size, or the window's.
    int32_t pixelWidth() const;
    int32_t pixelHeight() const;

    // From the camera's position through the viewport point.
    Ray ViewportRay(Vec2 viewportPoint) const;
    Ray ScreenRay(Vec2 screenPoint) const;
    // x, y in viewport units (screen pixels); z the distance in front of the camera along its forward
    // axis (negative behind it).
    Vec3 WorldToViewport(Vec3 worldPoint) const;
    Vec3 WorldToScreen(Vec3 worldPoint) const;
    Vec3 ViewportToWorld(Vec3 viewportPoint) const;

    // World to the camera's view space (+Z forward) and the projection to clip space.
    Mat4 worldToCamera() const;
    Mat4 projection() const;

    // Enabled cameras on active objects, by order (then creation).
    static std::vector<Camera*> AllByOrder();

private:
    float _fovY { 60.0f };
    std::optional<float> _aspect;
    float _near { 0.3f };
    float _far { 1000.0f };
    int32_t _order { 0 };
    CameraClear _clear { CameraClear::Color };
    Color _backgroundColor { 0.19f, 0.3f, 0.47f, 1.0f };
    uint32_t _layerMask { AllLayers };
    std::shared_ptr<RenderTexture> _target;
};

} // namespace engine
