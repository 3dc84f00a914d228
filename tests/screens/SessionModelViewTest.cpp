// The model view on the session screen, in the whole main scene: a model entry tapped there is downloaded
// from the demo server, deciphered and imported by the real assimp importer, and its picture shows in the
// session's media area, drawn by the model camera with the model in it, under the presenter's mouse; it
// goes again when the content closes or another entry plays, full screen included.

#include "MainSceneFixture.h"

#include "content/crypto/Cryptor.h"
#include "content/model/ContentItem.h"
#include "engine/backend/assimp/AssimpImporter.h"
#include "engine/backend/headless/NullRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/Render.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Ui.h"
#include "playback/ContentPlayer.h"
#include "playback/FullscreenHandler.h"
#include "playback/ModelManager.h"
#include "screens/PlaylistContentListItem.h"
#include "screens/SessionDialog.h"
#include "toolkit/UiButton.h"
#include "toolkit/UiToggle.h"

namespace podium::testing {
namespace {

using engine::testing::PointerAction;

bool IsInside(const engine::SceneObject& object, const engine::SceneObject* root)
{
    for (const engine::Transform* at = &object.transform(); at; at = at->parent())
        if (&at->sceneObject() == root)
            return true;
    return false;
}

class SessionModelViewTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        engine::AssimpImporter::Install();
        ASSERT_TRUE(Cryptor::SetMasterKey(SampleFolder::Get().key()));
        auto backend = std::make_unique<engine::headless::NullRenderer>();
        renderer = backend.get();
        engine::Render::SetBackend(std::move(backend));
        SignInAndLoad();
        Events::Session::LoadPlaylist().Send(DemoPlaylist());
        app->RunFrames(2);
        // Signed in behind the screens' backs: the panels a sign-in would have closed go, leaving the
        // session on top as a presenter sees it.
        for (UiCanvas* panel : engine::FindAll<UiCanvas>())
            if (panel != Dialog().canvas.get() && panel->isShowed() && panel->sceneObject().name() != "ContentScreen")
                panel->Hide({}, /*force=*/true);
        // The session's panel takes the pointer once it has faded in.
        app->RunFor(0.5);
    }
    void TearDown() override
    {
        ScreensTest::TearDown();
        Cryptor::ClearMasterKey();
    }

    SessionDialog& Dialog() { return Find<SessionDialog>(); }
    ModelManager& Models() { return Find<ModelManager>(); }
    FullscreenHandler& Fullscreen() { return Find<FullscreenHandler>(); }
    engine::RawImage& Picture() { return *Fullscreen().imageScreen.get(); }
    engine::Rect PictureRect()
    {
        return dynamic_cast<engine::RectTransform&>(Picture().sceneObject().transform()).WorldBoundingRect();
    }

    // The row of the first entry whose visual is of the type.
    PlaylistContentListItem& RowOf(ContentType type)
    {
        for (auto* row : Dialog().rows())
            if (auto visual = row->item()->visual(); visual && visual->type == type)
                return *row;
        throw std::runtime_error("the demo playlist has no such entry");
    }

    // Taps the model's row and waits for the model to be placed, then for a frame drawn with it.
    void PlayModel()
    {
        RowOf(ContentType::Model).OnClick();
        ASSERT_TRUE(Pump([&] { return Models().isLoaded(); }, std::chrono::seconds(60)));
        app->RunFrames(2);
    }

    // What the model camera drew in the last frame.
    std::vector<engine::Component*> ModelCameraDrew()
    {
        std::vector<engine::Component*> drawn;
        for (const auto& draw : renderer->lastFrame())
            if (draw.camera.get() == Models().camera.get())
                for (const auto& component : draw.renderers)
                    if (component)
                        drawn.push_back(component.get());
        return drawn;
    }

