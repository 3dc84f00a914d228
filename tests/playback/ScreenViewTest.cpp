/*
 * Drives the 360-degree screen rotator and the full-screen handler through a test app and checks
 * the state they leave behind. The rotator tests inject touches frame by frame, as a drag or a
 * pinch, then read yaw, pitch and the camera's field of view. The handler tests build a small
 * scene whose buttons log their clicks, press them directly or through the Escape key, and check
 * render target, parent and orientation. Input is injected first and a frame stepped after it,
 * before any result is read.
 */
#include "playback/FullscreenHandler.h"
#include "playback/ScreenCameraRotator.h"

#include "ModelViewTestSupport.h"
#include "engine/platform/AndroidBridge.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Image.h"
#include "toolkit/UiButton.h"

#include <gtest/gtest.h>

namespace podium {
namespace {

using engine::Vec2;
using engine::testing::PointerAction;

// Drags start here and pinches are centred here, in pixels. Later positions are not clamped to the
// screen: ten steps of 400 downwards end at y = 5790.
constexpr Vec2 ScreenPoint { 540.0f, 1790.0f };

class ScreenCameraRotatorTest : public testing::ModelViewTest {
protected:
    void SetUp() override
    {
        // The view must be built before its parts can be switched on. Drags turn the camera only
        // while the 360 renderer is enabled, as the flat-content test shows by turning it off
        // again.
        BuildView();
        parts.rendererScreen360->setEnabled(true);
        engine::Input::setTouchEnabled(true);
    }
    ScreenCameraRotator& rotator() { return *parts.rotator.get(); }
    engine::Camera& camera() { return *parts.cameraScreens.get(); }

