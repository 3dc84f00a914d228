#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

TEST(MeshBuiltIns, EveryTriangleFacesTheWayItsNormalsPoint)
{
    const struct {
        const char* name;
        std::shared_ptr<Mesh> mesh;
        int32_t triangles;
    } cases[] = {
        { "quad", Mesh::Quad(), 2 },
        { "cube", Mesh::Cube(), 12 },
        { "plane", Mesh::Plane(), 200 },
        { "sphere", Mesh::Sphere(16), 16 * 8 * 2 },
        { "inside-out sphere", Mesh::Sphere(16, SphereFaces::InsideOut), 16 * 8 * 2 },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const Mesh& mesh = *test.mesh;
        ASSERT_EQ(mesh.normals().size(), mesh.positions().size());
        ASSERT_EQ(mesh.uv0().size(), mesh.positions().size());
        const auto& indices = mesh.indices();
        ASSERT_EQ(static_cast<int32_t>(indices.size()), test.triangles * 3);
        int32_t degenerate = 0;
        for (size_t i = 0; i < indices.size(); i += 3) {
            const Vec3 a = mesh.positions()[indices[i]];
            const Vec3 b = mesh.positions()[indices[i + 1]];
            const Vec3 c = mesh.positions()[indices[i + 2]];
            const Vec3 front = Cross(b - a, c - a);
            if (front.length() < 1e-7f) {
                ++degenerate; // the sphere's pole triangles
                continue;
            }
            const Vec3 normal = mesh.normals()[indices[i]] + mesh.normals()[indices[i + 1]]
                + mesh.normals()[indices[i + 2]];
            EXPECT_GT(Dot(front, normal), 0.0f) << "triangle " << i / 3;
        }
        EXPECT_LE(degenerate, test.triangles / 4);
    }
}

TEST(MeshBuiltIns, HaveTheirDocumentedSizes)
{
    EXPECT_EQ(Mesh::Quad()->bounds(), Bounds::FromCenterSize({}, { 1, 1, 0 }));
    EXPECT_EQ(Mesh::Cube()->bounds(), Bounds::FromCenterSize({}, { 1, 1, 1 }));
    EXPECT_EQ(Mesh::Plane()->bounds(), Bounds::FromCenterSize({}, { 10, 0, 10 }));
    const Bounds sphere = Mesh::Sphere(32)->bounds();
    EXPECT_TRUE(ApproxEqual(sphere.extents, Vec3(0.5f, 0.5f, 0.5f), 1e-3f));
    EXPECT_TRUE(ApproxEqual(sphere.center, Vec3(0, 0, 0), 1e-5f));
    EXPECT_EQ(Mesh::Quad()->normals()[0], Vec3(0, 0, -1));
}

TEST(MeshBuiltIns, QuadUvStartsAtTheBottomLeft)
{
    auto quad = Mesh::Quad();
    for (size_t i = 0; i < quad->positions().size(); ++i) {
        const Vec3 position = quad->positions()[i];
        EXPECT_EQ(quad->uv0()[i], Vec2(position.x + 0.5f, position.y + 0.5f));
    }
}

TEST(MeshBuiltIns, InsideOutSphereShowsTheImageCentreAheadAndReadsLeftToRight)
{
    auto sphere = Mesh::Sphere(32, SphereFaces::InsideOut);
    // Among the equator's vertices, the one straight ahead (+Z) has u = 0.5 and the one to the right (+X)
    // comes later in u: turning right moves along the image to the right.
    float aheadU = -1.0f;
    float rightU = -1.0f;
    for (size_t i = 0; i < sphere->positions().size(); ++i) {
        const Vec3 p = sphere->positions()[i];
        EXPECT_LT(Dot(sphere->normals()[i], p), 0.0f); // normals point inwards
        if (std::fabs(p.y) > 1e-4f)
            continue;
        if (ApproxEqual(p, Vec3(0, 0, 0.5f), 1e-4f))
            aheadU = sphere->uv0()[i].x;
        if (ApproxEqual(p, Vec3(0.5f, 0, 0), 1e-4f))
            rightU = sphere->uv0()[i].x;
    }
    EXPECT_NEAR(aheadU, 0.5f, 1e-5f);
    EXPECT_NEAR(rightU, 0.75f, 1e-5f);
}

TEST(MeshIndices, RefusesIndicesPastTheVertices)
{
    Mesh mesh;
    mesh.setPositions({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } });
    EXPECT_FALSE(mesh.setIndices({ 0, 1, 3 }));
    EXPECT_TRUE(mesh.indices().empty());
    EXPECT_TRUE(mesh.setIndices({ 0, 2, 1 }, 1));
    EXPECT_EQ(mesh.subMeshCount(), 2);
    EXPECT_TRUE(mesh.indices(5).empty());
    mesh.RecalculateNormals();
    // Corners 0, 2, 1 (up, then right) run clockwise seen from -Z, looking along +Z: the front faces -Z.
    EXPECT_TRUE(ApproxEqual(mesh.normals()[0], Vec3(0, 0, -1), 1e-6f));
}

} // namespace
} // namespace engine
