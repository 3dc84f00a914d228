/*
 * Assembles the settings panel as a tree of UI objects and gives SettingsDialog the pieces it
 * works with. Build makes the panel, then a frame, a card inside it and rows at fixed distances
 * below the card's top edge. Captions carry a LocalizedText with their term, while the server
 * input, both cache sizes and the viewer cache row reach the dialog through Refs. The drop-down is
 * wired to a LanguageSelector on its own object instead. Back and Save share one click handler
 * that hides the panel.
 */
#include "scene/SettingsScreen.h"

#include "engine/core/SceneObject.h"
#include "engine/platform/LocalizedText.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Factory.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "scene/SceneKit.h"
#include "screens/LanguageSelector.h"
#include "screens/SettingsDialog.h"
#include "toolkit/UiButton.h"
#include "toolkit/UiCanvas.h"

namespace podium {

namespace {

using engine::Vec2;
using namespace SceneKit;

// The rows sit at fixed offsets that must stay inside this height: the lowest, Actions, starts at
// 560 and is 55 high, so it ends at 615 and leaves 25 below it. The frame's wide size and both
// card layouts are computed from this value.
constexpr float CardHeight = 640.0f;

// A row of the card at `top` below the card's top edge.
engine::SceneObject& Row(engine::Transform& card, const std::string& name, float top, float height)
{
    engine::SceneObject& row = engine::CreateUiObject(name, &card);
    // Both anchors lie on the card's top edge and y grows upwards, so distances down are negative.
    // For top 75 and height 85 the row runs from -160 to -75, inset 20 at each side.
    Span(row, Vec2 { 0.0f, 1.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 20.0f, -top - height }, Vec2 { -20.0f, -top });
    return row;
}

// A label showing a translated term, following the interface language.
engine::Text& Term(engine::Transform& parent, const std::string& term, float size, const Look& look,
    std::string_view colorId, engine::Alignment alignment)
{
    engine::Text& label = Label(parent, "Caption", term, size, look, colorId, alignment);
    Fill(label.sceneObject());
    label.sceneObject().AddComponent<engine::LocalizedText>(term);
    return label;
}

void Translate(UiButton& button, const std::string& term)
{
    // The button must already have its caption, because the Text found among its children is used
    // without a null check.
    button.sceneObject().FindInChildren<engine::Text>()->sceneObject().AddComponent<engine::LocalizedText>(term);
}

// The size of a cache with its clear button.
engine::Text& CacheRow(engine::Transform& card, const std::string& name, float top, const std::string& term,
    const std::string& clearId, const Look& look)
{
    engine::SceneObject& row = Row(card, name, top, 80.0f);
    Term(row.transform(), term, 16.0f, look, "textMuted", engine::Alignment::UpperLeft);
    engine::Text& size = Label(row.transform(), "Size", "", 20.0f, look, "text", engine::Alignment::MiddleLeft);
    // The size text stops 140 short of the row's right edge and the clear button takes the last
    // 130, leaving a gap of 10. In a 500 wide card the row is 460 wide, which gives the text 320.
    Span(size.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 0.0f }, Vec2 { 0.0f, 0.0f }, Vec2 { -140.0f, 50.0f });
    UiButton& clear = Button(row.transform(), "Clear", clearId, "CLEAR", 16.0f, look, ButtonStyle::Danger);
    Span(clear.sceneObject(), Vec2 { 1.0f, 0.0f }, Vec2 { 1.0f, 0.0f }, Vec2 { -130.0f, 0.0f }, Vec2 { 0.0f, 50.0f });
    Translate(clear, "CLEAR");
    return size;
}

} // namespace