    // Drags one finger by `step` per frame for `frames` frames.
    void Drag(Vec2 step, int frames)
    {
        Vec2 position = ScreenPoint;
        app.InjectTouch(1, engine::TouchPhase::Down, position);
        app.StepFrame();
        // Each move gets a frame of its own, so the rotator sees `frames` separate deltas of
        // `step` instead of one big jump.
        for (int frame = 0; frame < frames; ++frame) {
            position += step;
            app.InjectTouch(1, engine::TouchPhase::Moved, position);
            app.StepFrame();
        }
        // The finger lifts where it last moved, so the release adds no delta and the whole drag is
        // exactly `step` times `frames`.
        app.InjectTouch(1, engine::TouchPhase::Up, position);
        app.StepFrame();
    }
    // Two fingers whose spread grows by `factor` per frame.
    void Pinch(float factor, int frames)
    {
        float half = 60.0f;
        // Captures `half` by reference, so each call places the fingers at the current spread and
        // not at the starting one.
        const auto fingers = [&](engine::TouchPhase phase) {
            app.InjectTouch(1, phase, ScreenPoint - Vec2 { half, 0.0f });
            app.InjectTouch(2, phase, ScreenPoint + Vec2 { half, 0.0f });
        };
        fingers(engine::TouchPhase::Down);
        app.StepFrame();
        for (int frame = 0; frame < frames; ++frame) {
            // Multiplying keeps the ratio between two frames at `factor`: with 3 the half spread
            // runs 60, 180, 540, 1620, 4860.
            half *= factor;
            fingers(engine::TouchPhase::Moved);
            app.StepFrame();
        }
        fingers(engine::TouchPhase::Up);
        app.StepFrame();
    }
};

TEST_F(ScreenCameraRotatorTest, TurnsSlowerWhenZoomedIn)
{
    struct Case {
        float fieldOfView;
        float factor;
    };
    // The expected factor is 0.5 at 10 degrees and 1.5 at 120, and the midpoint 65 gives 0.5 + 55
    // / 110 = 1. The cases at 5 and 150 lie outside that span and take the value of the nearer
    // end.
    for (const Case test : { Case { 10.0f, 0.5f }, Case { 120.0f, 1.5f }, Case { 65.0f, 1.0f }, Case { 5.0f, 0.5f },
             Case { 150.0f, 1.5f } }) {
        SCOPED_TRACE(test.fieldOfView);
        EXPECT_NEAR(ScreenCameraRotator::ZoomFactor(test.fieldOfView), test.factor, 1e-5f);
        // A drag at that zoom turns the yaw by pixels times speed times frame time times the factor.
        rotator().ResetView();
        camera().setFovY(test.fieldOfView);
        // Dragging left raises the yaw. The 60 pixels count as 30 at a factor of 0.5 and as 90 at
        // 1.5, before speed and frame time are applied.
        Drag({ -20.0f, 0.0f }, 3);
        EXPECT_NEAR(rotator().camYaw(), 3 * 20.0f * rotator().screenRotateSpeed * app.frameTime() * test.factor, 1e-3f);
    }
}

TEST_F(ScreenCameraRotatorTest, PitchStopsAtTheVerticalsAndTheFieldOfViewStaysWithinItsRange)
{
    Drag({ 0.0f, 400.0f }, 10);
    EXPECT_FLOAT_EQ(rotator().camPitch(), 90.0f);
    // Twice the frames of the first drag, because the pitch now has to cross the whole range from
    // 90 down to -90.
    Drag({ 0.0f, -400.0f }, 20);
    EXPECT_FLOAT_EQ(rotator().camPitch(), -90.0f);
    // The transform reports a pitch of -90 as the equivalent positive angle, 360 - 90 = 270.
    EXPECT_NEAR(camera().transform().euler().x, 270.0f, 1e-3f);
    Drag({ -900.0f, 0.0f }, 10);
    EXPECT_GT(rotator().camYaw(), 360.0f); // the yaw has no bound

    // Spreading the fingers narrows the field of view and closing them widens it. The second pinch
    // starts from the minimum, so it needs enough frames to reach the other limit.
    Pinch(3.0f, 4);
    EXPECT_FLOAT_EQ(camera().fovY(), ScreenCameraRotator::MinFieldOfView);
    Pinch(0.3f, 6);
    EXPECT_FLOAT_EQ(camera().fovY(), ScreenCameraRotator::MaxFieldOfView);
    // Starts between the two limits, where a drift in either direction would show.
    camera().setFovY(70.0f);
    Pinch(1.0f, 3); // fingers held still: a ratio of exactly 1
    EXPECT_FLOAT_EQ(camera().fovY(), 70.0f);
}

TEST_F(ScreenCameraRotatorTest, DoesNothingForFlatContentOrALoadedModelAndResetsWithTheSession)
{
    parts.rendererScreen360->setEnabled(false);
    Drag({ 30.0f, 30.0f }, 3);
    EXPECT_EQ(rotator().camYaw(), 0.0f);
    parts.rendererScreen360->setEnabled(true);

    engine::FakeModelImporter::Install().SetModel("box.obj", [](engine::SceneObject& root) {
        engine::Scene::Current().CreateObject("Body", &root.transform()).AddComponent<engine::MeshRenderer>().setMesh(
            engine::Mesh::Cube());
    });
    testing::LoadJournal journal;
    Load(testing::ModelItem(), "box.obj", journal, false);
    ASSERT_TRUE(app.RunUntil([&] { return view().isLoaded(); }, 60));
    Drag({ 30.0f, 30.0f }, 3);
    EXPECT_EQ(rotator().camYaw(), 0.0f);
    // The model has to go before the loop below, whose drags must turn the view again.
    view().Destroy();

    // Every step of the session puts the view back to straight ahead at 90 degrees.
    struct Reset {
        const char* name;
        std::function<void()> send;
    };
    // Each entry sends one session event through a callable, so the same checks run for all five
    // although their arguments differ.
    const Reset resets[] = {
        { "images loaded", [] { Events::Session::ImagesLoaded().Send(); } },
        { "playlist loaded", [] { Events::Session::LoadPlaylist().Send(nullptr); } },
        { "playlist stopped", [] { Events::Session::StopPlaylist().Send(); } },
        { "content played", [] { Events::Session::PlayContent().Send(nullptr); } },
        { "content stopped", [] { Events::Session::StopContent().Send(); } },
    };
    for (const auto& reset : resets) {
        SCOPED_TRACE(reset.name);
        // Yaw and field of view are both moved off their defaults first; without that, an event
        // that resets nothing would pass. Dragging right turns the yaw negative, so the guard asks
        // only for a value other than zero.
        Drag({ 30.0f, 30.0f }, 3);
        camera().setFovY(40.0f);
        ASSERT_NE(rotator().camYaw(), 0.0f);
        reset.send();
        EXPECT_EQ(rotator().camYaw(), 0.0f);
        EXPECT_EQ(rotator().camPitch(), 0.0f);
        EXPECT_FLOAT_EQ(camera().fovY(), 90.0f);
        // Checks the camera itself as well as the stored angles. No frame runs between the event
        // and the checks, so the reset must finish inside the event handler.
        EXPECT_EQ(camera().transform().localRotation(), engine::Quat::Identity());
    }
}

// A full-screen handler with all four buttons and both panels, as a screen would set it up.
class FullscreenHandlerTest : public testing::ModelViewTest {
protected:
    void BuildHandler()
    {
        // All boxes share one position and size. The overlap does no harm, because the tests call
        // Click on a button instead of touching the screen.
        Build([this](engine::Transform& root) {
            const auto rect = [&](const char* name) {
                return engine::Ref<engine::RectTransform>(testing::RectOf(testing::Box(root, name, { 100, 100 }, { 50, 50 })));
            };
            const auto button = [&](const char* name) {
                engine::SceneObject& object = testing::Box(root, name, { 100, 100 }, { 50, 50 });
                object.AddComponent<engine::CanvasGroup>();
                auto& added = object.AddComponent<UiButton>();
                // The log entry comes from the button's own click event, which lets a test tell a
                // press of the exit button from a direct change of state. The captured `name`
                // pointer stays valid because the callers pass string literals.
                added.onClick.Subscribe([this, name] { clicks.push_back(name); });
                return engine::Ref<UiButton>(added);
            };
            auto& camera = engine::Scene::Current().CreateObject("Camera").AddComponent<engine::Camera>();
            auto& image = engine::CreateUiObject("Picture", &root).AddComponent<engine::RawImage>();
            auto& component = engine::Scene::Current().CreateObject("Fullscreen").AddComponent<FullscreenHandler>();
            component.rectScreen = engine::Ref<engine::RectTransform>(testing::RectOf(image));
            component.rectParentDef = rect("ParentDef");
            component.rectParentFullScreen = rect("ParentFull");
            component.rectPreview = rect("Preview");
            component.rectPreviewParentDef = rect("PreviewDef");
            component.rectPreviewParentFullScreen = rect("PreviewFull");
            component.imageScreen = engine::Ref<engine::RawImage>(image);
            component.cameraScreens = engine::Ref<engine::Camera>(camera);
            component.buttonFullscreenEnter = button("Enter");
            component.buttonFullscreenExit = button("Exit");
            component.buttonFullscreenPreviewEnter = button("PreviewEnter");
            component.buttonFullscreenPreviewExit = button("PreviewExit");
            handler = engine::Ref<FullscreenHandler>(component);
        });
    }
    void Back()
    {
        // Press and release fall in separate frames, and the key is up again at the end, so a
        // later Back is a new press.
        app.InjectKey(engine::Key::Escape, engine::ButtonAction::Down);
        app.StepFrame();
        app.InjectKey(engine::Key::Escape, engine::ButtonAction::Up);
        app.StepFrame();
    }

