/*
 * Checks the small spatial components against hand-computed vectors: bounding boxes, distance
 * scaling, scale keeping, look-at rotation and the main camera lookup. Most tests build their
 * objects in a new scene, let one frame start the components, then move something and compare
 * transforms. References to the components are taken inside the build callback and used after it
 * returns. Some results need another frame, while others must hold right after the call, and the
 * tests step frames accordingly.
 */
#include "playback/BoundingBox.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedRenderer.h"
#include "engine/testing/HeadlessApp.h"
#include "playback/BoundsPro.h"
#include "playback/CameraDistanceScaler.h"
#include "playback/ConstrainedLookAt.h"
#include "playback/KeepGlobalScale.h"
#include "playback/LookAtCamera.h"
#include "playback/MainCamera.h"
#include "support/AppStatics.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace podium {
namespace {

using engine::Vec3;

constexpr float Tolerance = 1e-4f;

// Compares each axis on its own with an absolute tolerance, so a failure names the axis. The
// reported location is inside this helper, which is why table tests add a trace with the case.
void ExpectNear(Vec3 actual, Vec3 expected)
{
    EXPECT_NEAR(actual.x, expected.x, Tolerance);
    EXPECT_NEAR(actual.y, expected.y, Tolerance);
    EXPECT_NEAR(actual.z, expected.z, Tolerance);
}

class SpatialHelpersTest : public ::testing::Test {
protected:
    // Builds the objects in a fresh scene and runs one frame, so every component has started.
    void Build(const std::function<void(engine::Scene&)>& build)
    {
        app.LoadScene([&](engine::Scene& scene) { build(scene); });
        app.StepFrame();
    }
    // Creates in the current scene, so it is meant for use inside a build callback. Without a
    // parent the object becomes a root.
    engine::SceneObject& Object(const char* name, engine::Transform* parent = nullptr)
    {
        return engine::Scene::Current().CreateObject(name, parent);
    }

    // Declared before the app, so it is constructed first and destroyed last, and the app never
    // outlives it.
    testing::AppStaticsReset statics;
    engine::testing::HeadlessApp app;
};

TEST_F(SpatialHelpersTest, BoundingBoxMeasuresMeshesInWorldAndOwnSpace)
{
    struct Case {
        const char* name;
        std::function<void(engine::SceneObject& owner)> build;
        bool hasBox;
        Vec3 worldSize;
        Vec3 localSize;
    };
    const auto cube = [](engine::SceneObject& object) {
        object.AddComponent<engine::MeshRenderer>().setMesh(engine::Mesh::Cube());
    };
    // A mesh with a single vertex has bounds of zero size, which is the input the box must leave
    // out.
    const auto point = [](engine::SceneObject& object) {
        auto mesh = std::make_shared<engine::Mesh>();
        mesh->setPositions({ { 0.5f, 0.5f, 0.5f } });
        object.AddComponent<engine::MeshRenderer>().setMesh(mesh);
    };
    const Case cases[] = {
        { "no meshes", [](engine::SceneObject&) {}, false, {}, {} },
        { "only zero-size meshes", point, false, {}, {} },
        { "a child turned about the up axis swaps x and z, one negated",
            [&](engine::SceneObject& owner) {
                engine::SceneObject& child = engine::Scene::Current().CreateObject("Child", &owner.transform());
                child.transform().setLocalScale({ 1.0f, 2.0f, 3.0f });
                // The turn maps the scaled size (1, 2, 3) to (3, 2, -1): z moves onto x, and x
                // onto negative z. The world size is the plain extent (3, 2, 1), while the local
                // size keeps the sign.
                child.transform().setLocalEuler({ 0.0f, 90.0f, 0.0f });
                cube(child);
            },
            true, { 3.0f, 2.0f, 1.0f }, { 3.0f, 2.0f, -1.0f } },
        { "a zero-size mesh beside a real one is left out",
            [&](engine::SceneObject& owner) {
                cube(owner);
                point(engine::Scene::Current().CreateObject("Dot", &owner.transform()));
            },
            true, { 1.0f, 1.0f, 1.0f }, { 1.0f, 1.0f, 1.0f } },
        { "a skinned mesh counts with its own bounds",
            [](engine::SceneObject& owner) {
                auto& skinned = owner.AddComponent<engine::SkinnedRenderer>();
                auto mesh = engine::Mesh::Cube();
                skinned.setMesh(mesh);
                skinned.setLocalBounds(engine::Bounds::FromCenterSize({ 0.0f, 1.0f, 0.0f }, { 1.0f, 1.0f, 1.0f }));
            },
            true, { 1.0f, 1.0f, 1.0f }, { 1.0f, 1.0f, 1.0f } },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        engine::Ref<BoundingBox> box;
        Build([&](engine::Scene&) {
            engine::SceneObject& owner = Object("Owner");
            // Moves the owner off the origin; the expected sizes must not depend on where it
            // stands.
            owner.transform().setLocalPosition({ 5.0f, 0.0f, 0.0f });
            test.build(owner);
            box = engine::Ref<BoundingBox>(owner.AddComponent<BoundingBox>());
        });
        box->UpdateBox();
        ASSERT_EQ(box->hasBox(), test.hasBox);
        // Without a box, world() throws, so the loop must skip the size checks below; an uncaught
        // exception there would end the test before the remaining cases.
        if (!test.hasBox) {
            EXPECT_THROW(box->world(), std::logic_error);
            continue;
        }
        ExpectNear(box->world().size(), test.worldSize);
        ExpectNear(box->local().size(), test.localSize);
    }
}

TEST_F(SpatialHelpersTest, BoundsProRefusesToMixSpaces)
{
    Build([&](engine::Scene&) {
        engine::SceneObject& first = Object("First");
        engine::SceneObject& second = Object("Second");
        second.transform().setLocalPosition({ 0.0f, 3.0f, 0.0f });
        // The first transform stays at the origin, so its local and world space agree and the box
        // runs from -0.5 to 0.5 on each axis.
        BoundsPro a(engine::Ref<engine::Transform>(first.transform()), engine::Bounds::FromCenterSize({}, { 1, 1, 1 }),
            { 1, 1, 1 });
        const BoundsPro b(engine::Ref<engine::Transform>(second.transform()),
            engine::Bounds::FromCenterSize({ 0, 3, 0 }, { 1, 1, 1 }), { 1, 1, 1 });
        // The local box of b sits at its own origin; grown into a's space it lands 3 up.
        ExpectNear(b.Local().center, {});
        // The world box of b spans 2.5 to 3.5 in y. Growing a by it lifts the top from 0.5 to 3.5,
        // while x and z stay at 0.5.
        a.Encapsulate(b.World(), { 1, 1, 1 });
        ExpectNear(a.Local().max(), { 0.5f, 3.5f, 0.5f });
        // Catches by hand because the message is checked too, not just the type. Reaching the line
        // after the call means nothing was thrown, which counts as a failure.
        try {
            a.Encapsulate(b);
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "Cannot encapsulate local space bounds with different transforms.");
        }
        // A default-built BoundsPro was given no transform, and converting with it yields default
        // bounds instead of throwing.
        EXPECT_EQ(BoundsPro().WorldToLocal(b.World(), { 2, 2, 2 }), engine::Bounds {});
    });
}

