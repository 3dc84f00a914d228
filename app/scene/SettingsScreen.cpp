#include "scene/SettingsScreen.h"

#include "engine/core/SceneObject.h"
#include "engine/platform/LocalizedText.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Factory.h"
#include "engine/ui/Ui.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scene/SceneKit.h"
#include "screens/LanguageSelector.h"
#include "screens/SettingsDialog.h"
#include "toolkit/UiButton.h"
#include "toolkit/UiCanvas.h"

namespace podium {

namespace {

using engine::Vec2;
using namespace SceneKit;

// A row of the panel at `top` pixels below the card's top edge.
engine::SceneObject& Row(engine::Transform& card, const std::string& name, float top, float height)
{
    engine::SceneObject& row = engine::CreateUiObject(name, &card);
    Stretch(row, Vec2 { 0.0f, 1.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 40.0f, -top - height }, Vec2 { -40.0f, -top });
    return row;
}

engine::Text& Caption(engine::Transform& parent, const std::string& term)
{
    engine::Text& caption = Label(parent, "Caption", term, 32.0f, engine::Alignment::UpperLeft, Colors::TextDim);
    caption.sceneObject().AddComponent<engine::LocalizedText>(term);
    return caption;
}

UiButton& ClearButton(engine::Transform& row, const std::string& buttonId)
{
    UiButton& button = Button(row, "Clear", "CLEAR", buttonId, Colors::Danger, 32.0f);
    Stretch(button.sceneObject(), Vec2 { 1.0f, 0.0f }, Vec2 { 1.0f, 0.0f }, Vec2 { -260.0f, 0.0f }, Vec2 { 0.0f, 90.0f });
    button.sceneObject().FindInChildren<engine::Text>()->sceneObject().AddComponent<engine::LocalizedText>("CLEAR");
    return button;
}

} // namespace

SettingsDialog& SettingsScreen::Build(engine::Transform& root)
{
    UiCanvas& panel = Panel(root, "Settings", Colors::Shade);
    panel.id = "SETTINGS";
    panel.showByButtonId = true;
    auto& dialog = panel.sceneObject().AddComponent<SettingsDialog>();

    engine::Image& card = Block(panel.transform(), "Card", Colors::Surface);
    Stretch(card.sceneObject(), Vec2 { 0.0f, 0.5f }, Vec2 { 1.0f, 0.5f }, Vec2 { 40.0f, -620.0f }, Vec2 { -40.0f, 620.0f });

    engine::SceneObject& title = Row(card.transform(), "Title", 30.0f, 80.0f);
    engine::Text& titleText = Label(title.transform(), "Text", "SETTINGS", 48.0f);
    titleText.sceneObject().AddComponent<engine::LocalizedText>("SETTINGS");

    engine::SceneObject& server = Row(card.transform(), "Server", 140.0f, 170.0f);
    Caption(server.transform(), "SERVER_URL");
    engine::InputField& input = engine::Factory::CreateInputField(server.transform(), "Input", Vec2 { 900.0f, 100.0f });
    Stretch(input.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 0.0f }, Vec2 { 0.0f, 0.0f }, Vec2 { 0.0f, 100.0f });
    input.sceneObject().GetComponent<engine::Image>()->setColor(Colors::Background);
    input.textComponent()->setFontSize(34.0f);
    input.textComponent()->setColor(Colors::TextMain);
    input.textComponent()->setAlignment(engine::Alignment::MiddleLeft);
    dialog.inputServerUrl = engine::Ref<engine::InputField>(input);

    engine::SceneObject& cache = Row(card.transform(), "Cache", 350.0f, 150.0f);
    Caption(cache.transform(), "CACHE_SIZE");
    engine::Text& cacheSize = Label(cache.transform(), "Size", "", 40.0f, engine::Alignment::MiddleLeft);
    Stretch(cacheSize.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 0.0f }, Vec2 { 0.0f, 0.0f }, Vec2 { -280.0f, 90.0f });
    dialog.textCacheSize = engine::Ref<engine::Text>(cacheSize);
    ClearButton(cache.transform(), "CLEAR_CACHE");

    engine::SceneObject& viewerCache = Row(card.transform(), "Viewer Cache", 540.0f, 150.0f);
    Caption(viewerCache.transform(), "CACHE_SIZE_VR_VIEWER");
    engine::Text& viewerSize = Label(viewerCache.transform(), "Size", "", 40.0f, engine::Alignment::MiddleLeft);
    Stretch(viewerSize.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 0.0f }, Vec2 { 0.0f, 0.0f }, Vec2 { -280.0f, 90.0f });
    dialog.goVrViewerCache = engine::Ref<engine::SceneObject>(viewerCache);
    dialog.textVrViewerCacheSize = engine::Ref<engine::Text>(viewerSize);
    ClearButton(viewerCache.transform(), "CLEAR_CACHE_VR_VIEWER");

    engine::SceneObject& language = Row(card.transform(), "Language", 730.0f, 170.0f);
    Caption(language.transform(), "LANGUAGE");
    engine::Dropdown& dropdown
        = engine::Factory::CreateDropdown(language.transform(), "Dropdown", { "Русский", "English" }, Vec2 { 900.0f, 100.0f });
    Stretch(dropdown.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 0.0f }, Vec2 { 0.0f, 0.0f }, Vec2 { 0.0f, 100.0f });
    dropdown.sceneObject().GetComponent<engine::Image>()->setColor(Colors::Background);
    dropdown.setOptionHeight(100.0f);
    if (engine::Text* caption = dropdown.captionText()) {
        caption->setFontSize(36.0f);
        caption->setColor(Colors::TextMain);
    }
    dropdown.sceneObject().AddComponent<LanguageSelector>().dropdown = engine::Ref<engine::Dropdown>(dropdown);

    engine::SceneObject& actions = Row(card.transform(), "Actions", 1090.0f, 110.0f);
    UiButton& back = Button(actions.transform(), "Back", "BACK", "SETTINGS_BACK", Colors::Neutral, 36.0f);
    Stretch(back.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 0.5f, 1.0f }, Vec2 { 0.0f, 0.0f }, Vec2 { -15.0f, 0.0f });
    back.sceneObject().FindInChildren<engine::Text>()->sceneObject().AddComponent<engine::LocalizedText>("BACK");
    UiButton& save = Button(actions.transform(), "Save", "SAVE", "SAVE_SETTINGS", Colors::Accent, 36.0f);
    Stretch(save.sceneObject(), Vec2 { 0.5f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 15.0f, 0.0f }, Vec2 { 0.0f, 0.0f });
    save.sceneObject().FindInChildren<engine::Text>()->sceneObject().AddComponent<engine::LocalizedText>("SAVE");
    // Both leave the panel; saving stores first (its listeners run on the click).
    for (UiButton* button : { &back, &save }) {
        button->onClick.Subscribe(panel, [canvas = engine::Ref<UiCanvas>(panel)] {
            if (canvas)
                canvas->Hide();
        });
    }
    return dialog;
}

} // namespace podium