    void Drag(engine::Vec2 from, engine::Vec2 by)
    {
        app->InjectPointer(PointerAction::Down, from);
        app->StepFrame();
        for (int step = 1; step <= 5; ++step) {
            app->InjectPointer(PointerAction::Move, from + by * (static_cast<float>(step) / 5.0f));
            app->StepFrame();
        }
        app->InjectPointer(PointerAction::Up, from + by);
        app->StepFrame();
    }

    engine::headless::NullRenderer* renderer { nullptr };
};

TEST_F(SessionModelViewTest, AModelShowsItsPictureInTheMediaAreaUnderTheMouseUntilTheContentCloses)
{
    EXPECT_FALSE(Picture().sceneObject().activeInHierarchy()) << "no model, no picture";

    PlayModel();
    engine::RawImage& picture = Picture();
    ASSERT_TRUE(picture.sceneObject().activeInHierarchy());
    EXPECT_TRUE(IsInside(picture.sceneObject(), &Dialog().rectMedia->sceneObject()))
        << "the picture belongs to the session's media area";

    // It spans the media area's width at the picture's 2:1, from the area's top.
    const engine::Rect media = Dialog().rectMedia->WorldBoundingRect();
    const engine::Rect rect = PictureRect();
    EXPECT_NEAR(rect.x, media.x, 0.5f);
    EXPECT_NEAR(rect.width, media.width, 0.5f);
    EXPECT_NEAR(rect.height, media.width / 2.0f, 0.5f);
    EXPECT_NEAR(rect.yMax(), media.yMax(), 0.5f);

    // It shows what the model camera draws, and the camera drew the model.
    auto* target = dynamic_cast<engine::RenderTexture*>(picture.texture().get());
    ASSERT_NE(target, nullptr);
    EXPECT_GT(target->width(), 0);
    EXPECT_EQ(target->height(), target->width() / 2);
    EXPECT_EQ(Models().camera->target().get(), target);
    const auto drawn = ModelCameraDrew();
    EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(),
        [&](engine::Component* component) { return IsInside(component->sceneObject(), Models().model()); }))
        << "the model camera's frame holds the model";

    // Nothing of the session lies over it: its middle takes the pointer, and its controls show.
    const engine::Vec2 middle = rect.center();
    const auto hits = app->ui().Raycast(middle);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front().object.get(), &picture.sceneObject()) << hits.front().object->name() << " is over it";
    for (const std::string id : { "MODEL_RESET_VIEW", "FULLSCREEN" }) {
        const auto buttons = engine::FindAll<UiButton>();
        EXPECT_TRUE(std::any_of(buttons.begin(), buttons.end(), [&](UiButton* button) {
            return button->buttonId == id && IsInside(button->sceneObject(), &picture.sceneObject());
        })) << id << " shows on the picture";
    }
    EXPECT_FALSE(Find<ContentPlayer>().goImageLoading->activeSelf());

    // A drag across it turns the model; the wheel over it scales it.
    const float yaw = Models().rotY();
    Drag(middle, engine::Vec2 { 200.0f, 0.0f });
    EXPECT_LT(Models().rotY(), yaw - 1.0f);
    const float scale = Models().transScale->localScale().x;
    app->InjectPointer(PointerAction::Move, middle);
    app->InjectWheel(3.0f);
    app->StepFrame();
    EXPECT_NE(Models().transScale->localScale().x, scale);

    // With the window turned the picture keeps its 2:1 inside the media area, as large as fits.
    app->SetScreenSize(1920, 1080);
    app->RunFrames(3);
    const engine::Rect turnedMedia = Dialog().rectMedia->WorldBoundingRect();
    const engine::Rect turned = PictureRect();
    EXPECT_NEAR(turned.width, turned.height * 2.0f, 1.0f);
    EXPECT_LE(turned.width, turnedMedia.width + 0.5f);
    EXPECT_LE(turned.height, turnedMedia.height + 0.5f);
    EXPECT_TRUE(std::abs(turned.width - turnedMedia.width) < 0.5f || std::abs(turned.height - turnedMedia.height) < 0.5f)
        << turned.width << "x" << turned.height << " in " << turnedMedia.width << "x" << turnedMedia.height;
    EXPECT_NEAR(turned.yMax(), turnedMedia.yMax(), 0.5f);
    EXPECT_GE(turned.x, turnedMedia.x - 0.5f);
    EXPECT_LE(turned.xMax(), turnedMedia.xMax() + 0.5f);

    // Back to the pause picture: the model and its picture go.
    UiButtons::Send("STOP_CONTENT", UiButtons::EventType::CLICK);
    app->RunFrames(2);
    EXPECT_FALSE(Models().isLoaded());
    EXPECT_FALSE(picture.sceneObject().activeInHierarchy());
}

