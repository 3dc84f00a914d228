#include "scene/MainScene.h"

#include "content/stores/Initializer.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Color.h"
#include "engine/platform/App.h"
#include "engine/ui/Alignment.h"
#include "engine/render/Layers.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaling.h"
#include "engine/ui/Factory.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/Raycaster.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "foundation/DelayedCall.h"
#include "link/ContentViewerServer.h"
#include "playback/ContentPlayer.h"
#include "playback/ModelManager.h"
#include "playback/SystemEventManager.h"
#include "scene/ControlsReport.h"
#include "scene/LoginScreen.h"
#include "scene/ModelView.h"
#include "scene/PlayerView.h"
#include "scene/PlaylistsScreen.h"
#include "scene/QuizScreen.h"
#include "scene/SceneKit.h"
#include "scene/SessionScreen.h"
#include "scene/SettingsScreen.h"
#include "scene/ShownPictureTestHook.h"
#include "scene/ViewerDialogs.h"
#include "screens/QuizDialog.h"
#include "screens/SessionDialog.h"
#include "toolkit/Message.h"
#include "toolkit/PointerDataInputModule.h"
#include "toolkit/UiButton.h"
#include "toolkit/UiCanvas.h"
#include "toolkit/UiEvents.h"

#include <cstdlib>

namespace podium {

namespace {

using engine::Color;
using engine::Vec2;
using namespace SceneKit;

// The app's message box: a dimmed full-screen panel holding a card with the text and Yes and No.
void BuildMessageBox(engine::Transform& root, const Look& look)
{
    engine::SceneObject& panel = engine::CreateUiObject("Message", &root);
    Fill(panel);
    panel.AddComponent<engine::Canvas>();
    panel.AddComponent<engine::CanvasGroup>();
    panel.AddComponent<engine::Raycaster>();
    // The shade over everything behind the box also takes the taps meant for it.
    panel.AddComponent<engine::Image>().setColor(look.Color("shade"));
    auto& canvas = panel.AddComponent<UiCanvas>();
    auto& message = panel.AddComponent<Message>();

    engine::Image& card = Surface(panel.transform(), "Card", look, "surfaceRaised");
    Place(card.sceneObject(), Vec2 { 0.5f, 0.5f }, Vec2 { 0.0f, 0.0f }, Vec2 { 460.0f, 320.0f });

    engine::Text& text = Label(card.transform(), "Text", "", 22.0f, look, "text");
    text.setWrap(true);
    Span(text.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 24.0f, 96.0f },
        Vec2 { -24.0f, -24.0f });

    UiButton& yes = Button(card.transform(), "Yes", "MESSAGE_YES", "OK", 22.0f, look, ButtonStyle::Primary);
    Place(yes.sceneObject(), Vec2 { 0.5f, 0.0f }, Vec2 { 100.0f, 50.0f }, Vec2 { 190.0f, 60.0f });
    UiButton& no
        = Button(card.transform(), "No", "MESSAGE_NO", "Отмена", 22.0f, look, ButtonStyle::Secondary);
    Place(no.sceneObject(), Vec2 { 0.5f, 0.0f }, Vec2 { -100.0f, 50.0f }, Vec2 { 190.0f, 60.0f });

    message.canvas = engine::Ref<UiCanvas>(canvas);
    message.text = engine::Ref<engine::Text>(text);
    message.buttonYes = engine::Ref<UiButton>(yes);
    message.buttonNo = engine::Ref<UiButton>(no);
}

} // namespace

