/*
 * Builds the session panel and wires its parts into a SessionDialog, then can host a model view's
 * screen in its media area. In a tall window everything stacks in the Body column; in a wide one
 * the media area moves to the Wide row, and the playlist info and entries to the Side column
 * within it. Build comes first: its result carries the dialog, the viewer download button and the
 * media transform that HostModelView needs.
 */
#include "scene/SessionScreen.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Factory.h"
#include "engine/ui/Fitters.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroups.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "scene/ListKit.h"
#include "scene/LoginScreen.h"
#include "scene/SceneKit.h"
#include "screens/ContentImageUi.h"
#include "screens/PlaylistContentListItem.h"
#include "screens/SessionDialog.h"
#include "toolkit/UiButton.h"
#include "toolkit/UiCanvas.h"

namespace podium {

namespace {

using engine::Vec2;
using namespace SceneKit;

// Serves both as the header's height and as the top offset of the wide layout, so the two always
// meet.
constexpr float HeaderHeight = LoginScreen::HeaderHeight;
constexpr float RowHeight = 75.0f;
constexpr float ControlsHeight = 60.0f;

// A flexible height of zero leaves the element out of the sharing of spare height. Of the calls
// here only the entries list passes 1, so it is the one that grows.
engine::LayoutElement& Element(engine::SceneObject& object, float minHeight, float flexibleHeight = 0.0f)
{
    auto& element = StackHeight(object, minHeight);
    element.setFlexibleHeight(flexibleHeight);
    return element;
}

// All badges of a row take the same 100 by 22 spot under the name, so no more than one should be
// active at a time. Each starts hidden.
engine::SceneObject& Badge(engine::Transform& row, const std::string& name, const std::string& text,
    const Look& look, std::string_view colorId)
{
    engine::Image& badge = Surface(row, name, look, colorId);
    Span(badge.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 0.0f, 0.0f }, Vec2 { 125.0f, 10.0f },
        Vec2 { 225.0f, 32.0f });
    badge.setHitTestable(false);
    Fill(Label(badge.transform(), "Text", text, 13.0f, look, "onAccent").sceneObject());
    badge.sceneObject().setActive(false);
    return badge.sceneObject();
}

// Builds the pattern for the list's rows. Children are created back to front: the selector band
// first, so that the thumbnail, texts and badges lie over it. None of them takes presses, which
// leaves the whole row to its button.
PlaylistContentListItem& BuildRowTemplate(engine::Transform& parent, const Look& look)
{
    // The empty caption means no label is made, as the row brings its own texts.
    UiButton& button = Button(parent, "Row Template", "", "", 0.0f, look, ButtonStyle::Secondary);
    engine::SceneObject& row = button.sceneObject();
    StackHeight(row, RowHeight);

    // Selected: an accent band with a bar down the left edge behind the texts.
    engine::Image& selector = Surface(row.transform(), "Selector", look, "accentPressed");
    Fill(selector.sceneObject());
    selector.setHitTestable(false);
    engine::Image& bar = Surface(selector.transform(), "Bar", look, "accentHover", false);
    Span(bar.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 0.0f, 1.0f }, Vec2 { 0.0f, 0.0f }, Vec2 { 6.0f, 0.0f });
    bar.setHitTestable(false);
    selector.sceneObject().setActive(false);

