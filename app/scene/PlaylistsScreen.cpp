/*
 * Builds the object trees of the playlists screen and of the content preview, and wires them to
 * their dialogs. Build puts a PlaylistDialog on its panel first; the helpers then make the tabs,
 * filters, list and tag panel and store references to them in that dialog, while the footer links
 * components of its own. BuildPreview does the same in one piece for its own dialog. Rows exist
 * here as inactive templates, kept outside the containers meant for the real rows. The panels
 * share one root and later ones draw on top, so BuildPreview must run after Build.
 */
#include "scene/PlaylistsScreen.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Factory.h"
#include "engine/ui/Fitters.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroups.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RecyclingList.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "scene/ListKit.h"
#include "scene/SceneKit.h"
#include "screens/BalanceText.h"
#include "screens/ContentImageUi.h"
#include "screens/DownloadSpeed.h"
#include "screens/PlaylistContentPreviewDialog.h"
#include "screens/PlaylistContentPreviewListItem.h"
#include "screens/PlaylistDialog.h"
#include "screens/PlaylistListItem.h"
#include "screens/TagsListItem.h"
#include "screens/Version.h"
#include "toolkit/UiAnchorAnimation.h"
#include "toolkit/UiButton.h"
#include "toolkit/UiCanvas.h"
#include "toolkit/UiToggle.h"
#include "toolkit/UiToggleGroup.h"

namespace podium::PlaylistsScreen {

namespace {

using engine::Vec2;
using namespace SceneKit;

// The full height of a row, gaps included: the card is inset by 6 at the top and bottom, so it
// stands 100 tall, and the cards of two touching rows are 12 apart.
constexpr float RowHeight = 112.0f;
// These strips frame the list, and the builders derive their offsets from them. The filters start
// 60 below the panel's top, the list starts at 60 + 60 + 6 = 126 below it and ends 40 above the
// bottom, so a changed height moves what follows without further edits.
constexpr float TabsHeight = 60.0f;
constexpr float FilterHeight = 60.0f;
constexpr float FooterHeight = 40.0f;
// How far below the preview's top its header block ends when the window is tall: the close button's
// strip, then the cover (half the screen's smaller side tall), the name and the info.
constexpr float PreviewHeaderBottom = 64.0f + 270.0f + 8.0f + 40.0f + 8.0f + 56.0f + 4.0f;

// The row template: a card with the cover, the name, the lock and the download area.
PlaylistListItem& BuildRowTemplate(engine::Transform& parent, const Look& look)
{
    engine::SceneObject& rowObject = engine::CreateUiObject("PlaylistRow", &parent);
    Span(rowObject, Vec2 { 0.0f, 1.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 0.0f, -RowHeight }, Vec2 { 0.0f, 0.0f });
    // The card is itself a button as large as the row allows. The lock, the cover's shade and the
    // progress bar laid on it have their hit test switched off, so that a press on them still
    // reaches the card.
    UiButton& card
        = Button(rowObject.transform(), "Card", "PLAYLIST_ROW", "", 0.0f, look, ButtonStyle::Secondary);
    card.scaleDown = 0.99f;
    Span(card.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 12.0f, 6.0f },
        Vec2 { -12.0f, -6.0f });
    engine::Transform& cardTransform = card.transform();

    // The cover is 88 wide around x = 58, so it runs from 14 to 102, and the name starts at 116.
    // On the right the name stops 140 before the edge, clear of the download buttons, which begin
    // 122 before it. These numbers have to move together.
    ContentImageUi& cover = Picture(cardTransform, "Cover", look);
    Place(cover.sceneObject(), Vec2 { 0.0f, 0.5f }, Vec2 { 58.0f, 0.0f }, Vec2 { 88.0f, 88.0f });

    engine::Text& name = Label(cardTransform, "Name", "", 22.0f, look, "text", engine::Alignment::UpperLeft);
    name.setWrap(true);
    Span(name.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 116.0f, 34.0f },
        Vec2 { -140.0f, -12.0f });

    // The lock covers 22 to 58 before the right edge, which is inside the space of the download
    // buttons. It would overlap a button shown at the same time, so the row gets separate
    // references to the lock and to the download area.
    engine::Image& lock = engine::Factory::CreateImage(cardTransform, "Locked");
    lock.setTexture(look.iconLock);
    lock.setColor(look.Color("warning"));
    lock.setHitTestable(false);
    Place(lock.sceneObject(), Vec2 { 1.0f, 0.5f }, Vec2 { -40.0f, 0.0f }, Vec2 { 36.0f, 36.0f });