    engine::Ref<FullscreenHandler> handler;
    // Collects button names in click order over the whole test, so tests clear it before the step
    // they want to observe.
    std::vector<std::string> clicks;
};

TEST_F(FullscreenHandlerTest, SizesItsPicturesOnceFromTheScreen)
{
    struct Case {
        int32_t width, height;
        int32_t windowWidth, windowHeight, fullWidth, fullHeight;
    };
    // The window picture is as wide as the shorter screen side; the full-screen one is the longer
    // side by the shorter, whichever way the screen is held. Half of the odd side 1081 is 540.5,
    // and the expected height is 540.
    const Case cases[] = {
        { 1920, 1080, 1080, 540, 1920, 1080 },
        { 1080, 1920, 1080, 540, 1920, 1080 },
        { 1080, 2340, 1080, 540, 2340, 1080 },
        { 1081, 2000, 1081, 540, 2000, 1081 },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::to_string(test.width) + "x" + std::to_string(test.height));
        // The screen size must be in place before the handler is built, because the pictures are
        // sized once and ignore later changes.
        app.SetScreenSize(test.width, test.height);
        app.StepFrame();
        BuildHandler();
        const auto& window = *handler->windowTexture();
        const auto& full = *handler->fullScreenTexture();
        EXPECT_EQ(window.width(), test.windowWidth);
        EXPECT_EQ(window.height(), test.windowHeight);
        EXPECT_EQ(full.width(), test.fullWidth);
        EXPECT_EQ(full.height(), test.fullHeight);
        EXPECT_EQ(window.depthBits(), 16);
        // Camera and image must share one texture: what the camera renders into is what the image
        // shows.
        EXPECT_EQ(handler->cameraScreens->target(), handler->windowTexture());
        EXPECT_EQ(handler->imageScreen->texture(), std::static_pointer_cast<engine::Texture>(handler->windowTexture()));
        // Turning the screen later leaves them as they are.
        app.SetScreenSize(test.height, test.width);
        app.StepFrame();
        EXPECT_EQ(handler->windowTexture()->width(), test.windowWidth);
    }
}

TEST_F(FullscreenHandlerTest, EntersAndLeavesRestoringTheOrientationTheDeviceWants)
{
    for (const bool autoRotation : { false, true }) {
        SCOPED_TRACE(autoRotation ? "auto-rotation on" : "auto-rotation off");
        // The setting has to be written before the exit click, since it decides whether leaving
        // yields Auto or Portrait.
        engine::AndroidBridge::SetSetting("accelerometer_rotation", autoRotation ? 1 : 0);
        BuildHandler();
        handler->buttonFullscreenEnter->Click();
        EXPECT_TRUE(handler->isFullScreen());
        EXPECT_EQ(engine::Screen::orientation(), engine::ScreenOrientation::LandscapeLeft);
        EXPECT_EQ(handler->cameraScreens->target(), handler->fullScreenTexture());
        EXPECT_EQ(handler->rectScreen->parent(), handler->rectParentFullScreen.get());
        handler->buttonFullscreenExit->Click();
        EXPECT_FALSE(handler->isFullScreen());
        EXPECT_EQ(engine::Screen::orientation(),
            autoRotation ? engine::ScreenOrientation::Auto : engine::ScreenOrientation::Portrait);
        EXPECT_EQ(handler->cameraScreens->target(), handler->windowTexture());
        EXPECT_EQ(handler->rectScreen->parent(), handler->rectParentDef.get());
        EXPECT_EQ(handler->rectScreen->sizeDelta(), (Vec2 { 0.0f, 0.0f }));
    }
}

TEST_F(FullscreenHandlerTest, TheBackKeyLeavesThroughTheExitButtonsEvenAfterThePreviewWasLeft)
{
    BuildHandler();
    Back();
    EXPECT_TRUE(clicks.empty()); // not in full screen: the key is not watched

    handler->buttonFullscreenEnter->Click();
    handler->buttonFullscreenPreviewEnter->Click();
    // Leaving the preview must not end the key watch of the full screen that is still open
    // underneath.
    handler->buttonFullscreenPreviewExit->Click();
    EXPECT_FALSE(handler->isFullScreenPreview());
    clicks.clear();
    Back();
    EXPECT_EQ(clicks, std::vector<std::string> { "Exit" });
    EXPECT_FALSE(handler->isFullScreen());

    // The preview is entered here without the full screen, so Back has to press the preview's exit
    // button and not the other one.
    handler->buttonFullscreenPreviewEnter->Click();
    clicks.clear();
    Back();
    EXPECT_EQ(clicks, std::vector<std::string> { "PreviewExit" });
    EXPECT_FALSE(handler->isFullScreenPreview());
    EXPECT_EQ(handler->rectPreview->parent(), handler->rectPreviewParentDef.get());
}

} // namespace
} // namespace podium
