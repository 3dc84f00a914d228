#pragma once

#include "engine/core/Component.h"
#include "engine/math/Bounds.h"
#include "engine/render/MeshMaterials.h"

namespace engine {

// Draws a mesh with one material per submesh (the last material serves the submeshes beyond the list)
// through its object's transform. A data component: `enabled` is its switch.
class MeshRenderer
    : public Cloneable<MeshRenderer>
    , public MeshMaterials {
public:
    // The mesh's bounds carried through localToWorld (a point at the object's position without a mesh).
    Bounds bounds() const;
};

} // namespace engine