SettingsDialog& SettingsScreen::Build(engine::Transform& root, const Look& look)
{
    UiCanvas& panel = Panel(root, "Settings");
    // The button that opens the panel is matched by this id, so the two strings have to change
    // together.
    panel.id = "SETTINGS";
    panel.showByButtonId = true;
    Fill(Surface(panel.transform(), "Shade", look, "shade", false).sceneObject());
    auto& dialog = panel.sceneObject().AddComponent<SettingsDialog>();

    // A wide window shows the card at a phone's width, shrunk to fit the window's height.
    engine::SceneObject& frame = engine::CreateUiObject("Frame", &panel.transform());
    // The card plus a margin of 20 on each side: 500 + 40 by 640 + 40, so 540 by 680.
    frame.AddComponent<TurningFrame>().wideSize = Vec2 { 540.0f, CardHeight + 40.0f };
    engine::Image& card = Surface(frame.transform(), "Card", look, "surface");
    Orient(card.sceneObject(),
        Spanned(UiLayoutRect::AnchorPreset::MiddleCenter, UiLayoutRect::StretchMode::Horizontal,
            Vec2 { 20.0f, -CardHeight / 2.0f }, Vec2 { -20.0f, CardHeight / 2.0f }),
        Centred(Vec2 { 500.0f, CardHeight }));

    Term(Row(card.transform(), "Title", 15.0f, 45.0f).transform(), "SETTINGS", 24.0f, look, "text",
        engine::Alignment::MiddleCenter);

    engine::SceneObject& server = Row(card.transform(), "Server", 75.0f, 85.0f);
    Term(server.transform(), "SERVER_URL", 16.0f, look, "textMuted", engine::Alignment::UpperLeft);
    engine::InputField& input = engine::Factory::CreateInputField(server.transform(), "Input", Vec2 { 450.0f, 50.0f });
    Span(input.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 0.0f }, Vec2 { 0.0f, 0.0f }, Vec2 { 0.0f, 50.0f });
    input.sceneObject().GetComponent<engine::Image>()->setColor(look.Color("background"));
    input.textComponent()->setFontSize(17.0f);
    input.textComponent()->setColor(look.Color("text"));
    input.textComponent()->setAlignment(engine::Alignment::MiddleLeft);
    dialog.inputServerUrl = engine::Ref<engine::InputField>(input);

    dialog.textCacheSize = engine::Ref<engine::Text>(
        CacheRow(card.transform(), "Cache", 180.0f, "CACHE_SIZE", "CLEAR_CACHE", look));
    engine::Text& viewerSize
        = CacheRow(card.transform(), "Viewer Cache", 280.0f, "CACHE_SIZE_VR_VIEWER", "CLEAR_CACHE_VR_VIEWER", look);
    dialog.textVrViewerCacheSize = engine::Ref<engine::Text>(viewerSize);
    // The parent of the size text is the whole row, so the dialog gets one object that covers the
    // caption, the size and the clear button.
    dialog.goVrViewerCache = engine::Ref<engine::SceneObject>(viewerSize.transform().parent()->sceneObject());

    engine::SceneObject& language = Row(card.transform(), "Language", 380.0f, 85.0f);
    Term(language.transform(), "LANGUAGE", 16.0f, look, "textMuted", engine::Alignment::UpperLeft);
    engine::Dropdown& dropdown = engine::Factory::CreateDropdown(
        language.transform(), "Dropdown", { "Русский", "English" }, Vec2 { 450.0f, 50.0f });
    Span(dropdown.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 0.0f }, Vec2 { 0.0f, 0.0f }, Vec2 { 0.0f, 50.0f });
    dropdown.sceneObject().GetComponent<engine::Image>()->setColor(look.Color("background"));
    dropdown.setOptionHeight(50.0f);
    if (engine::Text* caption = dropdown.captionText()) {
        caption->setFontSize(18.0f);
        caption->setColor(look.Color("text"));
    }
    dropdown.sceneObject().AddComponent<LanguageSelector>().dropdown = engine::Ref<engine::Dropdown>(dropdown);

    engine::SceneObject& actions = Row(card.transform(), "Actions", 560.0f, 55.0f);
    UiButton& back = Button(actions.transform(), "Back", "SETTINGS_BACK", "BACK", 18.0f, look, ButtonStyle::Secondary);
    // Each button takes half the row and gives up 7.5 at the middle, which makes a gap of 15.
    Span(back.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 0.5f, 1.0f }, Vec2 { 0.0f, 0.0f }, Vec2 { -7.5f, 0.0f });
    Translate(back, "BACK");
    UiButton& save = Button(actions.transform(), "Save", "SAVE_SETTINGS", "SAVE", 18.0f, look);
    Span(save.sceneObject(), Vec2 { 0.5f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 7.5f, 0.0f }, Vec2 { 0.0f, 0.0f });
    Translate(save, "SAVE");
    // Both leave the panel; saving stores first (its listeners run on the same click).
    for (UiButton* button : { &back, &save }) {
        button->onClick.Subscribe(panel, [canvas = engine::Ref<UiCanvas>(panel)] {
            if (canvas)
                canvas->Hide();
        });
    }
    return dialog;
}

} // namespace podium
