#include "scene/MainScene.h"

#include "content/stores/Initializer.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Color.h"
#include "engine/ui/Alignment.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaling.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Factory.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/Raycaster.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "foundation/DelayedCall.h"
#include "link/ContentViewerServer.h"
#include "engine/platform/App.h"
#include "playback/SystemEventManager.h"
#include "scene/QuizScreen.h"
#include "scene/SceneKit.h"
#include "scene/SessionScreen.h"
#include "scene/SettingsScreen.h"
#include "scene/ViewerDialogs.h"
#include "toolkit/Message.h"
#include "toolkit/PointerDataInputModule.h"
#include "toolkit/UiButton.h"
#include "toolkit/UiCanvas.h"

namespace podium {

namespace {

using engine::Color;
using engine::Vec2;

using SceneKit::Fill;
using SceneKit::Place;

engine::Text& Caption(engine::Transform& parent, const std::string& name, const std::string& text, float size)
{
    engine::Text& caption = engine::Factory::CreateText(parent, name, text, size);
    Fill(caption.sceneObject(), 8.0f);
    caption.setColor(Color::White());
    caption.setAlignment(engine::Alignment::MiddleCenter);
    caption.setHitTestable(false);
    return caption;
}

UiButton& Button(engine::Transform& parent, const std::string& name, const std::string& caption, Vec2 offset,
    const Color& color)
{
    engine::Image& image = engine::Factory::CreateImage(parent, name, Vec2 { 150.0f, 55.0f });
    Place(image.sceneObject(), Vec2 { 0.5f, 0.0f }, offset, Vec2 { 150.0f, 55.0f });
    image.setColor(color);
    image.sceneObject().AddComponent<engine::CanvasGroup>();
    auto& button = image.sceneObject().AddComponent<UiButton>();
    Caption(image.transform(), "Caption", caption, 20.0f);
    return button;
}

// The app's message box: a dimmed full-screen panel holding a card with the text and Yes and No.
void BuildMessageBox(engine::Transform& root)
{
    engine::SceneObject& panel = engine::CreateUiObject("Message", &root);
    Fill(panel);
    panel.AddComponent<engine::Canvas>();
    panel.AddComponent<engine::CanvasGroup>();
    panel.AddComponent<engine::Raycaster>();
    // The shade over everything behind the box also takes the taps meant for it.
    panel.AddComponent<engine::Image>().setColor(Color { 0.0f, 0.0f, 0.0f, 0.6f });
    auto& canvas = panel.AddComponent<UiCanvas>();
    auto& message = panel.AddComponent<Message>();

    engine::Image& card = engine::Factory::CreateImage(panel.transform(), "Card", Vec2 { 430.0f, 310.0f });
    Place(card.sceneObject(), Vec2 { 0.5f, 0.5f }, Vec2 { 0.0f, 0.0f }, Vec2 { 430.0f, 310.0f });
    card.setColor(Color { 0.18f, 0.20f, 0.26f });

    engine::Text& text = engine::Factory::CreateText(card.transform(), "Text", "", 20.0f);
    Place(text.sceneObject(), Vec2 { 0.5f, 1.0f }, Vec2 { 0.0f, -105.0f }, Vec2 { 390.0f, 190.0f });
    text.setColor(Color::White());
    text.setAlignment(engine::Alignment::MiddleCenter);
    text.setHitTestable(false);

    UiButton& yes
        = Button(card.transform(), "Yes", "OK", Vec2 { -85.0f, 45.0f }, Color { 0.20f, 0.55f, 0.85f });
    UiButton& no
        = Button(card.transform(), "No", "Отмена", Vec2 { 85.0f, 45.0f }, Color { 0.35f, 0.37f, 0.42f });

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

    engine::Canvas& canvas = engine::Factory::CreateCanvas("Canvas");
    // The layout is drawn for a phone held upright; other window sizes scale it by the mean of the two
    // sides' ratios, so turning the window keeps the scale.
    canvas.sceneObject().AddComponent<engine::CanvasScaling>().SetMatchScreen(ReferenceSize, 0.5f);
    engine::SceneObject& eventSystem = scene.CreateObject("Event System");
    eventSystem.AddComponent<engine::PointerRouter>();
    eventSystem.AddComponent<PointerDataInputModule>();

    engine::Transform& root = canvas.transform();
    engine::Image& background = engine::Factory::CreateImage(root, "Background", engine::Ui::screenSize());
    Fill(background.sceneObject());
    background.setColor(Color { 0.10f, 0.11f, 0.14f });
    background.setHitTestable(false);
    Caption(background.transform(), "Title", "Podium", 48.0f);
    const Look look = Look::Load(engine::App::resourceDir());
    UiButton& settings = SceneKit::Button(
        background.transform(), "Settings", "SETTINGS", "Настройки", 18.0f, look, SceneKit::ButtonStyle::Secondary);
    Place(settings.sceneObject(), Vec2 { 0.5f, 0.0f }, Vec2 { 0.0f, 80.0f }, Vec2 { 180.0f, 55.0f });

    // The screens, later ones over earlier ones.
    const SessionScreen::Built session = SessionScreen::Build(root, look);
    QuizScreen::Build(root, look);
    SettingsScreen::Build(root, look);
    ViewerDialogs::BuildDownload(root, look, session.viewerDownloadButton);
    ViewerDialogs::BuildConnection(root, look);

    // Last, so that it draws over every screen.
    BuildMessageBox(root);
}

} // namespace podium