TEST_F(SpatialHelpersTest, CameraDistanceScalerFollowsTheSquareRootWithinItsLimits)
{
    struct Case {
        float distance;
        float scale;
    };
    // The root of 4 is 2, inside the limits. The root of 0.0001 is 0.01 and is raised to 0.1; the
    // root of 400 is 20 and is cut to 10.
    for (const Case test : { Case { 4.0f, 2.0f }, Case { 0.0001f, 0.1f }, Case { 400.0f, 10.0f } }) {
        SCOPED_TRACE(test.distance);
        engine::Ref<CameraDistanceScaler> scaler;
        Build([&](engine::Scene&) {
            engine::SceneObject& camera = Object("Camera");
            camera.AddComponent<engine::Camera>();
            camera.AddComponent<MainCamera>();
            engine::SceneObject& pin = Object("Pin");
            // The camera keeps its default place at the origin, so the z coordinate alone is the
            // distance.
            pin.transform().setPosition({ 0.0f, 0.0f, test.distance });
            scaler = engine::Ref<CameraDistanceScaler>(pin.AddComponent<CameraDistanceScaler>());
        });
        EXPECT_NEAR(scaler->transform().localScale().y, test.scale, Tolerance);
        // The limits apply to the scale only: the distance stays raw, 400 even where the scale
        // stops at 10.
        EXPECT_NEAR(scaler->distance, test.distance, Tolerance);
    }
}

TEST_F(SpatialHelpersTest, KeepGlobalScaleHoldsTheWorldScaleWhileTheParentScales)
{
    engine::Ref<engine::Transform> parent;
    engine::Ref<KeepGlobalScale> keeper;
    Build([&](engine::Scene&) {
        engine::SceneObject& holder = Object("Parent");
        parent = engine::Ref<engine::Transform>(holder.transform());
        engine::SceneObject& child = Object("Child", &holder.transform());
        // The parent still has scale 1 here, so the world scale to hold is (1, 3, 1), taken before
        // the parent changes.
        child.transform().setLocalScale({ 1.0f, 3.0f, 1.0f });
        keeper = engine::Ref<KeepGlobalScale>(child.AddComponent<KeepGlobalScale>());
    });
    // The local scale is the target divided by the parent's scale: 1 / 2, 3 / 2 and 1 / 4. It is
    // corrected during a frame, hence the step before the checks.
    parent->setLocalScale({ 2.0f, 2.0f, 4.0f });
    app.StepFrame();
    ExpectNear(keeper->transform().localScale(), { 0.5f, 1.5f, 0.25f });
    ExpectNear(keeper->transform().worldScale(), { 1.0f, 3.0f, 1.0f });
    // A new target applies at once, without a frame: 4 / 2, 4 / 2 and 4 / 4.
    keeper->SetTargetScale({ 4.0f, 4.0f, 4.0f });
    ExpectNear(keeper->transform().localScale(), { 2.0f, 2.0f, 1.0f });
}

