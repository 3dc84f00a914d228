#include "scene/MainScene.h"

#include "content/Initializer.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Color.h"
#include "engine/ui/Alignment.h"
#include "engine/ui/Canvas.h"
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
#include "playback/SystemEventManager.h"
#include "toolkit/Message.h"
#include "toolkit/PointerDataInputModule.h"
#include "toolkit/UiButton.h"
#include "toolkit/UiCanvas.h"

namespace podium {

namespace {

using engine::Color;
using engine::Vec2;

engine::RectTransform& RectOf(engine::SceneObject& object)
{
    return static_cast<engine::RectTransform&>(object.transform());
}

// Stretches the object over its parent, inset by `inset` on every side.
void Fill(engine::SceneObject& object, float inset = 0.0f)
{
    engine::RectTransform& rect = RectOf(object);
    rect.setAnchors(Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 1.0f });
    rect.setPivot(Vec2 { 0.5f, 0.5f });
    rect.setAnchoredPosition(Vec2 { 0.0f, 0.0f });
    rect.setSizeDelta(Vec2 { -2.0f * inset, -2.0f * inset });
}

// Anchors the object at a point of its parent (0..1 on each axis) with a fixed size.
void Place(engine::SceneObject& object, Vec2 anchor, Vec2 offset, Vec2 size)
{
    engine::RectTransform& rect = RectOf(object);
    rect.setAnchors(anchor, anchor);
    rect.setPivot(Vec2 { 0.5f, 0.5f });
    rect.setAnchoredPosition(offset);
    rect.setSizeDelta(size);
}

engine::Text& Caption(engine::Transform& parent, const std::string& name, const std::string& text, float size)
{
    engine::Text& caption = engine::Factory::CreateText(parent, name, text, size);
    Fill(caption.sceneObject(), 16.0f);
    caption.setColor(Color::White());
    caption.setAlignment(engine::Alignment::MiddleCenter);
    caption.setHitTestable(false);
    return caption;
}

UiButton& Button(engine::Transform& parent, const std::string& name, const std::string& caption, Vec2 offset,
    const Color& color)
{
    engine::Image& image = engine::Factory::CreateImage(parent, name, Vec2 { 300.0f, 110.0f });
    Place(image.sceneObject(), Vec2 { 0.5f, 0.0f }, offset, Vec2 { 300.0f, 110.0f });
    image.setColor(color);
    image.sceneObject().AddComponent<engine::CanvasGroup>();
    auto& button = image.sceneObject().AddComponent<UiButton>();
    Caption(image.transform(), "Caption", caption, 40.0f);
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

    engine::Image& card = engine::Factory::CreateImage(panel.transform(), "Card", Vec2 { 860.0f, 620.0f });
    Place(card.sceneObject(), Vec2 { 0.5f, 0.5f }, Vec2 { 0.0f, 0.0f }, Vec2 { 860.0f, 620.0f });
    card.setColor(Color { 0.18f, 0.20f, 0.26f });

    engine::Text& text = engine::Factory::CreateText(card.transform(), "Text", "", 40.0f);
    Place(text.sceneObject(), Vec2 { 0.5f, 1.0f }, Vec2 { 0.0f, -210.0f }, Vec2 { 780.0f, 380.0f });
    text.setColor(Color::White());
    text.setAlignment(engine::Alignment::MiddleCenter);
    text.setHitTestable(false);

    UiButton& yes
        = Button(card.transform(), "Yes", "OK", Vec2 { -170.0f, 90.0f }, Color { 0.20f, 0.55f, 0.85f });
    UiButton& no
        = Button(card.transform(), "No", "Отмена", Vec2 { 170.0f, 90.0f }, Color { 0.35f, 0.37f, 0.42f });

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
    engine::SceneObject& eventSystem = scene.CreateObject("Event System");
    eventSystem.AddComponent<engine::PointerRouter>();
    eventSystem.AddComponent<PointerDataInputModule>();

    engine::Transform& root = canvas.transform();
    engine::Image& background = engine::Factory::CreateImage(root, "Background", engine::Ui::screenSize());
    Fill(background.sceneObject());
    background.setColor(Color { 0.10f, 0.11f, 0.14f });
    background.setHitTestable(false);
    Caption(background.transform(), "Title", "Podium", 96.0f);

    // Last, so that it draws over every screen.
    BuildMessageBox(root);
}

} // namespace podium
