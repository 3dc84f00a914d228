#pragma once

#include "engine/core/Component.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Ref.h"
#include "engine/math/Quat.h"
#include "engine/math/Vector.h"

#include <vector>

namespace engine {

class Camera;

// Marks the AR camera: planes are found below it and AR ray casts start from it.
class ArCamera : public Cloneable<ArCamera> {
public:
    // The first active and enabled one, or null; its object should also carry a Camera.
    static ArCamera* Current();
    Camera* camera() const;
};

// The visualiser of a detected plane (data only); `enabled` shows it.
class PlaneVisual : public Cloneable<PlaneVisual> { };

// One detected plane. Its pose is its object's transform: up is the plane's normal; the boundary is
// a polygon in the plane's local x, z.
class ArPlane : public Cloneable<ArPlane> {
public:
    const std::vector<Vec2>& boundary() const { return _boundary; }
    void setBoundary(std::vector<Vec2> boundary) { _boundary = std::move(boundary); }
    Vec3 center() const;
    Vec3 normal() const;
    // Whether a point of the plane's local x, z lies within the boundary.
    bool Contains(Vec2 localPoint) const;

private:
    std::vector<Vec2> _boundary;
};

// Plane detection: `enabled` switches it. The stand-in "detects" one horizontal 2 m × 2 m plane 1.4 m
// below the AR camera once the session tracks with detection on; planes go when tracking ends. Planes
// are children of this object. Main thread only.
class ArPlanes : public Cloneable<ArPlanes> {
public:
    static constexpr float PlaneSize = 2.0f;
    static constexpr float FloorDrop = 1.4f;

    std::vector<Ref<ArPlane>> planes() const;

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Step();
    void AddFloorPlane();

    std::vector<Ref<ArPlane>> _planes;
    HookId _hook { 0 };
};

} // namespace engine
