#include "scene/ViewerDialogs.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Factory.h"
#include "engine/ui/Ui.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scene/SceneKit.h"
#include "screens/ContentViewerDialog.h"
#include "screens/ContentViewerDownloadDialog.h"
#include "toolkit/InputFieldEnabler.h"
#include "toolkit/UiButton.h"
#include "toolkit/UiCanvas.h"

namespace podium {

namespace {

using engine::Color;
using engine::Vec2;
using namespace SceneKit;

engine::Image& Card(UiCanvas& panel, float height)
{
    engine::Image& card = Block(panel.transform(), "Card", Colors::Surface);
    Stretch(card.sceneObject(), Vec2 { 0.0f, 0.5f }, Vec2 { 1.0f, 0.5f }, Vec2 { 60.0f, -height / 2.0f },
        Vec2 { -60.0f, height / 2.0f });
    return card;
}

// A line of the card at `top` pixels below its top edge.
engine::Text& Line(engine::Transform& card, const std::string& name, const std::string& text, float top,
    float height, float size, const Color& color = Colors::TextMain)
{
    engine::Text& line = Label(card, name, text, size, engine::Alignment::MiddleCenter, color);
    Stretch(line.sceneObject(), Vec2 { 0.0f, 1.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 40.0f, -top - height },
        Vec2 { -40.0f, -top });
    return line;
}

void AtBottom(engine::SceneObject& object, float left, float right)
{
    Stretch(object, Vec2 { left, 0.0f }, Vec2 { right, 0.0f }, Vec2 { 20.0f, 40.0f }, Vec2 { -20.0f, 140.0f });
}

} // namespace

ContentViewerDialog& ViewerDialogs::BuildConnection(engine::Transform& root)
{
    UiCanvas& panel = Panel(root, "Viewer Connection", Colors::Shade);
    auto& dialog = panel.sceneObject().AddComponent<ContentViewerDialog>();
    dialog.canvasDialog = engine::Ref<UiCanvas>(panel);

    engine::Image& card = Card(panel, 760.0f);
    Line(card.transform(), "Title", "Подключение шлема", 30.0f, 80.0f, 46.0f);
    Line(card.transform(), "Hint", "Введите номер, который показывает шлем", 120.0f, 70.0f, 32.0f, Colors::TextDim);

    engine::InputField& input = engine::Factory::CreateInputField(card.transform(), "Viewer Id", Vec2 { 600.0f, 110.0f });
    Stretch(input.sceneObject(), Vec2 { 0.5f, 1.0f }, Vec2 { 0.5f, 1.0f }, Vec2 { -300.0f, -330.0f }, Vec2 { 300.0f, -220.0f });
    input.sceneObject().GetComponent<engine::Image>()->setColor(Colors::Background);
    input.setCharset(engine::Charset::Integer);
    input.setMaxLength(10);
    input.textComponent()->setFontSize(52.0f);
    input.textComponent()->setColor(Colors::TextMain);
    input.textComponent()->setAlignment(engine::Alignment::MiddleCenter);
    dialog.inputId = engine::Ref<engine::InputField>(input);

    engine::Text& notFound = Line(card.transform(), "Id Not Found", "Устройство с таким номером не подключено", 350.0f,
        70.0f, 32.0f, Color { 1.0f, 0.45f, 0.42f });
    notFound.sceneObject().setActive(false);
    dialog.goIdNotFound = engine::Ref<engine::SceneObject>(notFound.sceneObject());
    engine::Text& connected = Line(card.transform(), "Viewer Connected", "Шлем подключён", 430.0f, 80.0f, 40.0f,
        Color { 0.45f, 0.90f, 0.55f });
    connected.sceneObject().setActive(false);
    dialog.goViewerConnected = engine::Ref<engine::SceneObject>(connected.sceneObject());

    UiButton& close = Button(card.transform(), "Close", "Закрыть", "", Colors::Neutral);
    AtBottom(close.sceneObject(), 0.0f, 0.5f);
    close.onClick.Subscribe(panel, [canvas = engine::Ref<UiCanvas>(panel)] {
        if (canvas)
            canvas->Hide();
    });
    UiButton& connect = Button(card.transform(), "Connect", "Подключить", "", Colors::Accent);
    AtBottom(connect.sceneObject(), 0.5f, 1.0f);
    dialog.buttonConnect = engine::Ref<UiButton>(connect);
    UiButton& disconnect = Button(card.transform(), "Disconnect", "Отключить", "", Colors::Danger);
    AtBottom(disconnect.sceneObject(), 0.5f, 1.0f);
    dialog.buttonDisconnect = engine::Ref<UiButton>(disconnect);
    // Connect is clickable only while the field holds an id.
    input.sceneObject().AddComponent<InputFieldEnabler>().onEnable.Subscribe(
        connect, [button = engine::Ref<UiButton>(connect)](bool enabled) {
            if (button)
                button->setInteractable(enabled);
        });

    // The headset button floats in the top right corner over every screen.
    UiButton& headset = Button(root, "Viewer Button", "VR", "VIEWER", Colors::Accent, 40.0f);
    Stretch(headset.sceneObject(), Vec2 { 1.0f, 1.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { -170.0f, -120.0f },
        Vec2 { -20.0f, -20.0f });
    headset.onClick.Subscribe(panel, [canvas = engine::Ref<UiCanvas>(panel)] {
        if (canvas)
            canvas->Show();
    });
    dialog.buttonVR = engine::Ref<UiButton>(headset);
    return dialog;
}

ContentViewerDownloadDialog& ViewerDialogs::BuildDownload(engine::Transform& root, engine::SceneObject& openButton)
{
    UiCanvas& panel = Panel(root, "Viewer Download", Colors::Shade);
    auto& dialog = panel.sceneObject().AddComponent<ContentViewerDownloadDialog>();
    dialog.canvas = engine::Ref<UiCanvas>(panel);
    dialog.goOpenDialogButton = engine::Ref<engine::SceneObject>(openButton);

    engine::Image& card = Card(panel, 700.0f);
    Line(card.transform(), "Title", "Файлы на шлеме", 30.0f, 80.0f, 46.0f);
    dialog.textPlaylistName
        = engine::Ref<engine::Text>(Line(card.transform(), "Playlist", "", 120.0f, 70.0f, 36.0f, Colors::TextDim));

    engine::Text& busy = Line(card.transform(), "Busy", "Ждём ответа шлема…", 250.0f, 80.0f, 38.0f);
    dialog.goBusy = engine::Ref<engine::SceneObject>(busy.sceneObject());
    engine::Text& downloaded = Line(card.transform(), "Downloaded", "Все файлы уже на шлеме", 250.0f, 80.0f, 38.0f,
        Color { 0.45f, 0.90f, 0.55f });
    dialog.goDownloaded = engine::Ref<engine::SceneObject>(downloaded.sceneObject());

    engine::SceneObject& progress = engine::CreateUiObject("Progress", &card.transform());
    Stretch(progress, Vec2 { 0.0f, 1.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 40.0f, -500.0f }, Vec2 { -40.0f, -230.0f });
    engine::Image& track = Block(progress.transform(), "Track", Colors::Background);
    Stretch(track.sceneObject(), Vec2 { 0.0f, 1.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 0.0f, -60.0f }, Vec2 { 0.0f, 0.0f });
    track.setHitTestable(false);
    engine::Image& fill = Block(track.transform(), "Fill", Colors::Accent);
    fill.setMode(engine::ImageMode::Filled);
    fill.setFillDirection(engine::FillDirection::Horizontal);
    fill.setFillAmount(0.0f);
    fill.setHitTestable(false);
    dialog.imageProgress = engine::Ref<engine::Image>(fill);
    engine::Text& percent = Label(progress.transform(), "Percent", "0", 44.0f);
    Stretch(percent.sceneObject(), Vec2 { 0.0f, 0.5f }, Vec2 { 1.0f, 0.5f }, Vec2 { 0.0f, -60.0f }, Vec2 { 0.0f, 20.0f });
    dialog.textProgressPercent = engine::Ref<engine::Text>(percent);
    engine::Text& bytes = Label(progress.transform(), "Bytes", "", 34.0f, engine::Alignment::MiddleCenter, Colors::TextDim);
    Stretch(bytes.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 0.0f }, Vec2 { 0.0f, 0.0f }, Vec2 { 0.0f, 70.0f });
    dialog.textProgressBytes = engine::Ref<engine::Text>(bytes);
    dialog.goProgress = engine::Ref<engine::SceneObject>(progress);

    UiButton& close = Button(card.transform(), "Close", "Закрыть", "VR_VIEWER_DOWNLOAD_CLOSE", Colors::Neutral);
    AtBottom(close.sceneObject(), 0.0f, 0.5f);
    UiButton& download = Button(card.transform(), "Download", "Загрузить", "", Colors::Accent);
    AtBottom(download.sceneObject(), 0.5f, 1.0f);
    dialog.buttonDownload = engine::Ref<UiButton>(download);
    return dialog;
}

} // namespace podium