    // A holder without a picture, stretched over the card, so that one switch takes away the
    // progress display and the buttons together.
    engine::SceneObject& download = engine::CreateUiObject("Download", &cardTransform);
    Span(download, Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 0.0f, 0.0f }, Vec2 { 0.0f, 0.0f });
    // Shown while the playlist downloads: the cover dimmed and the progress bar under the name.
    engine::SceneObject& downloading = engine::CreateUiObject("Downloading", &download.transform());
    Fill(downloading);
    // The shade repeats the cover's position and size exactly; a change to the cover's placement
    // must be made here too, or the dimmed square no longer matches the picture.
    engine::Image& coverShade = Surface(downloading.transform(), "CoverShade", look, "cover", false);
    Place(coverShade.sceneObject(), Vec2 { 0.0f, 0.5f }, Vec2 { 58.0f, 0.0f }, Vec2 { 88.0f, 88.0f });
    coverShade.setHitTestable(false);
    engine::Image& track = Surface(downloading.transform(), "ProgressTrack", look, "progressTrack", false);
    track.setHitTestable(false);
    Span(track.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 0.0f }, Vec2 { 116.0f, 14.0f },
        Vec2 { -140.0f, 22.0f });
    // The fill is stretched over the whole track and then cut by its fill amount instead of being
    // resized: 0 shows nothing, 0.25 the first quarter of the track's width.
    engine::Image& fill = engine::Factory::CreateImage(track.transform(), "ProgressFill");
    Fill(fill.sceneObject());
    fill.setColor(look.Color("success"));
    fill.setMode(engine::ImageMode::Filled);
    fill.setFillDirection(engine::FillDirection::Horizontal);
    fill.setFillAmount(0.0f);
    fill.setHitTestable(false);

    // The three buttons made with this helper get one and the same place, from 122 to 10 before
    // the right edge, so no more than one should be active at a time. They are left active here;
    // the references stored below let the row choose between them.
    auto rowButton = [&](const std::string& objectName, const std::string& id, const std::string& caption,
                         ButtonStyle style) -> UiButton& {
        UiButton& button = Button(download.transform(), objectName, id, caption, 18.0f, look, style);
        Place(button.sceneObject(), Vec2 { 1.0f, 0.5f }, Vec2 { -66.0f, 0.0f }, Vec2 { 112.0f, 44.0f });
        return button;
    };
    UiButton& buttonDownload
        = rowButton("DownloadButton", "PLAYLIST_DOWNLOAD", "Скачать", ButtonStyle::Primary);
    UiButton& buttonAbort = rowButton("AbortButton", "PLAYLIST_ABORT", "Отмена", ButtonStyle::Flat);
    UiButton& buttonClear = rowButton("ClearButton", "PLAYLIST_CLEAR", "Удалить", ButtonStyle::Danger);

    auto& row = rowObject.AddComponent<PlaylistListItem>();
    row.contentImage = engine::Ref<ContentImageUi>(cover);
    row.textName = engine::Ref<engine::Text>(name);
    row.goLockedIcon = engine::Ref<engine::SceneObject>(lock.sceneObject());
    row.goDownload = engine::Ref<engine::SceneObject>(download);
    // Despite the field's name this is the downloading display, the shade with the progress bar.
    // The cover picture itself goes into contentImage.
    row.goCover = engine::Ref<engine::SceneObject>(downloading);
    row.buttonDownload = engine::Ref<UiButton>(buttonDownload);
    row.buttonAbort = engine::Ref<UiButton>(buttonAbort);
    row.buttonClear = engine::Ref<UiButton>(buttonClear);
    row.imageDownloadProgress = engine::Ref<engine::Image>(fill);
    row.buttonRow = engine::Ref<UiButton>(card);
    // Switched off once the parts are linked, so the template itself is not seen. A row made from
    // it has to be activated before it shows.
    rowObject.setActive(false);
    return row;
}