TEST_F(SpatialHelpersTest, LookAtCameraWithYOnlyNeverTiltsAndFacesTheCamera)
{
    engine::Ref<engine::Transform> camera;
    engine::Ref<LookAtCamera> look;
    Build([&](engine::Scene&) {
        engine::SceneObject& cameraObject = Object("Camera");
        cameraObject.AddComponent<engine::Camera>();
        cameraObject.AddComponent<MainCamera>();
        camera = engine::Ref<engine::Transform>(cameraObject.transform());
        look = engine::Ref<LookAtCamera>(Object("Label").AddComponent<LookAtCamera>());
    });
    // The cameras stand far above or below the label, where a full look-at would tilt it strongly.
    // Each keeps some sideways offset, because directly overhead there would be no level direction
    // to normalize.
    for (Vec3 position : { Vec3 { 0.0f, 50.0f, -1.0f }, Vec3 { 3.0f, 10.0f, 0.5f }, Vec3 { -2.0f, -30.0f, 2.0f } }) {
        camera->setPosition(position);
        app.StepFrame();
        const engine::Transform& label = look->transform();
        // The label sits at the origin, so the direction away from the camera is the negated
        // position without its height. For (0, 50, -1) that gives (0, 0, 1).
        ExpectNear(label.up(), Vec3::Up());
        // Its forward points away from the camera, level: its front shows to the camera.
        const Vec3 away = engine::Normalized(Vec3 { -position.x, 0.0f, -position.z });
        ExpectNear(label.forward(), away);
    }
}

TEST_F(SpatialHelpersTest, MainCameraLooksAgainAfterItsCameraIsDisabled)
{
    engine::Ref<MainCamera> first;
    engine::Ref<engine::Transform> second;
    Build([&](engine::Scene&) {
        engine::SceneObject& a = Object("First");
        a.AddComponent<engine::Camera>();
        first = engine::Ref<MainCamera>(a.AddComponent<MainCamera>());
        engine::SceneObject& b = Object("Second");
        b.transform().setEuler({ 90.0f, 0.0f, 0.0f }); // straight down
        b.AddComponent<engine::Camera>();
        b.AddComponent<MainCamera>();
        second = engine::Ref<engine::Transform>(b.transform());
    });
    EXPECT_EQ(MainCamera::Transform(), &first->transform());
    ExpectNear(MainCamera::flatForward(), Vec3::Forward());
    // No frame is stepped after this, so the next call itself must notice that the remembered
    // camera is inactive and find the second one.
    first->sceneObject().setActive(false);
    EXPECT_EQ(MainCamera::Transform(), second.get());
    EXPECT_EQ(MainCamera::Camera(), second->sceneObject().GetComponent<engine::Camera>());
    ExpectNear(MainCamera::flatForward(), {}); // nothing level is left when looking straight down
}

TEST_F(SpatialHelpersTest, ConstrainedLookAtKeepsFrozenAxesAtTheirStartingAngles)
{
    engine::Ref<ConstrainedLookAt> look;
    Build([&](engine::Scene&) {
        engine::SceneObject& target = Object("Target");
        target.transform().setPosition({ 10.0f, 10.0f, 10.0f });
        engine::SceneObject& turret = Object("Turret");
        turret.transform().setEuler({ 0.0f, 0.0f, 0.0f });
        auto& component = turret.AddComponent<ConstrainedLookAt>();
        // Target and frozen axis are set inside the build callback, before the frame in which the
        // component starts and takes its starting angles.
        component.target = engine::Ref<engine::Transform>(target.transform());
        component.freezeX = true;
        look = engine::Ref<ConstrainedLookAt>(component);
    });
    app.StepFrame();
    const Vec3 euler = look->transform().euler();
    EXPECT_NEAR(euler.x, 0.0f, 1e-3f); // frozen: no tilt towards the raised target
    // Equal offsets of 10 in x and z give a yaw of 45 degrees. Without the frozen axis the turret
    // would also tilt by about 35 degrees to reach the height of 10.
    EXPECT_NEAR(euler.y, 45.0f, 1e-3f);
}

} // namespace
} // namespace podium