    ContentImageUi& thumbnail = Picture(row.transform(), "Thumbnail", look);
    // In a row 75 high this gives a box of 100 by 60.
    Span(thumbnail.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 0.0f, 1.0f }, Vec2 { 14.0f, 7.5f },
        Vec2 { 114.0f, -7.5f });

    engine::Text& name = Label(row.transform(), "Name", "", 19.0f, look, "text", engine::Alignment::UpperLeft);
    // The bottom offset of 35 keeps the name above the badges, which end at 32.
    Span(name.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 125.0f, 35.0f },
        Vec2 { -110.0f, -10.0f });
    engine::Text& cost = Label(row.transform(), "Cost", "", 18.0f, look, "text", engine::Alignment::MiddleRight);
    Span(cost.sceneObject(), Vec2 { 1.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { -115.0f, 0.0f }, Vec2 { -14.0f, 0.0f });
    cost.setRichText(true);

    // The item refers to parts inside the row itself, so the row must stay one subtree.
    auto& item = row.AddComponent<PlaylistContentListItem>();
    item.button = engine::Ref<UiButton>(button);
    item.contentImage = engine::Ref<ContentImageUi>(thumbnail);
    item.textName = engine::Ref<engine::Text>(name);
    item.textCost = engine::Ref<engine::Text>(cost);
    item.goSelector = engine::Ref<engine::SceneObject>(selector.sceneObject());
    item.goApp = engine::Ref<engine::SceneObject>(Badge(row.transform(), "App", "Приложение", look, "warning"));
    item.goQuiz = engine::Ref<engine::SceneObject>(Badge(row.transform(), "Quiz", "Квиз", look, "success"));
    item.goSlideshow = engine::Ref<engine::SceneObject>(Badge(row.transform(), "Slideshow", "Слайдшоу", look, "accent"));
    // The template itself is never meant to show as an entry.
    row.setActive(false);
    return item;
}

} // namespace

