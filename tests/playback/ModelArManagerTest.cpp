#include "playback/ModelArManager.h"

#include "ModelViewTestSupport.h"
#include "engine/ar/ArPlanes.h"
#include "engine/ar/ArTracker.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ShadowProjector.h"
#include "toolkit/UiCanvas.h"

#include <gtest/gtest.h>

namespace podium {
namespace {

using engine::Vec2;
using engine::Vec3;

constexpr float Tolerance = 1e-3f;

class ModelArManagerTest : public testing::ModelViewTest {
protected:
    void Start(bool supported)
    {
        engine::ArTracker::SetSupportedForTesting(supported);
        BuildView();
        app.RunFrames(3); // the availability check takes a frame
    }
    ModelArManager& ar() { return *parts.arManager.get(); }
    void LoadBox()
    {
        engine::FakeModelImporter::Install().SetModel("box.obj", [](engine::SceneObject& root) {
            engine::Scene::Current().CreateObject("Body", &root.transform()).AddComponent<engine::MeshRenderer>().setMesh(
                engine::Mesh::Cube());
        });
        testing::LoadJournal journal;
        Load(testing::ModelItem(), "box.obj", journal, false);
        ASSERT_TRUE(app.RunUntil([&] { return view().isLoaded(); }, 60));
    }
    void Click(const char* id) { UiButtons::Send(id, UiButtons::EventType::CLICK); }
    // Enters and waits until the simulated floor lies under the screen centre.
    void EnterAndSeek()
    {
        Click("AR_START");
        ASSERT_TRUE(app.RunUntil([&] { return ar().hitted(); }, 30));
        app.StepFrame(); // the controls follow the last frame's ray cast
    }
    void Pinch(float factor, int frames)
    {
        engine::Input::setTouchEnabled(true);
        const Vec2 centre { 540.0f, 900.0f };
        float half = 60.0f;
        const auto fingers = [&](engine::TouchPhase phase) {
            app.InjectTouch(1, phase, centre - Vec2 { half, 0.0f });
            app.InjectTouch(2, phase, centre + Vec2 { half, 0.0f });
        };
        fingers(engine::TouchPhase::Down);
        app.StepFrame();
        for (int frame = 0; frame < frames; ++frame) {
            half *= factor;
            fingers(engine::TouchPhase::Moved);
            app.StepFrame();
        }
        fingers(engine::TouchPhase::Up);
        app.StepFrame();
    }
};

TEST_F(ModelArManagerTest, WithoutArSupportTheStartButtonGoesAndTheLineIsLoggedOnce)
{
    Start(false);
    EXPECT_FALSE(ar().goButtonAr->activeSelf());
    EXPECT_EQ(app.log().Count("[INFO] [ModelArManager] AR Unsupported"), 1);
    EXPECT_FALSE(app.log().Contains("AR Supported"));
    EXPECT_FALSE(ar().enabled());
}

TEST_F(ModelArManagerTest, TheSimulatedFloorTakesTheModelAtItsPoseFacingAwayFromTheCamera)
{
    Start(true);
    EXPECT_TRUE(ar().goButtonAr->activeSelf());
    EXPECT_TRUE(app.log().Contains("[INFO] [ModelArManager] AR Supported"));
    LoadBox();
    const float floorY = view().transFloor->localPosition().y;

    EnterAndSeek();
    EXPECT_TRUE(engine::ArTracker::enabled()); // the session runs while the view is open
    EXPECT_TRUE(app.log().Contains("[DEBUG] [ModelArManager] AR state [Tracking]"));
    EXPECT_TRUE(ar().planeManager->enabled());
    EXPECT_TRUE(ar().transPlacer->sceneObject().activeSelf());
    EXPECT_TRUE(ar().goButtonPlace->activeSelf());
    EXPECT_FALSE(ar().transParent->sceneObject().activeSelf()); // hidden until placed
    const Vec3 placerAt = ar().transPlacer->position();

    Click("AR_PLACE");
    app.StepFrame();
    EXPECT_TRUE(ar().placed());
    EXPECT_FALSE(ar().planeManager->enabled());
    engine::Transform& anchor = *ar().transParent.get();
    EXPECT_TRUE(anchor.sceneObject().activeSelf());
    EXPECT_NEAR(anchor.position().x, placerAt.x, Tolerance);
    EXPECT_NEAR(anchor.position().y, placerAt.y, Tolerance);
    EXPECT_NEAR(anchor.position().z, placerAt.z, Tolerance);
    const Vec3 flat = FlatForward(*ar().transCamera.get());
    EXPECT_NEAR(engine::Dot(anchor.forward(), flat), 1.0f, Tolerance);
    EXPECT_NEAR(anchor.up().y, 1.0f, Tolerance);
    // The model view's parent hangs under the anchor, turned half round and raised onto the plane.
    engine::Transform& modelParent = *view().transParent.get();
    EXPECT_EQ(modelParent.parent(), &anchor);
    EXPECT_NEAR(modelParent.localEuler().y, 180.0f, Tolerance);
    EXPECT_NEAR(modelParent.localPosition().y, -floorY, Tolerance);
    EXPECT_TRUE(ar().goButtonReplace->activeSelf());
    EXPECT_FALSE(ar().goButtonPlace->activeSelf());

    // Pinching in the placed state stays within 0.1 and 10.
    Pinch(3.0f, 4);
    EXPECT_NEAR(anchor.localScale().x, 10.0f, 1e-4f);
    EXPECT_NEAR(ar().shadowProjector->size(), 10.0f, 1e-4f);
    Pinch(0.2f, 4);
    EXPECT_NEAR(anchor.localScale().x, 0.1f, 1e-4f);
}

TEST_F(ModelArManagerTest, TheBackKeyLeavesLikeCloseAndEnteringAgainSeeksAfresh)
{
    Start(true);
    LoadBox();
    EnterAndSeek();
    Click("AR_PLACE");
    app.StepFrame();
    ASSERT_TRUE(ar().placed());
    ASSERT_TRUE(ar().canvasAr->isShowed());

    app.InjectKey(engine::Key::Escape, engine::ButtonAction::Down);
    app.StepFrame();
    app.InjectKey(engine::Key::Escape, engine::ButtonAction::Up);
    app.RunFrames(10);
    EXPECT_FALSE(ar().placed());
    EXPECT_FALSE(ar().enabled());
    EXPECT_FALSE(ar().canvasAr->isShowed());
    EXPECT_FALSE(engine::ArTracker::enabled());
    EXPECT_EQ(view().transParent->parent(), view().transScale.get()); // back in the model view's rig
    EXPECT_TRUE(view().goEnv->activeSelf());

    EnterAndSeek();
    EXPECT_FALSE(ar().placed());
    EXPECT_FALSE(ar().transParent->sceneObject().activeSelf());
    EXPECT_TRUE(ar().goButtonPlace->activeSelf());
    Click("AR_REPLACE"); // seeking already: stays seeking
    EXPECT_FALSE(ar().placed());

    // The screen turns while seeking: the ray still leaves from the middle of the new screen.
    app.SetScreenSize(1920, 1080);
    app.RunFrames(2);
    EXPECT_EQ(ar().screenCenter(), (Vec2 { 960.0f, 540.0f }));
}

} // namespace
} // namespace podium
