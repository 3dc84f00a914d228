#include "engine/backend/gl/GlMeshes.h"

#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/SkinnedRenderer.h"

namespace engine::gl {

GlMeshes::GlMeshes(const GlFunctions& gl)
    : _gl(gl)
{
}

GlMeshes::~GlMeshes()
{
    for (auto& [key, buffers] : _meshes)
        Free(buffers);
    for (auto& [key, skin] : _skins) {
        _gl.glDeleteVertexArrays(1, &skin.vertexArray);
        _gl.glDeleteBuffers(1, &skin.vertices);
    }
}

std::vector<Vertex> GlMeshes::Vertices(const Mesh& mesh)
{
    const auto& positions = mesh.positions();
    const auto& uvs = mesh.uv0();
    const auto& colors = mesh.colors();
    const auto& normals = mesh.normals();
    std::vector<Vertex> vertices(positions.size());
    for (size_t index = 0; index < positions.size(); ++index) {
        Vertex& vertex = vertices[index];
        vertex.position[0] = positions[index].x;
        vertex.position[1] = positions[index].y;
        vertex.position[2] = positions[index].z;
        const Vec2 uv = index < uvs.size() ? uvs[index] : Vec2 {};
        vertex.uv[0] = uv.x;
        vertex.uv[1] = uv.y;
        const Color color = index < colors.size() ? colors[index] : Color::White();
        vertex.color[0] = color.r;
        vertex.color[1] = color.g;
        vertex.color[2] = color.b;
        vertex.color[3] = color.a;
        const Vec3 normal = index < normals.size() ? normals[index] : Vec3 { 0.0f, 0.0f, -1.0f };
        vertex.normal[0] = normal.x;
        vertex.normal[1] = normal.y;
        vertex.normal[2] = normal.z;
    }
    return vertices;
}

void GlMeshes::Free(Buffers& buffers)
{
    _gl.glDeleteVertexArrays(1, &buffers.vertexArray);
    _gl.glDeleteBuffers(1, &buffers.vertices);
    if (!buffers.indexBuffers.empty())
        _gl.glDeleteBuffers(static_cast<GLsizei>(buffers.indexBuffers.size()), buffers.indexBuffers.data());
    buffers = Buffers {};
}

GlMeshes::Buffers* GlMeshes::Prepare(const std::shared_ptr<Mesh>& mesh)
{
    Buffers& buffers = _meshes[mesh.get()];
    // The same address may belong to a new mesh once the old one died.
    if (buffers.vertexArray && (buffers.mesh.lock() != mesh || buffers.revision != mesh->revision()))
        Free(buffers);
    if (buffers.vertexArray)
        return &buffers;
    buffers.mesh = mesh;
    buffers.revision = mesh->revision();
    _gl.glGenVertexArrays(1, &buffers.vertexArray);
    _gl.glBindVertexArray(buffers.vertexArray);
    _gl.glGenBuffers(1, &buffers.vertices);
    _gl.glBindBuffer(GL_ARRAY_BUFFER, buffers.vertices);
    const std::vector<Vertex> vertices = Vertices(*mesh);
    _gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
        vertices.data(), GL_STATIC_DRAW);
    SetUpVertexLayout(_gl);
    const int32_t subMeshes = mesh->subMeshCount();
    buffers.indexBuffers.assign(static_cast<size_t>(subMeshes), 0);
    buffers.indexCounts.assign(static_cast<size_t>(subMeshes), 0);
    if (subMeshes > 0)
        _gl.glGenBuffers(subMeshes, buffers.indexBuffers.data());
    for (int32_t subMesh = 0; subMesh < subMeshes; ++subMesh) {
        const auto& indices = mesh->indices(subMesh);
        _gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.indexBuffers[static_cast<size_t>(subMesh)]);
        _gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
            indices.data(), GL_STATIC_DRAW);
        buffers.indexCounts[static_cast<size_t>(subMesh)] = static_cast<GLsizei>(indices.size());
    }
    _gl.glBindVertexArray(0);
    return &buffers;
}

bool GlMeshes::Bind(const std::shared_ptr<Mesh>& mesh)
{
    if (!mesh || mesh->vertexCount() == 0)
        return false;
    Buffers* buffers = Prepare(mesh);
    _gl.glBindVertexArray(buffers->vertexArray);
    _bound = mesh.get();
    _boundSkin = false;
    return true;
}