// Makes one tag row, 56 tall, with the whole row acting as the toggle. The name stops 80 before
// the right edge, where a column 60 wide begins for the right-aligned use text, so a long name and
// that text keep to their own parts.
TagsListItem& BuildTagRowTemplate(engine::Transform& parent, const Look& look)
{
    UiToggle& toggle = Toggle(parent, "TagRow", "TAG", "", 0.0f, look);
    StackHeight(toggle.sceneObject(), 56.0f);
    engine::Text& name
        = Label(toggle.transform(), "Name", "", 22.0f, look, "text", engine::Alignment::MiddleLeft);
    Span(name.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 20.0f, 0.0f },
        Vec2 { -80.0f, 0.0f });
    engine::Text& use
        = Label(toggle.transform(), "Use", "", 20.0f, look, "textMuted", engine::Alignment::MiddleRight);
    Span(use.sceneObject(), Vec2 { 1.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { -80.0f, 0.0f },
        Vec2 { -20.0f, 0.0f });
    auto& row = toggle.sceneObject().AddComponent<TagsListItem>();
    row.textTag = engine::Ref<engine::Text>(name);
    row.textUse = engine::Ref<engine::Text>(use);
    row.toggle = engine::Ref<UiToggle>(toggle);
    toggle.sceneObject().setActive(false);
    return row;
}

// The tag panel: a sheet over the list with one toggle row per tag in use.
UiCanvas& BuildTagPanel(engine::Transform& root, PlaylistDialog& dialog, const Look& look, float headerHeight)
{
    UiCanvas& panel = Panel(root, "Tags");
    Span(panel.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 0.0f, 0.0f },
        Vec2 { 0.0f, -headerHeight });
    // The tags button in the filter row carries this same id, and with showByButtonId set that is
    // what ties the two together. Rename one string without the other and the button loses its
    // panel.
    panel.id = "SHOW_TAGS";
    panel.showByButtonId = true;
    engine::Image& shade = Surface(panel.transform(), "Shade", look, "shade", false);
    Fill(shade.sceneObject());
    engine::Image& sheet = Surface(panel.transform(), "Sheet", look, "surface");
    // A wide window keeps the sheet at a phone's width in the middle.
    Orient(sheet.sceneObject(),
        Spanned(UiLayoutRect::AnchorPreset::Stretch, UiLayoutRect::StretchMode::Both, Vec2 { 24.0f, 120.0f },
            Vec2 { -24.0f, -60.0f }),
        Spanned(UiLayoutRect::AnchorPreset::MiddleCenter, UiLayoutRect::StretchMode::Vertical,
            Vec2 { -250.0f, 24.0f }, Vec2 { 250.0f, -24.0f }));
    engine::Text& title
        = Label(sheet.transform(), "Title", "Теги", 26.0f, look, "text", engine::Alignment::MiddleLeft);
    Span(title.sceneObject(), Vec2 { 0.0f, 1.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 24.0f, -64.0f },
        Vec2 { -140.0f, 0.0f });
    // The button is 120 wide around a point 70 from the right, so it reaches 130 inwards and the
    // title, which ends at 140, stays clear of it. Both are centred on the same 64-tall strip; the
    // list starts 8 below that.
    UiButton& close
        = Button(sheet.transform(), "Close", "CLOSE_TAGS", "Готово", 20.0f, look, ButtonStyle::Flat);
    Place(close.sceneObject(), Vec2 { 1.0f, 1.0f }, Vec2 { -70.0f, -32.0f }, Vec2 { 120.0f, 48.0f });
    // The handler holds a reference and looks the panel up at the moment of the click; if that
    // yields null, the click does nothing.
    close.onClick.Subscribe([panelRef = engine::Ref<UiCanvas>(panel)] {
        if (UiCanvas* target = panelRef.get())
            target->Hide();
    });

    engine::SceneObject& list = engine::CreateUiObject("List", &sheet.transform());
    Span(list, Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 16.0f, 16.0f }, Vec2 { -16.0f, -72.0f });
    Column(list, 8.0f).setAlignment(engine::Alignment::UpperCenter);

    dialog.canvasTags = engine::Ref<UiCanvas>(panel);
    dialog.transTagsParent = engine::Ref<engine::Transform>(list.transform());
    // The template hangs on the sheet and not on the list, so the column does not count it as a
    // row and code that goes through the list's children does not meet it.
    dialog.tagRowTemplate = engine::Ref<TagsListItem>(BuildTagRowTemplate(sheet.transform(), look));
    return panel;
}