SessionScreen::Built SessionScreen::Build(engine::Transform& root, const Look& look)
{
    UiCanvas& panel = Panel(root, "Session");
    panel.id = "SESSION";
    auto& dialog = panel.sceneObject().AddComponent<SessionDialog>();
    dialog.canvas = engine::Ref<UiCanvas>(panel);
    dialog.rectRoot = engine::Ref<engine::RectTransform>(RectOf(panel.sceneObject()));

    engine::SceneObject& body = engine::CreateUiObject("Body", &panel.transform());
    Fill(body);
    Column(body);

    // Header: close, the playlist's name and the viewer download button; a gap is left for the viewer
    // connection button, which floats over every screen.
    engine::Image& header = Surface(body.transform(), "Header", look, "surface", false);
    Element(header.sceneObject(), HeaderHeight);
    UiButton& close = Button(header.transform(), "Close", "STOP_PLAYLIST", "Закрыть", 17.0f, look, ButtonStyle::Danger);
    Span(close.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 0.0f, 1.0f }, Vec2 { 10.0f, 10.0f }, Vec2 { 110.0f, -10.0f });
    ContentImageUi& cover = Picture(header.transform(), "Cover", look);
    Span(cover.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 0.0f, 1.0f }, Vec2 { 120.0f, 10.0f }, Vec2 { 164.0f, -10.0f });
    dialog.contentImagePlaylistCover = engine::Ref<ContentImageUi>(cover);
    engine::Text& name = Label(header.transform(), "Name", "", 16.0f, look, "text", engine::Alignment::MiddleLeft);
    // Ends 236 from the right while the download button starts at 170, which leaves the 66 units
    // for the floating button.
    Span(name.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 174.0f, 0.0f }, Vec2 { -236.0f, 0.0f });
    dialog.textPlaylistName = engine::Ref<engine::Text>(name);
    UiButton& toViewer = Button(header.transform(), "Viewer Download", "VR_VIEWER_DOWNLOAD", "На шлем", 15.0f, look);
    Span(toViewer.sceneObject(), Vec2 { 1.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { -170.0f, 10.0f },
        Vec2 { -10.0f, -10.0f });

    // When the window is wide the media area and the list stand side by side under the header: the
    // media as wide as the screen's smaller side (the dialog sizes it), the list taking the rest.
    engine::SceneObject& wide = engine::CreateUiObject("Wide", &panel.transform());
    // Wide lies over Body, so it starts below the header to leave that uncovered.
    Span(wide, Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 0.0f, 0.0f }, Vec2 { 0.0f, -HeaderHeight });
    Row(wide);
    engine::SceneObject& side = engine::CreateUiObject("Side", &wide.transform());
    TakeTheRest(side);
    Column(side);

    // The media area stays clear: the player's screens show through it.
    engine::SceneObject& mediaParent = engine::CreateUiObject("Media Parent", &body.transform());
    // Index 1 follows the header in the column. In the row, index 0 puts the media before Side, on
    // the left. The playlist info and entries follow the same scheme with 2 and 3 in Body, and 0
    // and 1 in Side.
    Orient(mediaParent, InGroup(body.transform(), 1), InGroup(wide.transform(), 0));
    dialog.layoutElementMediaParent = engine::Ref<engine::LayoutElement>(Element(mediaParent, 300.0f));
    engine::SceneObject& media = engine::CreateUiObject("Media", &mediaParent.transform());
    // Leaves the strip at the bottom to the controls: of the initial 300 units, 240 go to the
    // media and 60 to the buttons.
    Span(media, Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 0.0f, ControlsHeight }, Vec2 { 0.0f, 0.0f });
    dialog.layoutElementMedia = engine::Ref<engine::LayoutElement>(media.AddComponent<engine::LayoutElement>());
    dialog.rectMedia = engine::Ref<engine::RectTransform>(RectOf(media));

    engine::Image& app = Surface(media.transform(), "App", look, "shade");
    // Anchors alone size the notice, at 80% of the media's width and 30% of its height: 400 by 72
    // in an area of 500 by 240.
    Span(app.sceneObject(), Vec2 { 0.1f, 0.35f }, Vec2 { 0.9f, 0.65f }, Vec2 { 0.0f, 0.0f }, Vec2 { 0.0f, 0.0f });
    app.setHitTestable(false);
    Fill(Label(app.transform(), "Text", "Приложение открыто на устройстве", 18.0f, look).sceneObject(), 10.0f);
    app.sceneObject().setActive(false);
    dialog.goApp = engine::Ref<engine::SceneObject>(app.sceneObject());

    engine::Image& controls = Surface(mediaParent.transform(), "Controls", look, "surface", false);
    Span(controls.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 0.0f }, Vec2 { 0.0f, 0.0f },
        Vec2 { 0.0f, ControlsHeight });
    UiButton& stop = Button(controls.transform(), "Stop Content", "STOP_CONTENT", "Пауза", 16.0f, look,
        ButtonStyle::Secondary);
    Span(stop.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 0.0f, 1.0f }, Vec2 { 10.0f, 7.5f }, Vec2 { 120.0f, -7.5f });
    // Has no button id because its press is handled locally, by the subscription at the end of
    // Build.
    UiButton& infoButton = Button(controls.transform(), "Content Info Button", "", "Описание", 16.0f, look,
        ButtonStyle::Secondary);
    Span(infoButton.sceneObject(), Vec2 { 1.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { -130.0f, 7.5f },
        Vec2 { -10.0f, -7.5f });
    infoButton.sceneObject().setActive(false);
    dialog.goButtonContentItemInfo = engine::Ref<engine::SceneObject>(infoButton.sceneObject());

    // The playlist's info block.
    engine::Image& playlistInfo = Surface(body.transform(), "Playlist Info", look, "background", false);
    Element(playlistInfo.sceneObject(), 55.0f);
    Orient(playlistInfo.sceneObject(), InGroup(body.transform(), 2), InGroup(side.transform(), 0));
    engine::Text& playlistInfoText
        = Label(playlistInfo.transform(), "Text", "", 16.0f, look, "textMuted", engine::Alignment::MiddleLeft);
    Fill(playlistInfoText.sceneObject(), 12.0f);
    dialog.goPlaylistInfo = engine::Ref<engine::SceneObject>(playlistInfo.sceneObject());
    dialog.textPlaylistInfo = engine::Ref<engine::Text>(playlistInfoText);

    // The entries.
    engine::ScrollRect& scroll
        = engine::Factory::CreateScrollView(body.transform(), "Entries", Vec2 { 500.0f, 400.0f }, true);
    scroll.sceneObject().GetComponent<engine::Image>()->setColor(look.Color("background"));
    Element(scroll.sceneObject(), 150.0f, 1.0f);
    // Once under a layout group, the list gets its size from the group and its layout element, not
    // from the size passed at creation.
    Orient(scroll.sceneObject(), InGroup(body.transform(), 3), InGroup(side.transform(), 1));
    engine::SceneObject& content = scroll.content()->sceneObject();
    Column(content, 4.0f).setPadding(engine::Padding { 8.0f, 18.0f, 4.0f, 4.0f });
    // Makes the content as tall as its rows, so that the scroll view has a height to scroll
    // through as entries are added.
    content.AddComponent<engine::SizeFitter>().setVerticalFit(engine::FitMode::Preferred);
    dialog.transParent = engine::Ref<engine::Transform>(content.transform());
    engine::Scrollbar& scrollbar = *scroll.verticalScrollbar();
    scrollbar.sceneObject().GetComponent<engine::Image>()->setColor(look.Color("surface"));
    dialog.scrollbarContent = engine::Ref<engine::Scrollbar>(scrollbar);
    // Kept under the panel and not in the list's content, where it would be one of the column's
    // children.
    dialog.contentRowTemplate = engine::Ref<PlaylistContentListItem>(BuildRowTemplate(panel.transform(), look));

    // The entry's info: opened by its button, closed by a tap anywhere on it.
    UiButton& info = Button(panel.transform(), "Content Info", "", "", 0.0f, look, ButtonStyle::Flat);
    Fill(info.sceneObject());
    // Drops the tint that Button set up, so that the pointer states don't replace the dark
    // translucent fill set next.
    info.colors.clear();
    info.sceneObject().GetComponent<engine::Image>()->setColor(engine::Color { 0.0f, 0.0f, 0.0f, 0.85f });
    engine::Text& infoText = Label(info.transform(), "Text", "", 19.0f, look);
    Fill(infoText.sceneObject(), 30.0f);
    info.sceneObject().setActive(false);
    dialog.goContentItemInfo = engine::Ref<engine::SceneObject>(info.sceneObject());
    dialog.textContentItemInfo = engine::Ref<engine::Text>(infoText);
    // The handlers run long after Build returns, so they capture this Ref by value and test it on
    // each click; if the object is gone, the click does nothing.
    const engine::Ref<engine::SceneObject> infoObject(info.sceneObject());
    infoButton.onClick.Subscribe(info, [infoObject] {
        if (infoObject)
            infoObject->setActive(true);
    });
    info.onClick.Subscribe(info, [infoObject] {
        if (infoObject)
            infoObject->setActive(false);
    });

    return Built { dialog, toViewer.sceneObject(), media.transform() };
}

// Moves the view's screen into the media area of a built session. Call it once per view, since
// each call adds another AspectFitter. A view without a screen parent is left as it is.
void SessionScreen::HostModelView(const Built& session, const ModelView::Parts& view)
{
    engine::RectTransform* place = view.screenParent.get();
    if (!place)
        return;
    // Drops the old world placement, so the screen is positioned relative to the media area.
    place->SetParent(&session.media, engine::KeepWorld::No);
    // Puts the screen after the App notice that Build placed in the same area.
    place->SetAsLastSibling();
    // The pivot at the top centre makes the fitted screen hang from the top edge, with any spare
    // height below it. At ratio 2, an area of 500 by 300 gives 500 by 250 and leaves 50
    // underneath; one of 500 by 240 gives 480 by 240.
    place->setPivot(Vec2 { 0.5f, 1.0f });
    auto& aspect = place->sceneObject().AddComponent<engine::AspectFitter>();
    aspect.setRatio(2.0f);
    aspect.setMode(engine::AspectMode::FitInParent);
}

} // namespace podium