// While a model plays, the player's auto-next toggle shows over the media area: below the model's picture,
// never over it, in tall and wide windows alike.
TEST_F(SessionModelViewTest, TheAutoNextToggleStaysBelowTheModelsPicture)
{
    PlayModel();
    UiToggle* autoNext = Find<ContentPlayer>().toggleAutoNext.get();
    ASSERT_NE(autoNext, nullptr);
    struct Size {
        int32_t width;
        int32_t height;
    };
    for (const Size size : { Size { 540, 960 }, Size { 600, 1200 }, Size { 960, 540 }, Size { 1280, 540 } }) {
        app->SetScreenSize(size.width, size.height);
        app->RunFrames(3);
        ASSERT_TRUE(autoNext->sceneObject().activeInHierarchy()) << size.width << "x" << size.height;
        const engine::Rect toggle
            = dynamic_cast<engine::RectTransform&>(autoNext->transform()).WorldBoundingRect();
        const engine::Rect picture = PictureRect();
        const engine::Rect media = Dialog().rectMedia->WorldBoundingRect();
        // Window pixels with y upwards: the toggle's top is at most the picture's bottom.
        EXPECT_LE(toggle.yMax(), picture.y + 0.5f)
            << "the toggle overlaps the picture by " << toggle.yMax() - picture.y << " px in " << size.width << "x"
            << size.height;
        EXPECT_GE(toggle.y, media.y - 0.5f) << "the toggle stays in the media area in " << size.width << "x"
                                             << size.height;
    }
}

TEST_F(SessionModelViewTest, AnotherEntryHidesTheModelsPictureAndEndsItsFullScreen)
{
    PlayModel();
    Fullscreen().buttonFullscreenEnter->Click();
    app->RunFrames(2);
    ASSERT_TRUE(Fullscreen().isFullScreen());
    const engine::Vec2 screen = engine::Ui::screenSize();
    EXPECT_NEAR(PictureRect().width, screen.x, 0.5f) << "full screen fills the window";
    EXPECT_NEAR(PictureRect().height, screen.y, 0.5f);
    EXPECT_FALSE(IsInside(Picture().sceneObject(), &Dialog().rectMedia->sceneObject()));

    RowOf(ContentType::Image).OnClick();
    app->RunFrames(2);
    EXPECT_FALSE(Models().isLoaded());
    EXPECT_FALSE(Fullscreen().isFullScreen()) << "nothing is left to show full screen";
    EXPECT_FALSE(Picture().sceneObject().activeInHierarchy());
    EXPECT_TRUE(IsInside(Picture().sceneObject(), &Dialog().rectMedia->sceneObject()))
        << "the picture is back in its place in the media area";
    EXPECT_TRUE(Fullscreen().buttonFullscreenEnter->sceneObject().activeSelf());

    // The model again: it shows in the media area, not full screen.
    PlayModel();
    EXPECT_TRUE(Picture().sceneObject().activeInHierarchy());
    EXPECT_NEAR(PictureRect().width, Dialog().rectMedia->WorldBoundingRect().width, 0.5f);
}

} // namespace
} // namespace podium::testing