// Lays the tabs and the update button on one strip by fractions of its width: 40, 35 and 25
// percent. On a strip 500 wide that is 200, 175 and 125, less the gaps of 8 made by the offsets of
// 4 on either side of each boundary.
void BuildTabs(engine::Transform& parent, PlaylistDialog& dialog, const Look& look)
{
    engine::SceneObject& tabs = engine::CreateUiObject("Tabs", &parent);
    Span(tabs, Vec2 { 0.0f, 1.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 12.0f, -TabsHeight }, Vec2 { -12.0f, -8.0f });
    auto& group = tabs.AddComponent<UiToggleGroup>();
    UiToggle& available
        = Toggle(tabs.transform(), "Available", "PLAYLISTS_AVAILABLE", "Мои плейлисты", 20.0f, look);
    Span(available.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 0.4f, 1.0f }, Vec2 { 0.0f, 0.0f },
        Vec2 { -4.0f, 0.0f });
    // The toggle is marked as on before it joins the group, and the group is given the same toggle
    // as its start selection below. The two settings must name the same tab, or the screen would
    // open with a contradictory choice.
    available._isOn = true;
    available.toggleGroup = engine::Ref<UiToggleGroup>(group);
    UiToggle& preview = Toggle(tabs.transform(), "Preview", "PLAYLISTS_PREVIEW", "Каталог", 20.0f, look);
    Span(preview.sceneObject(), Vec2 { 0.4f, 0.0f }, Vec2 { 0.75f, 1.0f }, Vec2 { 4.0f, 0.0f },
        Vec2 { -4.0f, 0.0f });
    preview.toggleGroup = engine::Ref<UiToggleGroup>(group);
    group.toggleSelectedOnStart = engine::Ref<UiToggle>(available);
    UiButton& update
        = Button(tabs.transform(), "Update", "UPDATE_PLAYLISTS", "Обновить", 18.0f, look, ButtonStyle::Flat);
    Span(update.sceneObject(), Vec2 { 0.75f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 4.0f, 0.0f },
        Vec2 { 0.0f, 0.0f });
    // The dialog gets a reference to the first tab and none to the second, so it is this toggle's
    // state that tells it which of the two lists is wanted.
    dialog.toggleAvailable = engine::Ref<UiToggle>(available);
    dialog.buttonUpdate = engine::Ref<UiButton>(update);
}

// Gives a control the engine's factory made (a text field, a dropdown) the rounded background of a
// raised surface.
void RaisedBackground(engine::SceneObject& control, const Look& look)
{
    // A control with no image on its own object is left as it was. Nine-slice drawing keeps the
    // rounded corners at their size while the middle stretches, so one texture serves both the
    // wide search field and the narrower dropdown.
    if (auto* background = control.GetComponent<engine::Image>()) {
        background->setColor(look.Color("surfaceRaised"));
        background->setTexture(look.rounded);
        background->setMode(engine::ImageMode::NineSlice);
        background->setBorder(
            { look.roundedBorder, look.roundedBorder, look.roundedBorder, look.roundedBorder });
        background->setPixelsPerUnit(2.0f);
    }
}

