/*
 * Checks plane detection and ray casting against the floor plane that appears when the app runs
 * headless with AR support switched on. The fixture builds a session object holding the plane
 * manager and the ray caster, with the AR camera as its child. Each test enables the tracker
 * through StartTracking and steps frames before it looks at planes or hits. The expected distances
 * follow from the camera pose in the fixture, so changing its height, pitch or field of view means
 * working them out again.
 */
#include "engine/ar/ArPlanes.h"

#include "engine/ar/ArRayCaster.h"
#include "engine/ar/ArTracker.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/testing/HeadlessApp.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

using testing::HeadlessApp;

constexpr float Tolerance = 1e-3f;

HeadlessApp::Options Supported()
{
    HeadlessApp::Options options;
    options.config.features["ar.supported"] = true;
    return options;
}

// An AR camera 1.6 m up looking 60° down, vertical field of view 60°, on a 1080 × 1920 screen.
class ArPlanesTest : public ::testing::Test {
protected:
    ArPlanesTest()
    {
        app.LoadScene([this](Scene& scene) {
            SceneObject& session = scene.CreateObject("session");
            SceneObject& cameraObject = scene.CreateObject("camera", &session.transform());
            cameraObject.transform().setPosition({ 0, 1.6f, 0 });
            cameraObject.transform().setRotation(Quat::FromAxisAngle(Vec3::Right(), 60.0f));
            cameraObject.AddComponent<Camera>().setFovY(60.0f);
            cameraObject.AddComponent<ArCamera>();
            planes = Ref<ArPlanes>(session.AddComponent<ArPlanes>());
            caster = Ref<ArRayCaster>(session.AddComponent<ArRayCaster>());
        });
    }

    void StartTracking()
    {
        ArTracker::setEnabled(true);
        ASSERT_TRUE(app.RunUntil([] { return ArTracker::state() == ArState::Tracking; }, 10));
        // One more frame after Tracking is reached, so that detection has run: the ray cast test
        // queries the plane straight after this helper returns.
        app.StepFrame();
    }

    HeadlessApp app { Supported() };
    Ref<ArPlanes> planes;
    Ref<ArRayCaster> caster;
};

TEST_F(ArPlanesTest, DetectsOneFloorPlaneBelowTheCameraWhileTracking)
{
    EXPECT_TRUE(planes->planes().empty());
    StartTracking();
    // Several frames pass, yet exactly one plane is expected: the same floor must not be added
    // again on later frames.
    app.RunFrames(3);
    const auto found = planes->planes();
    ASSERT_EQ(found.size(), 1u);
    const ArPlane& plane = *found[0];
    EXPECT_NEAR(plane.center().y, 0.2f, Tolerance);
    EXPECT_NEAR(Dot(plane.normal(), Vec3::Up()), 1.0f, Tolerance);
    ASSERT_EQ(plane.boundary().size(), 4u);
    // Points are in the plane's own two axes. With a half extent of 1 m, 0.99 is inside and 1.01
    // outside, which agrees with the 2 m mesh width checked below.
    EXPECT_TRUE(plane.Contains({ 0.99f, -0.99f }));
    EXPECT_FALSE(plane.Contains({ 1.01f, 0.0f }));
    ASSERT_NE(plane.GetComponent<PlaneVisual>(), nullptr);
    EXPECT_TRUE(plane.GetComponent<PlaneVisual>()->enabled());
    ASSERT_NE(plane.GetComponent<MeshRenderer>(), nullptr);
    EXPECT_TRUE(plane.GetComponent<MeshRenderer>()->enabled());
    EXPECT_NEAR(plane.GetComponent<MeshRenderer>()->bounds().size().x, 2.0f, Tolerance);

    ArTracker::setEnabled(false); // tracking ends: the planes go
    app.RunFrames(2);
    EXPECT_TRUE(planes->planes().empty());
}

TEST_F(ArPlanesTest, DetectionOffFindsNothingNew)
{
    planes->setEnabled(false);
    StartTracking();
    app.RunFrames(3);
    EXPECT_TRUE(planes->planes().empty());
    planes->setEnabled(true);
    app.StepFrame();
    EXPECT_EQ(planes->planes().size(), 1u);
    planes->setEnabled(false); // found planes stay while tracking
    app.StepFrame();
    EXPECT_EQ(planes->planes().size(), 1u);
}

TEST_F(ArPlanesTest, RayCastsHitInsideThePlaneNearestFirst)
{
    // Starts with a stale hit in the list, so the empty check shows that a failed cast clears its
    // output.
    std::vector<ArHit> hits { ArHit {} };
    EXPECT_FALSE(caster->RayCast({ 540, 960 }, hits)); // not tracking yet
    EXPECT_TRUE(hits.empty());
    StartTracking();

    ASSERT_TRUE(caster->RayCast({ 540, 960 }, hits));
    ASSERT_EQ(hits.size(), 1u);
    // The camera at 1.6 m is 1.4 m above the floor at 0.2 m. Looking 60° down, the ray is 1.4 /
    // sin 60° = 1.617 m long and lands 1.617 × cos 60° = 0.81 m ahead, within the 1 m half extent.
    const float expectedDistance = 1.4f / std::sin(60.0f * 3.14159265f / 180.0f);
    EXPECT_NEAR(hits[0].distance, expectedDistance, Tolerance);
    EXPECT_NEAR(hits[0].pose.position.y, 0.2f, Tolerance);
    EXPECT_NEAR(hits[0].pose.position.z, expectedDistance * 0.5f, Tolerance);
    EXPECT_NEAR(Dot(hits[0].pose.rotation * Vec3::Up(), Vec3::Up()), 1.0f, Tolerance);
    EXPECT_TRUE(hits[0].plane);

    // The top of the screen looks 30° down: the floor is met 2.4 m ahead, past the plane's edge.
    EXPECT_FALSE(caster->RayCast({ 540, 1919 }, hits, ArHitFilter::InsidePolygon));
    ASSERT_TRUE(caster->RayCast({ 540, 1919 }, hits, ArHitFilter::PlaneInfinite));
    EXPECT_GT(hits[0].pose.position.z, 2.0f);
}

} // namespace
} // namespace engine
