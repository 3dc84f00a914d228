/*
 * Holds a mesh's vertex arrays and per-submesh index lists, and builds the stock shapes. The
 * setters replace a whole array and raise the revision; setPositions also refreshes the bounds.
 * Positions must go in before indices, because setIndices checks against the vertex count of that
 * moment. The vertex arrays are not checked against each other's length. The built-in shapes fill
 * local arrays and then pass them through the same setters.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

// A static list, so that indices() can return a reference that stays valid for a submesh that does
// not exist.
const std::vector<uint32_t>& NoIndices()
{
    static const std::vector<uint32_t> none;
    return none;
}

} // namespace

void Mesh::setPositions(std::vector<Vec3> positions)
{
    _positions = std::move(positions);
    RecalculateBounds();
    ++_revision;
}

void Mesh::setNormals(std::vector<Vec3> normals)
{
    _normals = std::move(normals);
    ++_revision;
}

void Mesh::setUv0(std::vector<Vec2> uv)
{
    _uv0 = std::move(uv);
    ++_revision;
}

void Mesh::setColors(std::vector<Color> colors)
{
    _colors = std::move(colors);
    ++_revision;
}

void Mesh::setBoneWeights(std::vector<BoneWeight> weights)
{
    _boneWeights = std::move(weights);
    ++_revision;
}

void Mesh::setBindPoses(std::vector<Mat4> poses)
{
    _bindPoses = std::move(poses);
    ++_revision;
}

const std::vector<uint32_t>& Mesh::indices(int32_t subMesh) const
{
    // A submesh out of range reads as one without triangles, so callers need no check of their
    // own.
    if (subMesh < 0 || subMesh >= subMeshCount())
        return NoIndices();
    return _subMeshes[static_cast<size_t>(subMesh)];
}

bool Mesh::setIndices(std::vector<uint32_t> indices, int32_t subMesh)
{
    if (subMesh < 0)
        return false;
    // With no positions set the count is 0, so every non-empty list is refused while an empty one
    // still passes.
    const auto count = static_cast<uint32_t>(_positions.size());
    if (std::any_of(indices.begin(), indices.end(), [count](uint32_t index) { return index >= count; }))
        return false;
    // Grows only after the indices have passed, so a refusal leaves the mesh untouched. Setting
    // submesh 3 on a mesh with one creates 1 and 2 as empty lists.
    if (subMesh >= subMeshCount())
        setSubMeshCount(subMesh + 1);
    _subMeshes[static_cast<size_t>(subMesh)] = std::move(indices);
    ++_revision;
    return true;
}

void Mesh::setSubMeshCount(int32_t count)
{
    // A negative count is taken as 0. Shrinking drops the index lists at the end, and growing adds
    // empty ones.
    _subMeshes.resize(static_cast<size_t>(std::max(count, 0)));
    ++_revision;
}

void Mesh::RecalculateBounds()
{
    if (_positions.empty()) {
        _bounds = {};
        return;
    }
    // Starts from a real vertex and not from zero, which would pull the origin into the box:
    // positions with x from 2 to 3 would give 0 to 3.
    Vec3 low = _positions.front();
    Vec3 high = low;
    for (const Vec3& position : _positions) {
        low = Min(low, position);
        high = Max(high, position);
    }
    _bounds = Bounds::FromMinMax(low, high);
}

void Mesh::RecalculateNormals()
{
    // Sums over all submeshes, so a vertex shared between two of them is smoothed across both.
    // Vertices at the same place but with different indices stay separate, which keeps hard edges
    // such as the cube's.
    std::vector<Vec3> normals(_positions.size());
    for (const auto& subMesh : _subMeshes) {
        // The bound skips an incomplete triangle at the end: of 5 indices only the first 3 are
        // used.
        for (size_t i = 0; i + 2 < subMesh.size(); i += 3) {
            const Vec3& a = _positions[subMesh[i]];
            const Vec3& b = _positions[subMesh[i + 1]];
            const Vec3& c = _positions[subMesh[i + 2]];
            // Unnormalised: larger triangles weigh more.
            Vec3 face = Cross(b - a, c - a);
            normals[subMesh[i]] += face;
            normals[subMesh[i + 1]] += face;
            normals[subMesh[i + 2]] += face;
        }
    }
    for (Vec3& normal : normals)
        normal = Normalized(normal);
    setNormals(std::move(normals));
}

std::shared_ptr<Mesh> Mesh::Quad()
{
    auto mesh = std::make_shared<Mesh>();
    mesh->setName("Quad");
    // Corners run bottom left, top left, top right, bottom right. For the first triangle Cross(b -
    // a, c - a) points to -Z, in agreement with the normals set below.
    mesh->setPositions(
        { { -0.5f, -0.5f, 0.0f }, { -0.5f, 0.5f, 0.0f }, { 0.5f, 0.5f, 0.0f }, { 0.5f, -0.5f, 0.0f } });
    mesh->setNormals(std::vector<Vec3>(4, Vec3 { 0.0f, 0.0f, -1.0f }));
    mesh->setUv0({ { 0.0f, 0.0f }, { 0.0f, 1.0f }, { 1.0f, 1.0f }, { 1.0f, 0.0f } });
    mesh->setIndices({ 0, 1, 2, 0, 2, 3 });
    return mesh;
}

std::shared_ptr<Mesh> Mesh::Cube()
{
    // Each face: its outward normal and two in-plane axes chosen so that, seen from outside, the corners
    // (-u -v), (-u +v), (+u +v), (+u -v) run clockwise: u = Cross(n, v) does that in a left-handed space.
    const Vec3 faceNormals[6]
        = { { 0, 0, -1 }, { 0, 0, 1 }, { -1, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 0, -1, 0 } };
    // Each up axis must be perpendicular to the normal on the same row, or Cross(n, v) would not
    // give a unit axis; the top and bottom faces therefore use Z.
    const Vec3 faceUps[6] = { { 0, 1, 0 }, { 0, 1, 0 }, { 0, 1, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, { 0, 0, -1 } };
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uv;
    std::vector<uint32_t> indices;
    for (int face = 0; face < 6; ++face) {
        const Vec3 n = faceNormals[face];
        const Vec3 v = faceUps[face];
        const Vec3 u = Cross(n, v);
        // Taken before this face's corners are added, so the indices address its own four
        // vertices: face 2 starts at 8 and uses 8, 9, 10 and 8, 10, 11.
        const auto base = static_cast<uint32_t>(positions.size());
        const Vec2 corners[4] = { { -1, -1 }, { -1, 1 }, { 1, 1 }, { 1, -1 } };
        for (const Vec2& corner : corners) {
            // The normal and both axes have length 1 and the corners are ±1, so halving puts every
            // coordinate at ±0.5.
            positions.push_back((n + u * corner.x + v * corner.y) * 0.5f);
            normals.push_back(n);
            uv.push_back({ (corner.x + 1) * 0.5f, (corner.y + 1) * 0.5f });
        }
        indices.insert(indices.end(), { base, base + 1, base + 2, base, base + 2, base + 3 });
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->setName("Cube");
    mesh->setPositions(std::move(positions));
    mesh->setNormals(std::move(normals));
    mesh->setUv0(std::move(uv));
    mesh->setIndices(std::move(indices));
    return mesh;
}

std::shared_ptr<Mesh> Mesh::Plane()
{
    constexpr int32_t Cells = 10;
    constexpr float Size = 10.0f;
    std::vector<Vec3> positions;
    std::vector<Vec2> uv;
    // Runs to Cells inclusive, since 10 cells need 11 vertices a side, 121 in all.
    for (int32_t z = 0; z <= Cells; ++z) {
        for (int32_t x = 0; x <= Cells; ++x) {
            const float u = static_cast<float>(x) / Cells;
            const float v = static_cast<float>(z) / Cells;
            positions.push_back({ (u - 0.5f) * Size, 0.0f, (v - 0.5f) * Size });
            uv.push_back({ u, v });
        }
    }
    std::vector<uint32_t> indices;
    for (int32_t z = 0; z < Cells; ++z) {
        for (int32_t x = 0; x < Cells; ++x) {
            // Rows are Cells + 1 vertices long: the cell at x = 2, z = 1 has its corner at 13 and
            // the vertex one row further along +Z at 24.
            const auto corner = static_cast<uint32_t>(z * (Cells + 1) + x);
            const uint32_t above = corner + Cells + 1;
            // Seen from above (+Y, looking down) these run clockwise.
            indices.insert(indices.end(), { corner, above, above + 1, corner, above + 1, corner + 1 });
        }
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->setName("Plane");
    // Must come before setPositions, which moves `positions` away and would leave no size to take
    // the normal count from.
    mesh->setNormals(std::vector<Vec3>(positions.size(), Vec3 { 0.0f, 1.0f, 0.0f }));
    mesh->setPositions(std::move(positions));
    mesh->setUv0(std::move(uv));
    mesh->setIndices(std::move(indices));
    return mesh;
}

std::shared_ptr<Mesh> Mesh::Sphere(int32_t segments, SphereFaces faces)
{
    const int32_t around = std::max(segments, 3);
    // Three segments would halve to a single ring, with nothing between the poles, hence the
    // minimum of 2.
    const int32_t rings = std::max(around / 2, 2);
    const bool inside = faces == SphereFaces::InsideOut;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uv;
    for (int32_t ring = 0; ring <= rings; ++ring) {
        const float v = static_cast<float>(ring) / rings;
        const float latitude = (v - 0.5f) * std::numbers::pi_v<float>;
        // The extra column repeats the first one's positions with u = 1 instead of 0. Without it
        // the last strip would run from u = 47/48 back to 0 and squeeze the whole image into it.
        // With 48 segments this makes 25 rows of 49 vertices.
        for (int32_t step = 0; step <= around; ++step) {
            const float u = static_cast<float>(step) / around;
            // Longitude measured from +Z towards +X. From the centre, u = 0.5 lies straight ahead (+Z) and
            // grows to the right; from outside the image reads the right way round from its own side.
            const float longitude = (inside ? (u - 0.5f) : (0.5f - u)) * 2.0f * std::numbers::pi_v<float>;
            // Inside out, u = 0.75 gives a longitude of 90°, which is +X, to the right of +Z;
            // outside, the same u lies at -X. At the poles the cosine of the latitude is
            // practically 0, so a whole row falls on one point while its vertices keep their own
            // u.
            const Vec3 direction { std::cos(latitude) * std::sin(longitude), std::sin(latitude),
                std::cos(latitude) * std::cos(longitude) };
            positions.push_back(direction * 0.5f);
            normals.push_back(inside ? -direction : direction);
            uv.push_back({ u, v });
        }
    }
    std::vector<uint32_t> indices;
    // One row of vertices, including the repeated seam column. In the strips next to the poles one
    // triangle of each cell has no area, because two of its corners coincide there.
    const auto stride = static_cast<uint32_t>(around + 1);
    for (int32_t ring = 0; ring < rings; ++ring) {
        for (int32_t step = 0; step < around; ++step) {
            const uint32_t a = static_cast<uint32_t>(ring) * stride + static_cast<uint32_t>(step);
            const uint32_t b = a + stride; // one ring up
            // Outside, u grows clockwise seen from above, so a, b, b + 1 runs clockwise seen from outside.
            // Inside the longitude runs the other way, which mirrors the sphere: the same order then runs
            // clockwise seen from the centre, where the inward normals point.
            indices.insert(indices.end(), { a, b, b + 1, a, b + 1, a + 1 });
        }
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->setName(inside ? "SphereInsideOut" : "Sphere");
    mesh->setPositions(std::move(positions));
    mesh->setNormals(std::move(normals));
    mesh->setUv0(std::move(uv));
    mesh->setIndices(std::move(indices));
    return mesh;
}

} // namespace engine