// Places search, author and tags side by side at 45, 30 and 25 percent of the row. The row starts
// 6 below the tab strip and is 54 tall.
void BuildFilters(engine::Transform& parent, PlaylistDialog& dialog, const Look& look)
{
    engine::SceneObject& row = engine::CreateUiObject("Filters", &parent);
    Span(row, Vec2 { 0.0f, 1.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 12.0f, -TabsHeight - FilterHeight },
        Vec2 { -12.0f, -TabsHeight - 6.0f });

    engine::InputField& search = engine::Factory::CreateInputField(row.transform(), "Search");
    Span(search.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 0.45f, 1.0f }, Vec2 { 0.0f, 0.0f },
        Vec2 { -4.0f, 0.0f });
    RaisedBackground(search.sceneObject(), look);
    // The field's typed text and its placeholder are separate labels, and either may be inactive
    // at this moment, so the search includes inactive ones. Both get the same insets, which makes
    // typed text start exactly where the placeholder stood.
    for (engine::Text* label :
        search.sceneObject().FindAllInChildren<engine::Text>(engine::Inactive::Include)) {
        label->setFontSize(20.0f);
        label->setAlignment(engine::Alignment::MiddleLeft);
        // The placeholder is told apart by the object name the factory gives it. If that name were
        // different, both labels would be coloured as normal text and the hint would not be set.
        label->setColor(look.Color(label->sceneObject().name() == "Placeholder" ? "textMuted" : "text"));
        Span(label->sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 14.0f, 0.0f },
            Vec2 { -10.0f, 0.0f });
        if (label->sceneObject().name() == "Placeholder")
            label->setText("Поиск");
    }

    // The dropdown starts without options, so the authors have to be added later through the
    // reference the dialog receives.
    engine::Dropdown& authors = engine::Factory::CreateDropdown(row.transform(), "Author", {});
    Span(authors.sceneObject(), Vec2 { 0.45f, 0.0f }, Vec2 { 0.75f, 1.0f }, Vec2 { 4.0f, 0.0f },
        Vec2 { -4.0f, 0.0f });
    RaisedBackground(authors.sceneObject(), look);
    if (engine::Text* caption = authors.captionText()) {
        caption->setFontSize(18.0f);
        caption->setColor(look.Color("text"));
        caption->setAlignment(engine::Alignment::MiddleLeft);
    }
    authors.setListColors(look.Color("surfaceRaised"), look.Color("surfacePressed"));
    authors.setOptionHeight(48.0f);

    UiButton& tags
        = Button(row.transform(), "TagsButton", "SHOW_TAGS", "", 0.0f, look, ButtonStyle::Secondary);
    Span(tags.sceneObject(), Vec2 { 0.75f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 4.0f, 0.0f },
        Vec2 { 0.0f, 0.0f });
    // The button is made without a caption and gets a label of its own, because the dialog needs a
    // reference to the text in order to change the header.
    engine::Text& tagsTitle = Label(tags.transform(), "Title", "Теги", 18.0f, look, "text");
    Fill(tagsTitle.sceneObject(), 4.0f);

    // The marker of a tag filter, with the button that clears it.
    UiButton& clear
        = Button(row.transform(), "ClearTags", "CLEAR_TAGS", "×", 22.0f, look, ButtonStyle::Danger);
    // Centred 6 inside the row's top right corner and 30 across, the button sticks out 9 above and
    // to the right. The row's own margin of 12 still leaves 3 to the panel's edge. Being made
    // after the tags button, it draws over that button's corner.
    Place(clear.sceneObject(), Vec2 { 1.0f, 1.0f }, Vec2 { -6.0f, -6.0f }, Vec2 { 30.0f, 30.0f });
    clear.sceneObject().setActive(false);

    dialog.inputFilter = engine::Ref<engine::InputField>(search);
    dialog.dropdownAuthor = engine::Ref<engine::Dropdown>(authors);
    dialog.textTagsHeader = engine::Ref<engine::Text>(tagsTitle);
    dialog.goTagSelected = engine::Ref<engine::SceneObject>(clear.sceneObject());
}

// Fills the space between the filters and the footer with a scroll view whose rows are managed by
// a RecyclingList. Clamped movement stops the content at its ends instead of letting it be pulled
// past them.
void BuildList(engine::Transform& parent, PlaylistDialog& dialog, const Look& look)
{
    engine::ScrollRect& scroll = engine::Factory::CreateScrollView(parent, "List");
    Span(scroll.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 0.0f, FooterHeight },
        Vec2 { 0.0f, -TabsHeight - FilterHeight - 6.0f });
    scroll.setMovement(engine::MovementType::Clamped);
    auto& list = scroll.sceneObject().AddComponent<engine::RecyclingList>();
    list.setPadding(6.0f, 6.0f);
    dialog.scroller = engine::Ref<engine::RecyclingList>(list);
    // The template's parent is the panel, not the scroll content, so it stays apart from the rows
    // the list handles.
    dialog.rowTemplate = engine::Ref<PlaylistListItem>(BuildRowTemplate(parent, look));
}

