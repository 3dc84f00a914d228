/*
 * Casts rays at box, sphere and mesh colliders in a headless app and checks which collider is hit,
 * how far away and with what normal. The fixture loads one scene with a row of seven colliders set
 * 3 apart along x, so a ray along z through one of them meets no other. The tests then move,
 * switch on or off, add or destroy objects and cast again at once, with no step in between to
 * bring the physics up to date. RayCast reports the nearest hit through an out parameter, while
 * RayCastAll returns a list.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Objects.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Quat.h"
#include "engine/physics/Collider.h"
#include "engine/render/Layers.h"
#include "engine/render/Mesh.h"
#include "engine/testing/HeadlessApp.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace engine {
namespace {

// Absolute error allowed for distances and for points and normals. The faceted sphere mesh further
// down needs looser limits of its own.
constexpr float Tolerance = 1e-4f;

// A row of shapes along +X, each 5 in front of the origin plane z = 0:
//   box at x = 0 (size 1), sphere at x = 3 (radius 1), quad mesh at x = -3 facing -Z,
//   a box at x = 6 turned 45° about Y and scaled 2 on x, a box at x = 9 on layer 8,
//   a disabled box at x = 12 and a box at x = 15 on an inactive object.
class PhysicsTest : public ::testing::Test {
protected:
    // The scene has to be filled by the time the constructor ends, because the tests use these
    // references straight away. Members are constructed before the body runs, so the lambda can
    // assign them through this.
    PhysicsTest()
    {
        app.LoadScene([this](Scene& scene) {
            // With its centre at z = 5 and a size of 1, the front face lies at z = 4.5, which is
            // the distance the tests expect from the origin.
            box = Add(scene, "box", { 0, 0, 5 }, BoxShape {});
            sphere = Add(scene, "sphere", { 3, 0, 5 }, SphereShape { {}, 1.0f });
            quad = Add(scene, "quad", { -3, 0, 5 }, MeshShape { Mesh::Quad() });
            turned = Add(scene, "turned", { 6, 0, 5 }, BoxShape {});
            turned->transform().setRotation(Quat::FromAxisAngle(Vec3::Up(), 45.0f));
            // The scale is along the box's own x axis, so its half sizes become 1, 0.5 and 0.5
            // before the turn.
            turned->transform().setLocalScale({ 2, 1, 1 });
            layered = Add(scene, "layered", { 9, 0, 5 }, BoxShape {});
            layered->sceneObject().setLayer(8);
            disabled = Add(scene, "disabled", { 12, 0, 5 }, BoxShape {});
            // This switches off the component alone, while the next collider stays enabled on an
            // object that is inactive. Either one must be enough to hide a collider from rays.
            disabled->setEnabled(false);
            inactive = Add(scene, "inactive", { 15, 0, 5 }, BoxShape {});
            inactive->sceneObject().setActive(false);
        });
    }

    // Creates an object, places it and then attaches the collider. The shape is taken by value so
    // that each caller can pass its own shape type, and it is moved into the component.
    static Ref<Collider> Add(Scene& scene, const char* name, Vec3 position, ColliderShape shape)
    {
        SceneObject& object = scene.CreateObject(name);
        object.transform().setPosition(position);
        return Ref<Collider>(object.AddComponent<Collider>(std::move(shape)));
    }

    // Declared before the references so that it is destroyed after them: they are released while
    // the app still exists.
    testing::HeadlessApp app;
    Ref<Collider> box, sphere, quad, turned, layered, disabled, inactive;
};

TEST_F(PhysicsTest, FindsTheNearestHitOfEachShape)
{
    struct Case {
        const char* name;
        Ray ray;
        // The limit is inclusive: the box face at 4.5 is found with a limit of 4.5 but not with
        // 4.4.
        float maxDistance;
        uint32_t layerMask;
        const char* collider; // null: no hit
        // Measured from the ray's origin. It also gives the expected hit point, so rows that miss
        // can leave it at 0.
        float distance;
        // Need not have unit length, as the check normalizes it: { -1, 0, -1 } stands for about
        // (-0.707, 0, -0.707).
        Vec3 normal;
    };
    // The grazing ray runs 0.6 and 0.8 off the sphere's centre, and √(0.36 + 0.64) = 1 is the
    // radius, so it touches at z = 5 with the normal (0.6, 0.8, 0). At x = 4.1 the offset is 1.1
    // and the ray misses. For the turned box the hit is at about 5 - 0.707 = 4.293. Boxes and
    // spheres give no hit to a ray that starts inside them, and a mesh is hit from both sides with
    // the normal facing the ray.
    const Case cases[] = {
        { "box front face", Ray({ 0, 0, 0 }, { 0, 0, 1 }), Physics::Infinity, AllLayers, "box", 4.5f,
            { 0, 0, -1 } },
        { "box from above", Ray({ 0, 10, 5 }, { 0, -1, 0 }), Physics::Infinity, AllLayers, "box", 9.5f,
            { 0, 1, 0 } },
        { "box beyond max distance", Ray({ 0, 0, 0 }, { 0, 0, 1 }), 4.4f, AllLayers, nullptr, 0, {} },
        { "box exactly at max distance", Ray({ 0, 0, 0 }, { 0, 0, 1 }), 4.5f, AllLayers, "box", 4.5f,
            { 0, 0, -1 } },
        { "sphere", Ray({ 3, 0, 0 }, { 0, 0, 1 }), Physics::Infinity, AllLayers, "sphere", 4.0f,
            { 0, 0, -1 } },
        { "sphere grazed off centre", Ray({ 3.6f, 0.8f, 0 }, { 0, 0, 1 }), Physics::Infinity, AllLayers,
            "sphere", 5.0f, Vec3 { 0.6f, 0.8f, 0.0f } },
        { "sphere missed", Ray({ 4.1f, 0, 0 }, { 0, 0, 1 }), Physics::Infinity, AllLayers, nullptr, 0, {} },
        { "mesh front face", Ray({ -3, 0.2f, 0 }, { 0, 0, 1 }), Physics::Infinity, AllLayers, "quad", 5.0f,
            { 0, 0, -1 } },
        { "mesh back face", Ray({ -3, 0.2f, 10 }, { 0, 0, -1 }), Physics::Infinity, AllLayers, "quad", 5.0f,
            { 0, 0, 1 } },
        { "mesh beside its triangles", Ray({ -2.4f, 0, 0 }, { 0, 0, 1 }), Physics::Infinity, AllLayers,
            nullptr, 0, {} },
        { "mesh edge on", Ray({ -3, 0, 0 }, { 1, 0, 0 }), Physics::Infinity, AllLayers, nullptr, 0, {} },
        // Turned 45°, its local z faces (0.5 from the centre) meet the ray first, √2 · 0.5 before the centre.
        { "turned and scaled box", Ray({ 6, 0, 0 }, { 0, 0, 1 }), Physics::Infinity, AllLayers, "turned",
            5.0f - 0.5f * std::sqrt(2.0f), Vec3 { -1, 0, -1 } },
        { "other layer seen by all", Ray({ 9, 0, 0 }, { 0, 0, 1 }), Physics::Infinity, AllLayers, "layered",
            4.5f, { 0, 0, -1 } },
        { "other layer masked out", Ray({ 9, 0, 0 }, { 0, 0, 1 }), Physics::Infinity, ~LayerBit(8), nullptr,
            0, {} },
        { "only its layer", Ray({ 0, 0, 0 }, { 0, 0, 1 }), Physics::Infinity, LayerBit(8), nullptr, 0, {} },
        { "disabled collider", Ray({ 12, 0, 0 }, { 0, 0, 1 }), Physics::Infinity, AllLayers, nullptr, 0, {} },
        { "inactive object", Ray({ 15, 0, 0 }, { 0, 0, 1 }), Physics::Infinity, AllLayers, nullptr, 0, {} },
        { "starting inside the box", Ray({ 0, 0, 5 }, { 0, 0, 1 }), Physics::Infinity, AllLayers, nullptr, 0,
            {} },
        { "starting inside the sphere", Ray({ 3, 0, 5 }, { 0, 0, 1 }), Physics::Infinity, AllLayers, nullptr,
            0, {} },
        { "pointing away", Ray({ 0, 0, 0 }, { 0, 0, -1 }), Physics::Infinity, AllLayers, nullptr, 0, {} },
        { "no direction", Ray({ 0, 0, 0 }, { 0, 0, 0 }), Physics::Infinity, AllLayers, nullptr, 0, {} },
        { "negative max distance", Ray({ 0, 0, 0 }, { 0, 0, 1 }), -1.0f, AllLayers, nullptr, 0, {} },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        RayHit hit;
        const bool found = Physics::RayCast(test.ray, test.maxDistance, hit, test.layerMask);
        // A row without a collider name expects a miss, so its distance and normal are not looked
        // at.
        if (!test.collider) {
            // The collider is tested before its name is read, so that the failure message itself
            // cannot go through a null reference.
            EXPECT_FALSE(found) << "hit " << (hit.collider ? hit.collider->sceneObject().name() : "?");
            continue;
        }
        // A failed ASSERT leaves the whole test, so the rows after it do not run. Going on would
        // read a hit that was never filled in.
        ASSERT_TRUE(found);
        ASSERT_TRUE(hit.collider);
        EXPECT_EQ(hit.collider->sceneObject().name(), test.collider);
        EXPECT_NEAR(hit.distance, test.distance, Tolerance);
        // Ties the reported point to the distance: both must describe the same place on the ray.
        EXPECT_TRUE(ApproxEqual(hit.point, test.ray.GetPoint(test.distance), Tolerance));
        EXPECT_TRUE(ApproxEqual(hit.normal, Normalized(test.normal), Tolerance))
            << hit.normal.x << " " << hit.normal.y << " " << hit.normal.z;
    }
}

TEST_F(PhysicsTest, ReadsTransformsAsTheyAreNow)
{
    // The centre moves from z = 5 to z = 20, so the front face is now at 19.5. The cast must use
    // the new position without a call to Sync.
    box->transform().setPosition({ 0, 0, 20 });
    RayHit hit;
    ASSERT_TRUE(Physics::RayCast(Ray({ 0, 0, 0 }, { 0, 0, 1 }), Physics::Infinity, hit));
    EXPECT_NEAR(hit.distance, 19.5f, Tolerance);
    box->sceneObject().setActive(false);
    EXPECT_FALSE(Physics::RayCast(Ray({ 0, 0, 0 }, { 0, 0, 1 }), Physics::Infinity, hit));
    // This object was inactive from the moment the scene was built, so its collider must become
    // hittable on first activation.
    inactive->sceneObject().setActive(true);
    EXPECT_TRUE(Physics::RayCast(Ray({ 15, 0, 0 }, { 0, 0, 1 }), Physics::Infinity, hit));
}

TEST_F(PhysicsTest, TheNearestOfOverlappingCollidersWins)
{
    // A sphere in front of the box, on the same line.
    Ref<Collider> front;
    {
        // Created after the box, so a search that stopped at the first collider in creation order
        // would return the wrong one. Its near side is at 2 - 0.5 = 1.5.
        SceneObject& object = Scene::Current().CreateObject("front");
        object.transform().setPosition({ 0, 0, 2 });
        front = Ref<Collider>(object.AddComponent<Collider>(SphereShape { {}, 0.5f }));
    }
    RayHit hit;
    ASSERT_TRUE(Physics::RayCast(Ray({ 0, 0, 0 }, { 0, 0, 1 }), Physics::Infinity, hit));
    EXPECT_EQ(hit.collider.get(), front.get());
    EXPECT_NEAR(hit.distance, 1.5f, Tolerance);

    // One entry is expected for each collider, not for each surface crossed, with the nearest
    // first.
    const auto all = Physics::RayCastAll(Ray({ 0, 0, 0 }, { 0, 0, 1 }));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider.get(), front.get());
    EXPECT_EQ(all[1].collider.get(), box.get());
    EXPECT_NEAR(all[1].distance, 4.5f, Tolerance);
    // The limit of 3 lies between the two hits at 1.5 and 4.5, so the box drops out.
    EXPECT_EQ(Physics::RayCastAll(Ray({ 0, 0, 0 }, { 0, 0, 1 }), 3.0f).size(), 1u);
}

TEST_F(PhysicsTest, MeshShapesUseEveryTriangleAndTheNearestOne)
{
    Ref<Collider> ball;
    {
        SceneObject& object = Scene::Current().CreateObject("ball");
        // Well above the row of shapes, so rays at y = 20 can meet only the ball.
        object.transform().setPosition({ 0, 20, 0 });
        object.transform().setLocalScale({ 4, 4, 4 });
        ball = Ref<Collider>(object.AddComponent<Collider>(MeshShape { Mesh::Sphere(64) }));
    }
    RayHit hit;
    // From outside: the near side, radius 2 after scaling.
    ASSERT_TRUE(Physics::RayCast(Ray({ 0, 20, -10 }, { 0, 0, 1 }), Physics::Infinity, hit));
    EXPECT_EQ(hit.collider.get(), ball.get());
    // The ray starts 10 before the centre and the radius is 2, which leaves 8. The flat facets lie
    // slightly inside the true sphere, hence the wider tolerance.
    EXPECT_NEAR(hit.distance, 8.0f, 0.01f);
    // Normals are the facets' own, a little off the true sphere's.
    EXPECT_TRUE(ApproxEqual(hit.normal, Vec3(0, 0, -1), 0.1f));
    // From the centre: the inside of the far wall, facing back at the ray.
    ASSERT_TRUE(Physics::RayCast(Ray({ 0, 20, 0 }, { 1, 0, 0 }), Physics::Infinity, hit));
    // Unlike a SphereShape, a mesh is hit from within, here at one radius from the centre.
    EXPECT_NEAR(hit.distance, 2.0f, 0.01f);
    EXPECT_TRUE(ApproxEqual(hit.normal, Vec3(-1, 0, 0), 0.1f));
    // The bounds include the object's scale: half sizes of 0.5 times 4 give 2.
    EXPECT_TRUE(ApproxEqual(ball->bounds().extents, Vec3(2, 2, 2), 0.01f));
}

TEST_F(PhysicsTest, ADestroyedColliderIsGone)
{
    // Destroys the whole object at once, while the fixture still holds its reference to the
    // collider.
    DestroyImmediate(box->sceneObject());
    RayHit hit;
    EXPECT_FALSE(Physics::RayCast(Ray({ 0, 0, 0 }, { 0, 0, 1 }), Physics::Infinity, hit));
    // Nothing is expected of the result. The call only has to get through after a collider has
    // been destroyed.
    Physics::Sync();
}

} // namespace
} // namespace engine
