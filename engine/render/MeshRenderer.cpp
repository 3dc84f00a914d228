/*
 * Places the mesh's own bounds in the world; without a mesh only the transform's translation
 * remains.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"

namespace engine {

Bounds MeshRenderer::bounds() const
{
    const Mat4 toWorld = transform().localToWorld();
    if (!mesh())
        return { toWorld.translation(), {} };
    return mesh()->bounds().Transformed(toWorld);
}

} // namespace engine