bool GlMeshes::BindSkinned(const SkinnedRenderer& renderer)
{
    const auto& mesh = renderer.mesh();
    if (!mesh || mesh->vertexCount() == 0)
        return false;
    // Index buffers are shared with the unskinned mesh.
    Buffers* shared = Prepare(mesh);
    std::vector<Vertex> vertices = Vertices(*mesh);
    const auto& weights = mesh->boneWeights();
    const auto& bindPoses = mesh->bindPoses();
    const auto& bones = renderer.bones();
    const Mat4 meshToWorld = renderer.transform().localToWorld();
    for (size_t index = 0; index < vertices.size(); ++index) {
        Vertex& vertex = vertices[index];
        const Vec3 position { vertex.position[0], vertex.position[1], vertex.position[2] };
        const Vec3 normal { vertex.normal[0], vertex.normal[1], vertex.normal[2] };
        Vec3 posed {};
        Vec3 posedNormal {};
        float total = 0.0f;
        if (index < weights.size()) {
            for (size_t slot = 0; slot < 4; ++slot) {
                const float weight = weights[index].weights[slot];
                const auto bone = static_cast<size_t>(weights[index].bones[slot]);
                if (weight <= 0.0f || bone >= bones.size() || bone >= bindPoses.size() || !bones[bone])
                    continue;
                const Mat4 skin = bones[bone]->localToWorld() * bindPoses[bone];
                posed = posed + skin.TransformPoint(position) * weight;
                posedNormal = posedNormal + skin.TransformDirection(normal) * weight;
                total += weight;
            }
        }
        if (total <= 0.0f) {
            posed = meshToWorld.TransformPoint(position);
            posedNormal = meshToWorld.TransformDirection(normal);
        }
        vertex.position[0] = posed.x;
        vertex.position[1] = posed.y;
        vertex.position[2] = posed.z;
        vertex.normal[0] = posedNormal.x;
        vertex.normal[1] = posedNormal.y;
        vertex.normal[2] = posedNormal.z;
    }
    SkinBuffers& skin = _skins[&renderer];
    if (skin.vertexArray && skin.owner.expired()) {
        _gl.glDeleteVertexArrays(1, &skin.vertexArray);
        _gl.glDeleteBuffers(1, &skin.vertices);
        skin = SkinBuffers {};
    }
    if (!skin.vertexArray) {
        skin.owner = renderer.Liveness();
        _gl.glGenVertexArrays(1, &skin.vertexArray);
        _gl.glGenBuffers(1, &skin.vertices);
        _gl.glBindVertexArray(skin.vertexArray);
        _gl.glBindBuffer(GL_ARRAY_BUFFER, skin.vertices);
        SetUpVertexLayout(_gl);
    }
    _gl.glBindVertexArray(skin.vertexArray);
    _gl.glBindBuffer(GL_ARRAY_BUFFER, skin.vertices);
    _gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
        vertices.data(), GL_STREAM_DRAW);
    (void)shared;
    skin.mesh = mesh.get();
    _bound = mesh.get();
    _boundSkin = true;
    return true;
}

void GlMeshes::DrawSubMesh(const std::shared_ptr<Mesh>& mesh, int32_t subMesh)
{
    auto found = _meshes.find(mesh.get());
    if (found == _meshes.end() || _bound != mesh.get())
        return;
    const Buffers& buffers = found->second;
    if (subMesh < 0 || static_cast<size_t>(subMesh) >= buffers.indexBuffers.size())
        return;
    const GLsizei count = buffers.indexCounts[static_cast<size_t>(subMesh)];
    if (count == 0)
        return;
    // The element binding belongs to the vertex array, so the skinned one takes the shared indices here.
    _gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.indexBuffers[static_cast<size_t>(subMesh)]);
    _gl.glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
}

void GlMeshes::Prune()
{
    for (auto entry = _meshes.begin(); entry != _meshes.end();) {
        if (entry->second.mesh.expired()) {
            Free(entry->second);
            entry = _meshes.erase(entry);
            continue;
        }
        ++entry;
    }
    for (auto entry = _skins.begin(); entry != _skins.end();) {
        if (entry->second.owner.expired()) {
            _gl.glDeleteVertexArrays(1, &entry->second.vertexArray);
            _gl.glDeleteBuffers(1, &entry->second.vertices);
            entry = _skins.erase(entry);
            continue;
        }
        ++entry;
    }
    _bound = nullptr;
}

} // namespace engine::gl
