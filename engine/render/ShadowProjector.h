#pragma once

#include "engine/core/Component.h"

#include <memory>

namespace engine {

class Material;

// A blob-shadow projector's settings. Kept as data only: nothing draws it. `enabled` is its switch.
class ShadowProjector : public Cloneable<ShadowProjector> {
public:
    bool orthographic() const { return _orthographic; }
    void setOrthographic(bool orthographic) { _orthographic = orthographic; }
    // Half the height of the projected area when orthographic.
    float size() const { return _size; }
    void setSize(float size) { _size = size; }
    float fovY() const { return _fovY; }
    void setFovY(float degrees) { _fovY = degrees; }
    float near() const { return _near; }
    void setNear(float distance) { _near = distance; }
    float far() const { return _far; }
    void setFar(float distance) { _far = distance; }
    const std::shared_ptr<Material>& material() const { return _material; }
    void setMaterial(std::shared_ptr<Material> material) { _material = std::move(material); }

private:
    bool _orthographic { true };
    float _size { 1.0f };
    float _fovY { 30.0f };
    float _near { 0.1f };
    float _far { 100.0f };
    std::shared_ptr<Material> _material;
};

} // namespace engine
