#pragma once

#include "engine/core/Fwd.h"
#include "engine/core/Ref.h"
#include "engine/math/Bounds.h"
#include "engine/math/Vector.h"

namespace podium {

// A pair of axis-aligned boxes over one transform: the bounds in world space and the same bounds in
// that transform's own space, grown together. A value; main thread only (it reads the transform).
class BoundsPro {
public:
    BoundsPro() = default;
    BoundsPro(engine::Ref<engine::Transform> transform, const engine::Bounds& worldBounds, engine::Vec3 localSize);
    BoundsPro(engine::Ref<engine::Transform> transform, engine::Vec3 worldCenter, engine::Vec3 worldSize,
        engine::Vec3 localSize);

    const engine::Ref<engine::Transform>& Transform() const { return transform; }
    const engine::Bounds& Local() const { return local; }
    const engine::Bounds& World() const { return world; }

    // A box of localSize centred on the world box's centre mapped into the transform's space; all zero
    // without a transform.
    engine::Bounds WorldToLocal(const engine::Bounds& worldBounds, engine::Vec3 localSize) const;
    void Encapsulate(const engine::Bounds& worldBounds, engine::Vec3 localSize);
    // Throws std::invalid_argument for bounds over another transform.
    void Encapsulate(const BoundsPro& bounds);

    engine::Ref<engine::Transform> transform;
    engine::Bounds local;
    engine::Bounds world;
};

} // namespace podium