// Builds the bottom strip, with the balance on the left 60 percent and the version on the rest,
// and the speed tip above it. It takes no dialog: the three components added to the footer each
// hold references to the texts they serve.
void BuildFooter(engine::Transform& parent, const Look& look)
{
    engine::Image& footer = Surface(parent, "Footer", look, "surface", false);
    footer.setHitTestable(false);
    Span(footer.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 0.0f }, Vec2 { 0.0f, 0.0f },
        Vec2 { 0.0f, FooterHeight });
    engine::Text& balance
        = Label(footer.transform(), "Balance", "", 18.0f, look, "text", engine::Alignment::MiddleLeft);
    balance.setRichText(true);
    Span(balance.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 0.6f, 1.0f }, Vec2 { 16.0f, 0.0f },
        Vec2 { 0.0f, 0.0f });
    footer.sceneObject().AddComponent<BalanceText>().text = engine::Ref<engine::Text>(balance);
    engine::Text& version
        = Label(footer.transform(), "Version", "", 16.0f, look, "textMuted", engine::Alignment::MiddleRight);
    Span(version.sceneObject(), Vec2 { 0.6f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 0.0f, 0.0f },
        Vec2 { -16.0f, 0.0f });
    footer.sceneObject().AddComponent<Version>().version = engine::Ref<engine::Text>(version);

    // The download speed tip slides in from the right edge, above the footer; out of view it is clipped
    // away.
    engine::SceneObject& tipBand = engine::CreateUiObject("DownloadSpeedBand", &parent);
    // The band runs from 48 to 92 above the panel's bottom, which is 44 tall, exactly the height
    // of the tip. It spans the full width, so its right edge is where the sliding tip gets cut
    // off.
    Span(tipBand, Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 0.0f }, Vec2 { 0.0f, FooterHeight + 8.0f },
        Vec2 { 0.0f, FooterHeight + 52.0f });
    // The mask clips its children without drawing anything itself, so the band stays invisible
    // while the tip is away.
    tipBand.AddComponent<engine::Mask>().setDrawsGraphic(false);
    engine::Image& tip = Surface(tipBand.transform(), "DownloadSpeedTip", look, "accent");
    tip.setHitTestable(false);
    Place(tip.sceneObject(), Vec2 { 1.0f, 0.5f }, Vec2 { -110.0f, 0.0f }, Vec2 { 200.0f, 44.0f });
    engine::Text& speed = Label(tip.transform(), "Speed", "", 18.0f, look, "onAccent");
    Span(speed.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 12.0f, 0.0f },
        Vec2 { -60.0f, 0.0f });
    // The number is aligned right and ends 60 before the tip's edge, and the unit starts at 54,
    // aligned left. The gap between them therefore stays at 6 however many digits the speed has.
    speed.setAlignment(engine::Alignment::MiddleRight);
    engine::Text& unit
        = Label(tip.transform(), "Unit", "МБ/с", 18.0f, look, "onAccent", engine::Alignment::MiddleLeft);
    Span(unit.sceneObject(), Vec2 { 1.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { -54.0f, 0.0f },
        Vec2 { -8.0f, 0.0f });
    auto& animation = tip.sceneObject().AddComponent<UiAnchorAnimation>();
    animation.anchor = UiAnchorAnimation::Anchor::Right;
    animation.durationShow = 0.2f;
    animation.durationHide = 0.3f;
    // This component sits on the footer and not on the tip, so it does not depend on the state of
    // the object it shows and hides.
    auto& downloadSpeed = footer.sceneObject().AddComponent<DownloadSpeed>();
    downloadSpeed.animDownloadSpeedTip = engine::Ref<UiAnchorAnimation>(animation);
    downloadSpeed.textDownloadSpeedTip = engine::Ref<engine::Text>(speed);
}

} // namespace

// Creates the panel and its dialog, then lets the helpers fill in the dialog's references. Until
// the last of them has returned some references are still empty, so the dialog must not be used
// before this function ends.
void Build(engine::Transform& root, const Look& look, float headerHeight)
{
    UiCanvas& panel = Panel(root, "Playlists");
    Span(panel.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 0.0f, 0.0f },
        Vec2 { 0.0f, -headerHeight });
    auto& dialog = panel.sceneObject().AddComponent<PlaylistDialog>();
    dialog.canvas = engine::Ref<UiCanvas>(panel);
    BuildTabs(panel.transform(), dialog, look);
    BuildFilters(panel.transform(), dialog, look);
    BuildList(panel.transform(), dialog, look);
    BuildFooter(panel.transform(), look);
    // The tag panel is a sibling of the playlists panel under the root, not its child. It comes
    // last so that it covers the list, and it gets the same header height so that both leave the
    // header bar free.
    BuildTagPanel(root, dialog, look, headerHeight);
}