void MainScene::Build(engine::Scene& scene, const LinkSettings& link)
{
    // Start-up first: it runs before every other component (execution order -1), so the cache
    // directories exist and the log level is set before any store or screen starts its work.
    scene.CreateObject("Initializer").AddComponent<Initializer>();
    scene.CreateObject("DelayedCall").AddComponent<DelayedCall>();

    auto& viewerServer = scene.CreateObject("ContentViewerServer").AddComponent<ContentViewerServer>();
    viewerServer.port = link.port;
    viewerServer.ipBroadcasterPort = link.announcePort;
    viewerServer.announce = link.announce;
    viewerServer.serverOptions.bindAddresses = { link.bindAddress };

    scene.CreateObject("SystemEventManager").AddComponent<SystemEventManager>();

    if (const char* reportFile = std::getenv(ControlsReport::FileVariable); reportFile && *reportFile)
        scene.CreateObject("ControlsReport").AddComponent<ControlsReport>().file = reportFile;

    const Look look = Look::Load(engine::App::resourceDir());
    engine::Canvas& canvas = engine::Factory::CreateCanvas("Canvas");
    // The layout is drawn for a phone held upright, 540 x 960; other window sizes scale it by the mean
    // of the two sides' ratios, so turning the window keeps the scale.
    canvas.sceneObject().AddComponent<engine::CanvasScaling>().SetMatchScreen(ReferenceSize, 0.5f);
    engine::SceneObject& eventSystem = scene.CreateObject("Event System");
    eventSystem.AddComponent<engine::PointerRouter>();
    eventSystem.AddComponent<PointerDataInputModule>();

    engine::Transform& root = canvas.transform();
    engine::Image& background = Surface(root, "Background", look, "background", false);
    Fill(background.sceneObject());
    background.setHitTestable(false);

    // The player's picture lies under every screen, which take their taps first.
    ContentPlayer& player = PlayerView::Build(scene, root);
    if (const char* shownLog = std::getenv(ShownPictureTestHook::FileVariable); shownLog && *shownLog) {
        auto& hook = scene.CreateObject("ShownPictureTestHook").AddComponent<ShownPictureTestHook>();
        hook.file = shownLog;
        hook.flatScreen = player.screen2D.renderer;
        hook.sphereScreen = player.screen360.renderer;
    }

    const LoginScreen::Header header = LoginScreen::BuildHeader(root, look);
    // The settings open from the header, beside the logout; the viewer connection button floats left of
    // them (ViewerDialogs), over every screen.
    UiButton& settings = Button(*header.textUser->transform().parent(), "Settings", "SETTINGS", "⚙", 26.0f, look,
        ButtonStyle::Secondary);
    Place(settings.sceneObject(), Vec2 { 1.0f, 0.5f }, Vec2 { -148.0f, 0.0f }, Vec2 { 44.0f, 44.0f });
    PlaylistsScreen::Build(root, look, LoginScreen::HeaderHeight);
    PlaylistsScreen::BuildPreview(root, look, LoginScreen::HeaderHeight);
    const SessionScreen::Built session = SessionScreen::Build(root, look);
    // The player shows its picture, controls and indicators in the session's media area, as its first
    // child, under the session's own indications.
    engine::SceneObject& playerArea = player.screenEvents->sceneObject();
    playerArea.transform().SetParent(&session.media, engine::KeepWorld::No);
    playerArea.transform().SetAsFirstSibling();
    Fill(playerArea);
    QuizDialog& quiz = QuizScreen::Build(root, look, RectOf(session.media.sceneObject()));
    quiz.contentPlayer = engine::Ref<ContentPlayer>(player);
    SettingsScreen::Build(root, look);
    ViewerDialogs::BuildDownload(root, look, session.viewerDownloadButton);
    ViewerDialogs::BuildConnection(root, look);
    LoginScreen::Build(root, look, header);

    ModelView::ContentScreens screens;
    screens.camera = player.cameraScreens;
    screens.renderer360 = player.screen360.renderer;
    screens.screenEvents = player.screenEvents;
    screens.screensLayers = engine::LayerBit(PlayerView::ScreensLayer);
    const ModelView::Parts modelView = ModelView::Build(scene, root, look, screens);
    // The player hands model entries to the model view.
    player.modelManager = engine::Ref<engine::Component>(*modelView.modelManager.get());
    SessionScreen::HostModelView(session, modelView);
    // Escape leaves the session only when the content is not full screen.
    session.dialog.fullscreenHandler = modelView.fullscreen;

    // Last, so that it draws over every screen.
    BuildMessageBox(root, look);
}

} // namespace podium
