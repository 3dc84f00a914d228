#pragma once

#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Mat4.h"
#include "engine/math/Vector.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Up to four bones move a vertex; weights add up to 1 (unused slots weigh 0).
struct BoneWeight {
    std::array<int32_t, 4> bones { 0, 0, 0, 0 };
    std::array<float, 4> weights { 0.0f, 0.0f, 0.0f, 0.0f };
};

enum class SphereFaces : int32_t {
    Outside,
    // Seen from within (360° views): normals point inwards, the winding turns and the image reads the
    // right way round from the centre.
    InsideOut,
};

// Triangle geometry in the engine's left-handed space. A triangle's front is the side from which its
// corners run clockwise, which is the side Cross(b - a, c - a) points to. Per-vertex arrays match
// positions in length (colours, bone weights and normals may be empty); each submesh is a list of
// triangle corner indices drawn with its own material. An asset held by shared_ptr; main thread only.
class Mesh {
public:
    const std::string& name() const { return _name; }
    void setName(std::string name) { _name = std::move(name); }

    const std::vector<Vec3>& positions() const { return _positions; }
    // Recomputes the bounds.
    void setPositions(std::vector<Vec3> positions);
    const std::vector<Vec3>& normals() const { return _normals; }
    void setNormals(std::vector<Vec3> normals);
    const std::vector<Vec2>& uv0() const { return _uv0; }
    void setUv0(std::vector<Vec2> uv);
    const std::vector<Color>& colors() const { return _colors; }
    void setColors(std::vector<Color> colors);
    const std::vector<BoneWeight>& boneWeights() const { return _boneWeights; }
    void setBoneWeights(std::vector<BoneWeight> weights);
    // The inverse of each bone's localToWorld at bind time, relative to the mesh.
    const std::vector<Mat4>& bindPoses() const { return _bindPoses; }
    void setBindPoses(std::vector<Mat4> poses);

    int32_t subMeshCount() const { return static_cast<int32_t>(_subMeshes.size()); }
    const std::vector<uint32_t>& indices(int32_t subMesh = 0) const;
    // Indices past the vertex count are refused (false, nothing changed).
    bool setIndices(std::vector<uint32_t> indices, int32_t subMesh = 0);
    void setSubMeshCount(int32_t count);
    int32_t vertexCount() const { return static_cast<int32_t>(_positions.size()); }

    // The box around the positions (a point at the origin when there are none).
    const Bounds& bounds() const { return _bounds; }
    void RecalculateBounds();
    // Smooth normals from the triangles' front sides.
    void RecalculateNormals();
    // Grows on every change, so a back end knows when to upload again.
    uint64_t revision() const { return _revision; }

    // Built-ins. Quad: 1 × 1 in the XY plane, centred, its front facing -Z (towards a default camera
    // looking along +Z). Cube: 1 × 1 × 1, centred, faces outwards with 4 vertices each. Plane: 10 × 10 in
    // the XZ plane, 10 × 10 cells, facing +Y. Sphere: radius 0.5, `segments` around (at least 3) and
    // segments / 2 from pole to pole (at least 2); u runs around, v from the bottom pole to the top.
    static std::shared_ptr<Mesh> Quad();
    static std::shared_ptr<Mesh> Cube();
    static std::shared_ptr<Mesh> Plane();
    static std::shared_ptr<Mesh> Sphere(int32_t segments = 48, SphereFaces faces = SphereFaces::Outside);

private:
    std::string _name;
    std::vector<Vec3> _positions;
    std::vector<Vec3> _normals;
    std::vector<Vec2> _uv0;
    std::vector<Color> _colors;
    std::vector<BoneWeight> _boneWeights;
    std::vector<Mat4> _bindPoses;
    std::vector<std::vector<uint32_t>> _subMeshes { {} };
    Bounds _bounds;
    uint64_t _revision { 1 };
};

} // namespace engine
