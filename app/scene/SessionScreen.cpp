#include "scene/SessionScreen.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Factory.h"
#include "engine/ui/Ui.h"
#include "engine/ui/Fitters.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroups.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "scene/SceneKit.h"
#include "screens/PlaylistContentListItem.h"
#include "screens/SessionDialog.h"
#include "toolkit/UiButton.h"
#include "toolkit/UiCanvas.h"

namespace podium {

namespace {

using engine::Color;
using engine::Vec2;
using namespace SceneKit;

constexpr float HeaderHeight = 140.0f;
constexpr float RowHeight = 150.0f;

engine::LayoutElement& Element(engine::SceneObject& object, float minHeight, float flexibleHeight = 0.0f)
{
    auto& element = object.AddComponent<engine::LayoutElement>();
    if (minHeight >= 0.0f)
        element.setMinHeight(minHeight);
    element.setFlexibleHeight(flexibleHeight);
    return element;
}

engine::SceneObject& Badge(engine::Transform& parent, const std::string& name, const std::string& text,
    const Color& color, float offsetX)
{
    engine::Image& badge = Block(parent, name, color);
    Stretch(badge.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 0.0f, 0.0f }, Vec2 { offsetX, 18.0f },
        Vec2 { offsetX + 190.0f, 62.0f });
    badge.setHitTestable(false);
    Label(badge.transform(), "Text", text, 26.0f);
    badge.sceneObject().setActive(false);
    return badge.sceneObject();
}

PlaylistContentListItem& BuildRowTemplate(engine::Transform& parent)
{
    engine::Image& row = engine::Factory::CreateImage(parent, "Row Template", Vec2 { 1000.0f, RowHeight });
    row.setColor(Colors::Surface);
    auto& element = row.sceneObject().AddComponent<engine::LayoutElement>();
    element.setMinHeight(RowHeight);
    element.setPreferredHeight(RowHeight);
    row.sceneObject().AddComponent<engine::CanvasGroup>();
    auto& button = row.sceneObject().AddComponent<UiButton>();
    Tint(button, row, Colors::Surface);

    // The selection: an accent bar down the left edge and a tinted band behind the texts.
    engine::Image& selector = Block(row.transform(), "Selector", Color { 0.20f, 0.55f, 0.85f, 0.25f });
    selector.setHitTestable(false);
    engine::Image& bar = Block(selector.transform(), "Bar", Colors::Accent);
    Stretch(bar.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 0.0f, 1.0f }, Vec2 { 0.0f, 0.0f }, Vec2 { 12.0f, 0.0f });
    bar.setHitTestable(false);
    selector.sceneObject().setActive(false);

    engine::Image& thumbnail = Block(row.transform(), "Thumbnail", Colors::SurfaceRaised);
    Stretch(thumbnail.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 0.0f, 1.0f }, Vec2 { 28.0f, 15.0f },
        Vec2 { 228.0f, -15.0f });
    thumbnail.setHitTestable(false);

    engine::Text& name = Label(row.transform(), "Name", "", 38.0f, engine::Alignment::UpperLeft);
    Stretch(name.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 250.0f, 70.0f },
        Vec2 { -220.0f, -20.0f });
    engine::Text& cost = Label(row.transform(), "Cost", "", 36.0f, engine::Alignment::MiddleRight);
    Stretch(cost.sceneObject(), Vec2 { 1.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { -230.0f, 0.0f },
        Vec2 { -28.0f, 0.0f });
    cost.setRichText(true);

    auto& item = row.sceneObject().AddComponent<PlaylistContentListItem>();
    item.button = engine::Ref<UiButton>(button);
    item.textName = engine::Ref<engine::Text>(name);
    item.textCost = engine::Ref<engine::Text>(cost);
    item.goSelector = engine::Ref<engine::SceneObject>(selector.sceneObject());
    item.goApp = engine::Ref<engine::SceneObject>(Badge(row.transform(), "App", "Приложение", Colors::Neutral, 250.0f));
    item.goQuiz = engine::Ref<engine::SceneObject>(Badge(row.transform(), "Quiz", "Квиз", Colors::Positive, 250.0f));
    item.goSlideshow
        = engine::Ref<engine::SceneObject>(Badge(row.transform(), "Slideshow", "Слайдшоу", Colors::Accent, 250.0f));
    row.sceneObject().setActive(false);
    return item;
}

} // namespace

