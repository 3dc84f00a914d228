/*
 * Builds two headset dialogs, each a panel with a shaded background and a centred card, and stores
 * Refs to the parts in the dialog component on that panel. Card, Line and AtBottom do the shared
 * placing: text is measured down from the card's top edge, buttons up from its bottom edge.
 * BuildConnection also puts the button that opens its panel directly under the root. BuildDownload
 * takes its opening button from the caller, so that object has to be built first. Showing, hiding
 * and enabling in response to clicks or typing is wired here just for the connection dialog.
 */
#include "scene/ViewerDialogs.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Factory.h"
#include "engine/ui/Ui.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "scene/SceneKit.h"
#include "screens/ContentViewerDialog.h"
#include "screens/ContentViewerDownloadDialog.h"
#include "toolkit/InputFieldEnabler.h"
#include "toolkit/UiButton.h"
#include "toolkit/UiCanvas.h"

namespace podium {

namespace {

using engine::Vec2;
using namespace SceneKit;

// A dimmed panel with a card of the given height at its centre.
engine::Image& Card(UiCanvas& panel, float height, const Look& look)
{
    Fill(Surface(panel.transform(), "Shade", look, "shade", false).sceneObject());
    engine::Image& card = Surface(panel.transform(), "Card", look, "surface");
    // A wide window keeps the card at a phone's width.
    Orient(card.sceneObject(),
        Spanned(UiLayoutRect::AnchorPreset::MiddleCenter, UiLayoutRect::StretchMode::Horizontal,
            Vec2 { 30.0f, -height / 2.0f }, Vec2 { -30.0f, height / 2.0f }),
        Centred(Vec2 { 480.0f, height }));
    return card;
}

// A line of the card at `top` pixels below its top edge.
engine::Text& Line(engine::Transform& card, const std::string& name, const std::string& text, float top,
    float height, float size, const Look& look, std::string_view colorId = "text")
{
    engine::Text& line = Label(card, name, text, size, look, colorId);
    // Offsets are negative because y grows upwards from the card's top edge: top 60 with height 35
    // spans -95 to -60.
    Span(line.sceneObject(), Vec2 { 0.0f, 1.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 20.0f, -top - height },
        Vec2 { -20.0f, -top });
    return line;
}

void AtBottom(engine::SceneObject& object, float left, float right)
{
    // Here left and right are fractions of the card's width, and the button fills the band from 20
    // to 70 above the bottom edge. On a 480 wide card, 0 to 0.5 gives 10 to 230 and 0.5 to 1 gives
    // 250 to 470, a gap of 20.
    Span(object, Vec2 { left, 0.0f }, Vec2 { right, 0.0f }, Vec2 { 10.0f, 20.0f }, Vec2 { -10.0f, 70.0f });
}

} // namespace

ContentViewerDialog& ViewerDialogs::BuildConnection(engine::Transform& root, const Look& look)
{
    UiCanvas& panel = Panel(root, "Viewer Connection");
    auto& dialog = panel.sceneObject().AddComponent<ContentViewerDialog>();
    dialog.canvasDialog = engine::Ref<UiCanvas>(panel);

    engine::Image& card = Card(panel, 380.0f, look);
    Line(card.transform(), "Title", "Подключение шлема", 15.0f, 40.0f, 23.0f, look);
    Line(card.transform(), "Hint", "Введите номер, который показывает шлем", 60.0f, 35.0f, 16.0f, look,
        "textMuted");

    engine::InputField& input = engine::Factory::CreateInputField(card.transform(), "Viewer Id", Vec2 { 300.0f, 55.0f });
    // A fixed 300 by 55 box centred on the card, from 110 to 165 below its top edge. It fits
    // between the hint, which ends at 95, and the not-found line, which starts at 175.
    Span(input.sceneObject(), Vec2 { 0.5f, 1.0f }, Vec2 { 0.5f, 1.0f }, Vec2 { -150.0f, -165.0f }, Vec2 { 150.0f, -110.0f });
    input.sceneObject().GetComponent<engine::Image>()->setColor(look.Color("background"));
    input.setCharset(engine::Charset::Integer);
    input.setMaxLength(10);
    input.textComponent()->setFontSize(26.0f);
    input.textComponent()->setColor(look.Color("text"));
    input.textComponent()->setAlignment(engine::Alignment::MiddleCenter);
    // The cast gives null both when there is no placeholder and when it is some other kind of
    // object, and the styling is then skipped.
    if (auto* placeholder = dynamic_cast<engine::Text*>(input.placeholder())) {
        placeholder->setText("Номер шлема");
        placeholder->setFontSize(20.0f);
        placeholder->setColor(look.Color("textMuted"));
        placeholder->setAlignment(engine::Alignment::MiddleCenter);
    }
    dialog.inputId = engine::Ref<engine::InputField>(input);

    engine::Text& notFound = Line(card.transform(), "Id Not Found", "Устройство с таким номером не подключено", 175.0f,
        35.0f, 16.0f, look, "danger");
    // Both result lines start hidden, and the dialog gets their objects rather than their texts so
    // that it can switch them on and off.
    notFound.sceneObject().setActive(false);
    dialog.goIdNotFound = engine::Ref<engine::SceneObject>(notFound.sceneObject());
    engine::Text& connected = Line(card.transform(), "Viewer Connected", "Шлем подключён", 215.0f, 40.0f, 20.0f, look, "success");
    connected.sceneObject().setActive(false);
    dialog.goViewerConnected = engine::Ref<engine::SceneObject>(connected.sceneObject());

    UiButton& close = Button(card.transform(), "Close", "", "Закрыть", 18.0f, look, ButtonStyle::Secondary);
    AtBottom(close.sceneObject(), 0.0f, 0.5f);
    // The handler holds a Ref and tests it before use instead of capturing the panel by plain
    // reference.
    close.onClick.Subscribe(panel, [canvas = engine::Ref<UiCanvas>(panel)] {
        if (canvas)
            canvas->Hide();
    });
    UiButton& connect = Button(card.transform(), "Connect", "", "Подключить", 18.0f, look);
    AtBottom(connect.sceneObject(), 0.5f, 1.0f);
    dialog.buttonConnect = engine::Ref<UiButton>(connect);
    UiButton& disconnect = Button(card.transform(), "Disconnect", "", "Отключить", 18.0f, look, ButtonStyle::Danger);
    // Disconnect takes exactly the same rectangle as Connect, so the two overlap whenever both are
    // active.
    AtBottom(disconnect.sceneObject(), 0.5f, 1.0f);
    dialog.buttonDisconnect = engine::Ref<UiButton>(disconnect);
    // Connect is clickable only while the field holds an id.
    input.sceneObject().AddComponent<InputFieldEnabler>().onEnable.Subscribe(
        connect, [button = engine::Ref<UiButton>(connect)](bool enabled) {
            if (button)
                button->setInteractable(enabled);
        });

    // The headset button floats at the top, left of the header's settings and logout, over every screen.
    UiButton& headset = Button(root, "Viewer Button", "VIEWER", "VR", 18.0f, look);
    Place(headset.sceneObject(), Vec2 { 1.0f, 1.0f }, Vec2 { -200.0f, -32.0f }, Vec2 { 44.0f, 44.0f });
    headset.onClick.Subscribe(panel, [canvas = engine::Ref<UiCanvas>(panel)] {
        if (canvas)
            canvas->Show();
    });
    dialog.buttonVR = engine::Ref<UiButton>(headset);
    return dialog;
}

ContentViewerDownloadDialog& ViewerDialogs::BuildDownload(
    engine::Transform& root, const Look& look, engine::SceneObject& openButton)
{
    UiCanvas& panel = Panel(root, "Viewer Download");
    auto& dialog = panel.sceneObject().AddComponent<ContentViewerDownloadDialog>();
    dialog.canvas = engine::Ref<UiCanvas>(panel);
    dialog.goOpenDialogButton = engine::Ref<engine::SceneObject>(openButton);

    engine::Image& card = Card(panel, 350.0f, look);
    Line(card.transform(), "Title", "Файлы на шлеме", 15.0f, 40.0f, 23.0f, look);
    dialog.textPlaylistName
        = engine::Ref<engine::Text>(Line(card.transform(), "Playlist", "", 60.0f, 35.0f, 18.0f, look, "textMuted"));

    // Busy and Downloaded both occupy 125 to 165 below the card's top edge, inside the 115 to 250
    // taken by Progress. They are alternatives for one area, and the dialog holds a separate Ref
    // to each so that it can switch between them.
    engine::Text& busy = Line(card.transform(), "Busy", "Ждём ответа шлема…", 125.0f, 40.0f, 19.0f, look);
    dialog.goBusy = engine::Ref<engine::SceneObject>(busy.sceneObject());
    engine::Text& downloaded = Line(card.transform(), "Downloaded", "Все файлы уже на шлеме", 125.0f, 40.0f, 19.0f, look,
        "success");
    dialog.goDownloaded = engine::Ref<engine::SceneObject>(downloaded.sceneObject());

    engine::SceneObject& progress = engine::CreateUiObject("Progress", &card.transform());
    Span(progress, Vec2 { 0.0f, 1.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 20.0f, -250.0f }, Vec2 { -20.0f, -115.0f });
    engine::Image& track = Surface(progress.transform(), "Track", look, "progressTrack", false);
    Span(track.sceneObject(), Vec2 { 0.0f, 1.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 0.0f, -30.0f }, Vec2 { 0.0f, 0.0f });
    track.setHitTestable(false);
    engine::Image& fill = Surface(track.transform(), "Fill", look, "accent", false);
    // The fill covers the whole track and its rect stays put; progress is shown by how much of the
    // image is drawn. An amount of 0.25 would draw a quarter of the width, and 0 leaves the track
    // empty.
    Fill(fill.sceneObject());
    fill.setMode(engine::ImageMode::Filled);
    fill.setFillDirection(engine::FillDirection::Horizontal);
    fill.setFillAmount(0.0f);
    fill.setHitTestable(false);
    dialog.imageProgress = engine::Ref<engine::Image>(fill);
    engine::Text& percent = Label(progress.transform(), "Percent", "0", 22.0f, look);
    // Progress is 135 high, so its middle is 67.5 below its top and this label spans 57.5 to 97.5.
    // That clears the track, which ends at 30, and the byte count, which fills the last 35 from
    // 100 on.
    Span(percent.sceneObject(), Vec2 { 0.0f, 0.5f }, Vec2 { 1.0f, 0.5f }, Vec2 { 0.0f, -30.0f }, Vec2 { 0.0f, 10.0f });
    dialog.textProgressPercent = engine::Ref<engine::Text>(percent);
    engine::Text& bytes = Label(progress.transform(), "Bytes", "", 17.0f, look, "textMuted");
    Span(bytes.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 0.0f }, Vec2 { 0.0f, 0.0f }, Vec2 { 0.0f, 35.0f });
    dialog.textProgressBytes = engine::Ref<engine::Text>(bytes);
    dialog.goProgress = engine::Ref<engine::SceneObject>(progress);

    // This Close button carries an id and gets no click handler here, unlike the one in the
    // connection dialog.
    UiButton& close = Button(
        card.transform(), "Close", "VR_VIEWER_DOWNLOAD_CLOSE", "Закрыть", 18.0f, look, ButtonStyle::Secondary);
    AtBottom(close.sceneObject(), 0.0f, 0.5f);
    UiButton& download = Button(card.transform(), "Download", "", "Загрузить", 18.0f, look);
    AtBottom(download.sceneObject(), 0.5f, 1.0f);
    dialog.buttonDownload = engine::Ref<UiButton>(download);
    return dialog;
}

} // namespace podium
