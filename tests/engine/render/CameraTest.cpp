#include "engine/render/Camera.h"

#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Quat.h"
#include "engine/render/Render.h"
#include "engine/render/RenderTexture.h"
#include "engine/testing/HeadlessApp.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

constexpr float Tolerance = 1e-4f;

class CameraTest : public ::testing::Test {
protected:
    CameraTest()
    {
        Render::SetWindowSize(800, 400);
        app.LoadScene([this](Scene& scene) {
            camera = Ref<Camera>(scene.CreateObject("camera").AddComponent<Camera>());
        });
    }
    ~CameraTest() override { Render::ResetForTesting(); }

    testing::HeadlessApp app;
    Ref<Camera> camera;
};

TEST_F(CameraTest, TakesTheAspectFromTheWindowOrTheTargetUnlessSet)
{
    EXPECT_FLOAT_EQ(camera->aspect(), 2.0f);
    camera->setTarget(RenderTexture::Create(300, 600));
    EXPECT_FLOAT_EQ(camera->aspect(), 0.5f);
    EXPECT_EQ(camera->pixelWidth(), 300);
    camera->setAspect(1.5f);
    EXPECT_FLOAT_EQ(camera->aspect(), 1.5f);
    camera->ResetAspect();
    EXPECT_FLOAT_EQ(camera->aspect(), 0.5f);
}

TEST_F(CameraTest, HorizontalFieldOfViewFollowsTheAspect)
{
    const struct {
        float fovY, aspect, fovX;
    } cases[] = {
        { 90.0f, 1.0f, 90.0f },
        { 60.0f, 2.0f,
            2.0f * std::atan(std::tan(30.0f * 3.14159265f / 180.0f) * 2.0f) * 180.0f / 3.14159265f },
        { 90.0f, 0.5f, 53.130102f },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.fovY);
        camera->setFovY(test.fovY);
        camera->setAspect(test.aspect);
        EXPECT_NEAR(camera->fovX(), test.fovX, 1e-3f);
    }
}

TEST_F(CameraTest, ViewportRaysSpanTheFieldOfView)
{
    camera->setFovY(90.0f); // t = tan(45°) = 1
    camera->setAspect(2.0f);
    const struct {
        const char* name;
        Vec2 viewport;
        Vec3 direction;
    } cases[] = {
        { "centre", { 0.5f, 0.5f }, { 0, 0, 1 } },
        { "top edge", { 0.5f, 1.0f }, Normalized(Vec3 { 0, 1, 1 }) },
        { "bottom-left", { 0.0f, 0.0f }, Normalized(Vec3 { -2, -1, 1 }) },
        { "right edge", { 1.0f, 0.5f }, Normalized(Vec3 { 2, 0, 1 }) },
    };
    camera->transform().setPosition({ 1, 2, 3 });
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const Ray ray = camera->ViewportRay(test.viewport);
        EXPECT_TRUE(ApproxEqual(ray.origin, Vec3(1, 2, 3), Tolerance));
        EXPECT_TRUE(ApproxEqual(ray.direction, test.direction, Tolerance));
    }
    // Turned 90° about Y the camera looks along +X.
    camera->transform().setRotation(Quat::FromAxisAngle(Vec3::Up(), 90.0f));
    EXPECT_TRUE(ApproxEqual(camera->ViewportRay({ 0.5f, 0.5f }).direction, Vec3(1, 0, 0), Tolerance));
    EXPECT_TRUE(
        ApproxEqual(camera->ViewportRay({ 1.0f, 0.5f }).direction, Normalized(Vec3 { 1, 0, -2 }), Tolerance));
}

TEST_F(CameraTest, ScreenRaysUsePixelsFromTheBottomLeft)
{
    camera->setFovY(90.0f);
    const Ray centre = camera->ScreenRay({ 400, 200 });
    EXPECT_TRUE(ApproxEqual(centre.direction, Vec3(0, 0, 1), Tolerance));
    const Ray top = camera->ScreenRay({ 400, 400 });
    EXPECT_TRUE(ApproxEqual(top.direction, Normalized(Vec3 { 0, 1, 1 }), Tolerance));
}

TEST_F(CameraTest, WorldToScreenInvertsScreenRays)
{
    camera->setFovY(50.0f);
    camera->transform().setPosition({ -2, 1, 0.5f });
    camera->transform().setRotation(Quat::FromEuler(10.0f, 35.0f, 5.0f));
    const Vec2 points[] = { { 400, 200 }, { 0, 0 }, { 800, 400 }, { 123, 345 }, { 700, 20 } };
    for (Vec2 point : points) {
        SCOPED_TRACE(std::to_string(point.x) + "," + std::to_string(point.y));
        const Ray ray = camera->ScreenRay(point);
        const Vec3 world = ray.GetPoint(7.0f);
        const Vec3 screen = camera->WorldToScreen(world);
        EXPECT_NEAR(screen.x, point.x, 1e-2f);
        EXPECT_NEAR(screen.y, point.y, 1e-2f);
        // z is the depth along the camera's forward axis, not the distance along the ray.
        EXPECT_NEAR(
            screen.z, Dot(world - camera->transform().position(), camera->transform().forward()), 1e-3f);
        const Vec3 viewport = camera->WorldToViewport(world);
        EXPECT_NEAR(viewport.x, point.x / 800.0f, 1e-4f);
        EXPECT_TRUE(ApproxEqual(camera->ViewportToWorld(viewport), world, 1e-3f));
    }
}

TEST_F(CameraTest, PointsBehindTheCameraHaveNegativeDepth)
{
    EXPECT_LT(camera->WorldToScreen({ 0, 0, -5 }).z, 0.0f);
    EXPECT_GT(camera->WorldToScreen({ 0, 0, 5 }).z, 0.0f);
    const Vec3 inPlane = camera->WorldToViewport({ 3, 0, 0 });
    EXPECT_TRUE(std::isfinite(inPlane.x) && std::isfinite(inPlane.y));
}

TEST_F(CameraTest, ProjectionMapsNearAndFarToTheDepthRange)
{
    camera->setNear(0.5f);
    camera->setFar(50.0f);
    camera->transform().setPosition({ 0, 0, -1 });
    const Mat4 viewProjection = camera->projection() * camera->worldToCamera();
    const Vec4 nearPoint = viewProjection * Vec4 { 0, 0, -0.5f, 1 };
    const Vec4 farPoint = viewProjection * Vec4 { 0, 0, 49.0f, 1 };
    EXPECT_NEAR(nearPoint.z / nearPoint.w, -1.0f, 1e-4f);
    EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-4f);
}

TEST_F(CameraTest, ListsEnabledCamerasByOrder)
{
    Ref<Camera> second;
    Ref<Camera> disabled;
    Ref<Camera> first;
    app.LoadScene([&](Scene& scene) {
        second = Ref<Camera>(scene.CreateObject("second").AddComponent<Camera>());
        disabled = Ref<Camera>(scene.CreateObject("disabled").AddComponent<Camera>());
        first = Ref<Camera>(scene.CreateObject("first").AddComponent<Camera>());
    });
    second->setOrder(5);
    first->setOrder(-1);
    disabled->setEnabled(false);
    const auto cameras = Camera::AllByOrder();
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_EQ(cameras[0], first.get());
    EXPECT_EQ(cameras[1], second.get());
}

} // namespace
} // namespace engine