SessionScreen::Built SessionScreen::Build(engine::Transform& root)
{
    UiCanvas& panel = Panel(root, "Session", Color { 0.0f, 0.0f, 0.0f, 0.0f });
    panel.id = "SESSION";
    panel.sceneObject().GetComponent<engine::Image>()->setHitTestable(false);
    auto& dialog = panel.sceneObject().AddComponent<SessionDialog>();
    dialog.canvas = engine::Ref<UiCanvas>(panel);
    dialog.rectRoot = engine::Ref<engine::RectTransform>(RectOf(panel.sceneObject()));

    engine::SceneObject& body = engine::CreateUiObject("Body", &panel.transform());
    Fill(body);
    auto& column = body.AddComponent<engine::ColumnLayout>();
    column.setControlWidth(true);
    column.setControlHeight(true);
    column.setExpandWidth(true);

    // Header: close, the playlist's name, the viewer download button; its right corner is left to the
    // viewer connection button, which floats over every screen.
    engine::Image& header = Block(body.transform(), "Header", Colors::Surface);
    Element(header.sceneObject(), HeaderHeight);
    UiButton& close = Button(header.transform(), "Close", "Закрыть", "STOP_PLAYLIST", Colors::Danger, 34.0f);
    Stretch(close.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 0.0f, 1.0f }, Vec2 { 20.0f, 20.0f },
        Vec2 { 220.0f, -20.0f });
    engine::Text& name = Label(header.transform(), "Name", "", 44.0f);
    Stretch(name.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 240.0f, 0.0f },
        Vec2 { -380.0f, 0.0f });
    dialog.textPlaylistName = engine::Ref<engine::Text>(name);
    UiButton& toViewer = Button(header.transform(), "Viewer Download", "На шлем", "VR_VIEWER_DOWNLOAD",
        Colors::Accent, 30.0f);
    Stretch(toViewer.sceneObject(), Vec2 { 1.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { -360.0f, 20.0f },
        Vec2 { -200.0f, -20.0f });

    // The media area stays clear: the player's screens show through it.
    engine::SceneObject& mediaParent = engine::CreateUiObject("Media Parent", &body.transform());
    dialog.layoutElementMediaParent = engine::Ref<engine::LayoutElement>(Element(mediaParent, 600.0f));
    engine::SceneObject& media = engine::CreateUiObject("Media", &mediaParent.transform());
    Stretch(media, Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 0.0f, 120.0f }, Vec2 { 0.0f, 0.0f });
    dialog.layoutElementMedia = engine::Ref<engine::LayoutElement>(media.AddComponent<engine::LayoutElement>());
    dialog.rectMedia = engine::Ref<engine::RectTransform>(RectOf(media));

    engine::Image& app = Block(media.transform(), "App", Colors::Shade);
    Stretch(app.sceneObject(), Vec2 { 0.1f, 0.35f }, Vec2 { 0.9f, 0.65f });
    app.setHitTestable(false);
    Label(app.transform(), "Text", "Приложение открыто на устройстве", 36.0f);
    app.sceneObject().setActive(false);
    dialog.goApp = engine::Ref<engine::SceneObject>(app.sceneObject());

    engine::Image& controls = Block(mediaParent.transform(), "Controls", Color { 0.10f, 0.11f, 0.14f, 0.85f });
    Stretch(controls.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 0.0f }, Vec2 { 0.0f, 0.0f },
        Vec2 { 0.0f, 120.0f });
    UiButton& stop = Button(controls.transform(), "Stop Content", "Пауза", "STOP_CONTENT", Colors::Neutral, 32.0f);
    Stretch(stop.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 0.0f, 1.0f }, Vec2 { 20.0f, 15.0f },
        Vec2 { 240.0f, -15.0f });
    UiButton& infoButton = Button(controls.transform(), "Content Info Button", "Описание", "", Colors::Accent, 32.0f);
    Stretch(infoButton.sceneObject(), Vec2 { 1.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { -260.0f, 15.0f },
        Vec2 { -20.0f, -15.0f });
    infoButton.sceneObject().setActive(false);
    dialog.goButtonContentItemInfo = engine::Ref<engine::SceneObject>(infoButton.sceneObject());

    // The playlist's info block.
    engine::Image& playlistInfo = Block(body.transform(), "Playlist Info", Colors::Background);
    Element(playlistInfo.sceneObject(), 110.0f);
    engine::Text& playlistInfoText
        = Label(playlistInfo.transform(), "Text", "", 32.0f, engine::Alignment::MiddleLeft, Colors::TextDim);
    Fill(playlistInfoText.sceneObject(), 24.0f);
    dialog.goPlaylistInfo = engine::Ref<engine::SceneObject>(playlistInfo.sceneObject());
    dialog.textPlaylistInfo = engine::Ref<engine::Text>(playlistInfoText);

    // The entries.
    engine::ScrollRect& scroll = engine::Factory::CreateScrollView(body.transform(), "Entries", Vec2 { 1000.0f, 800.0f }, true);
    scroll.sceneObject().GetComponent<engine::Image>()->setColor(Colors::Background);
    Element(scroll.sceneObject(), 300.0f, 1.0f);
    engine::SceneObject& content = scroll.content()->sceneObject();
    auto& rows = content.AddComponent<engine::ColumnLayout>();
    rows.setControlWidth(true);
    rows.setControlHeight(true);
    rows.setExpandWidth(true);
    rows.setSpacing(6.0f);
    rows.setPadding(engine::Padding { 0.0f, 24.0f, 6.0f, 6.0f });
    content.AddComponent<engine::SizeFitter>().setVerticalFit(engine::FitMode::Preferred);
    dialog.transParent = engine::Ref<engine::Transform>(content.transform());
    dialog.scrollbarContent = engine::Ref<engine::Scrollbar>(*scroll.verticalScrollbar());
    scroll.verticalScrollbar()->sceneObject().GetComponent<engine::Image>()->setColor(Colors::Surface);
    dialog.contentRowTemplate = engine::Ref<PlaylistContentListItem>(BuildRowTemplate(panel.transform()));

    // The entry's info: opened by its button, closed by a tap anywhere on it.
    engine::Image& info = Block(panel.transform(), "Content Info", Color { 0.0f, 0.0f, 0.0f, 0.85f });
    info.sceneObject().AddComponent<engine::CanvasGroup>();
    auto& infoClose = info.sceneObject().AddComponent<UiButton>();
    engine::Text& infoText = Label(info.transform(), "Text", "", 38.0f);
    Fill(infoText.sceneObject(), 60.0f);
    info.sceneObject().setActive(false);
    dialog.goContentItemInfo = engine::Ref<engine::SceneObject>(info.sceneObject());
    dialog.textContentItemInfo = engine::Ref<engine::Text>(infoText);
    infoButton.onClick.Subscribe(info, [infoObject = engine::Ref<engine::SceneObject>(info.sceneObject())] {
        if (infoObject)
            infoObject->setActive(true);
    });
    infoClose.onClick.Subscribe(info, [infoObject = engine::Ref<engine::SceneObject>(info.sceneObject())] {
        if (infoObject)
            infoObject->setActive(false);
    });

    return Built { dialog, toViewer.sceneObject() };
}

} // namespace podium
