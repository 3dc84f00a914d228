#pragma once

#include "engine/backend/gl/GlFunctions.h"
#include "engine/backend/gl/GlProgram.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace engine {
class Mesh;
class SkinnedRenderer;
} // namespace engine

namespace engine::gl {

// Vertex and index buffers per mesh, rebuilt when the mesh's revision moves and dropped once the mesh is
// gone. Skinned meshes are posed on the CPU into a buffer of their renderer's own each frame. Main
// thread, with the context current.
class GlMeshes {
public:
    explicit GlMeshes(const GlFunctions& gl);
    ~GlMeshes();
    GlMeshes(const GlMeshes&) = delete;
    GlMeshes& operator=(const GlMeshes&) = delete;

    // Binds the mesh's vertex array; false when it has nothing to draw.
    bool Bind(const std::shared_ptr<Mesh>& mesh);
    // Binds a vertex array holding the renderer's mesh posed by its bones, in world space.
    bool BindSkinned(const SkinnedRenderer& renderer);
    // Draws one submesh of the bound mesh.
    void DrawSubMesh(const std::shared_ptr<Mesh>& mesh, int32_t subMesh);

    // Frees the buffers of meshes and renderers that are gone; once per frame.
    void Prune();

private:
    struct Buffers {
        std::weak_ptr<Mesh> mesh;
        uint64_t revision { 0 };
        GLuint vertexArray { 0 };
        GLuint vertices { 0 };
        std::vector<GLuint> indexBuffers;
        std::vector<GLsizei> indexCounts;
    };
    struct SkinBuffers {
        std::weak_ptr<const void> owner;
        GLuint vertexArray { 0 };
        GLuint vertices { 0 };
        const Mesh* mesh { nullptr };
    };

    Buffers* Prepare(const std::shared_ptr<Mesh>& mesh);
    void Free(Buffers& buffers);
    static std::vector<Vertex> Vertices(const Mesh& mesh);

    const GlFunctions& _gl;
    std::map<const Mesh*, Buffers> _meshes;
    std::map<const SkinnedRenderer*, SkinBuffers> _skins;
    const Mesh* _bound { nullptr };
    bool _boundSkin { false };
};

} // namespace engine::gl