// Builds one set of objects for two layouts. The header block and the entries are direct children
// of the panel in a tall window and move into the Wide row in a wide one; Orient receives both
// placements for each.
void BuildPreview(engine::Transform& root, const Look& look, float headerHeight)
{
    UiCanvas& panel = Panel(root, "ContentPreview");
    Span(panel.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 0.0f, 0.0f },
        Vec2 { 0.0f, -headerHeight });
    engine::Image& backdrop = Surface(panel.transform(), "Backdrop", look, "background", false);
    Fill(backdrop.sceneObject());
    auto& dialog = panel.sceneObject().AddComponent<PlaylistContentPreviewDialog>();
    dialog.canvas = engine::Ref<UiCanvas>(panel);
    dialog.rectRoot = engine::Ref<engine::RectTransform>(RectOf(panel.sceneObject()));

    UiButton& close = Button(
        panel.transform(), "Close", "CLOSE_CONTENT_PREVIEW", "‹ Назад", 20.0f, look, ButtonStyle::Flat);
    Place(close.sceneObject(), Vec2 { 0.0f, 1.0f }, Vec2 { 74.0f, -32.0f }, Vec2 { 128.0f, 48.0f });

    // When the window is wide the header block stands left of the entries, as wide as the screen's
    // smaller side (the dialog sizes it), and the entries take the rest.
    engine::SceneObject& wide = engine::CreateUiObject("Wide", &panel.transform());
    Span(wide, Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 0.0f, 12.0f }, Vec2 { -12.0f, -64.0f });
    Row(wide, 16.0f);
    // Remembers where the header block belongs among the panel's children, so that it returns
    // there when the window becomes tall again. If Wide is at index 2, the header block goes to 3
    // and the entries to 4.
    const int32_t headerIndex = RectOf(wide).siblingIndex() + 1;

    // The header block: cover, name and info, laid out in a column whose sizes follow the screen.
    engine::SceneObject& header = engine::CreateUiObject("Header", &panel.transform());
    // In the tall layout the block reaches from 64 to 450 below the panel's top. Its column needs
    // 270 + 8 + 40 + 8 + 56 = 382 of those 386, leaving 4 spare.
    Orient(header,
        Spanned(UiLayoutRect::AnchorPreset::TopCenter, UiLayoutRect::StretchMode::Horizontal,
            Vec2 { 0.0f, -PreviewHeaderBottom }, Vec2 { 0.0f, -64.0f }, &panel.transform(), headerIndex),
        InGroup(wide.transform(), 0));
    Column(header, 8.0f);
    auto& headerElement = header.AddComponent<engine::LayoutElement>();
    headerElement.setMinWidth(0.0f);
    // Beside the entries the block is as wide as its minimum, which the dialog sets.
    headerElement.setPreferredWidth(0.0f);
    // Without flexible width the block takes no share of the spare space, which goes to the
    // entries. In a panel 960 wide with a block of 540, they get 960 - 12 - 16 - 540 = 392.
    headerElement.setFlexibleWidth(0.0f);
    ContentImageUi& cover = Picture(header.transform(), "Cover", look);
    auto& coverElement = cover.sceneObject().AddComponent<engine::LayoutElement>();
    // A starting height; the dialog receives this element as layoutElementThumbnail and can set
    // the height that suits the screen.
    coverElement.setPreferredHeight(200.0f);
    // The cover runs edge to edge; the texts under it keep a margin.
    engine::SceneObject& nameRow = engine::CreateUiObject("Name", &header.transform());
    nameRow.AddComponent<engine::LayoutElement>().setPreferredHeight(40.0f);
    engine::Text& name
        = Label(nameRow.transform(), "Text", "", 26.0f, look, "text", engine::Alignment::MiddleLeft);
    Span(name.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 16.0f, 0.0f }, Vec2 { -16.0f, 0.0f });
    // The text sits inside a wrapper that has the fixed height. The dialog gets both, so it can
    // switch off the wrapper as well as change the text.
    engine::SceneObject& info = engine::CreateUiObject("Info", &header.transform());
    info.AddComponent<engine::LayoutElement>().setPreferredHeight(56.0f);
    engine::Text& infoText
        = Label(info.transform(), "Text", "", 18.0f, look, "textMuted", engine::Alignment::UpperLeft);
    infoText.setWrap(true);
    Span(infoText.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 16.0f, 0.0f },
        Vec2 { -16.0f, 0.0f });

    engine::ScrollRect& scroll = engine::Factory::CreateScrollView(panel.transform(), "Entries");
    TakeTheRest(scroll.sceneObject());
    Orient(scroll.sceneObject(),
        Spanned(UiLayoutRect::AnchorPreset::Stretch, UiLayoutRect::StretchMode::Both, Vec2 { 12.0f, 12.0f },
            Vec2 { -12.0f, -PreviewHeaderBottom - 8.0f }, &panel.transform(), headerIndex + 1),
        InGroup(wide.transform(), 1));
    scroll.setMovement(engine::MovementType::Clamped);
    engine::RectTransform* content = scroll.content();
    Column(content->sceneObject(), 8.0f);
    // The content grows with its rows, which is what gives the view something to scroll: three
    // entries of 76 with gaps of 8 make 244.
    auto& fitter = content->sceneObject().AddComponent<engine::SizeFitter>();
    fitter.setVerticalFit(engine::FitMode::Preferred);

    // The row template: thumbnail, name and the kind badges.
    engine::Image& rowImage = Surface(panel.transform(), "EntryRow", look, "surfaceRaised");
    rowImage.setHitTestable(false);
    StackHeight(rowImage.sceneObject(), 76.0f);
    ContentImageUi& thumbnail = Picture(rowImage.transform(), "Thumbnail", look);
    Place(thumbnail.sceneObject(), Vec2 { 0.0f, 0.5f }, Vec2 { 44.0f, 0.0f }, Vec2 { 64.0f, 64.0f });
    engine::Text& entryName
        = Label(rowImage.transform(), "Name", "", 20.0f, look, "text", engine::Alignment::MiddleLeft);
    Span(entryName.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 88.0f, 0.0f },
        Vec2 { -120.0f, 0.0f });
    // The badges share one place, from 114 to 10 before the right edge, just past the end of the
    // name at 120. Each starts hidden, and the returned reference lets the row show the one that
    // fits its entry.
    auto badge = [&](const std::string& objectName, const std::string& caption, std::string_view colour) {
        engine::Image& image = Surface(rowImage.transform(), objectName, look, colour);
        image.setHitTestable(false);
        Place(image.sceneObject(), Vec2 { 1.0f, 0.5f }, Vec2 { -62.0f, 0.0f }, Vec2 { 104.0f, 32.0f });
        engine::Text& label = Label(image.transform(), "Label", caption, 16.0f, look, "onAccent");
        Fill(label.sceneObject());
        image.sceneObject().setActive(false);
        return engine::Ref<engine::SceneObject>(image.sceneObject());
    };
    auto& row = rowImage.sceneObject().AddComponent<PlaylistContentPreviewListItem>();
    row.contentImage = engine::Ref<ContentImageUi>(thumbnail);
    row.textName = engine::Ref<engine::Text>(entryName);
    row.goApp = badge("App", "Приложение", "accentPressed");
    row.goQuiz = badge("Quiz", "Викторина", "success");
    row.goSlideshow = badge("Slideshow", "Слайд-шоу", "warning");
    rowImage.sceneObject().setActive(false);

    dialog.layoutElementThumbnail = engine::Ref<engine::LayoutElement>(coverElement);
    // This is the same element that was added to the header block above, fetched again. The dialog
    // sets its minimum width for the wide layout.
    dialog.layoutElementLeftLandscape
        = engine::Ref<engine::LayoutElement>(*header.GetComponent<engine::LayoutElement>());
    dialog.playlistThumbnail = engine::Ref<ContentImageUi>(cover);
    dialog.textPlaylistName = engine::Ref<engine::Text>(name);
    dialog.rowTemplate = engine::Ref<PlaylistContentPreviewListItem>(row);
    dialog.transParent = engine::Ref<engine::Transform>(*content);
    dialog.goPlaylistInfo = engine::Ref<engine::SceneObject>(info);
    dialog.textPlaylistInfo = engine::Ref<engine::Text>(infoText);
}

} // namespace podium::PlaylistsScreen
