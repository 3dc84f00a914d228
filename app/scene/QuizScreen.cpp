#include "scene/QuizScreen.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Factory.h"
#include "engine/ui/Ui.h"
#include "engine/ui/Fitters.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroups.h"
#include "engine/ui/Raycaster.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "scene/SceneKit.h"
#include "screens/QuizDialog.h"
#include "screens/QuizOptionsListItem.h"
#include "toolkit/UiButton.h"

namespace podium {

namespace {

using engine::Color;
using engine::Vec2;
using namespace SceneKit;

constexpr float OptionHeight = 110.0f;

QuizOptionsListItem& BuildOptionTemplate(engine::Transform& parent)
{
    engine::Image& row = engine::Factory::CreateImage(parent, "Option Template", Vec2 { 900.0f, OptionHeight });
    row.setColor(Colors::SurfaceRaised);
    auto& element = row.sceneObject().AddComponent<engine::LayoutElement>();
    element.setMinHeight(OptionHeight);
    element.setPreferredHeight(OptionHeight);
    row.sceneObject().AddComponent<engine::CanvasGroup>();
    auto& button = row.sceneObject().AddComponent<UiButton>();
    Tint(button, row, Colors::SurfaceRaised);

    engine::Image& selector = Block(row.transform(), "Selector", Colors::Accent);
    selector.setHitTestable(false);
    selector.sceneObject().setActive(false);
    engine::Text& text = Label(row.transform(), "Text", "", 36.0f, engine::Alignment::MiddleLeft);
    Fill(text.sceneObject(), 30.0f);

    auto& item = row.sceneObject().AddComponent<QuizOptionsListItem>();
    item.button = engine::Ref<UiButton>(button);
    item.text = engine::Ref<engine::Text>(text);
    item.goSelector = engine::Ref<engine::SceneObject>(selector.sceneObject());
    row.sceneObject().setActive(false);
    return item;
}

} // namespace

QuizDialog& QuizScreen::Build(engine::Transform& root)
{
    engine::SceneObject& host = engine::CreateUiObject("Quiz", &root);
    Fill(host);
    auto& dialog = host.AddComponent<QuizDialog>();

    engine::SceneObject& overlay = engine::CreateUiObject("Quiz Root", &host.transform());
    Fill(overlay);
    overlay.AddComponent<engine::Canvas>();
    overlay.AddComponent<engine::Raycaster>();
    dialog.goRoot = engine::Ref<engine::SceneObject>(overlay);

    // The icon fills the media area when a question has no picture of its own.
    engine::Image& icon = Block(overlay.transform(), "Icon", Colors::Surface);
    Stretch(icon.sceneObject(), Vec2 { 0.0f, 0.62f }, Vec2 { 1.0f, 1.0f }, Vec2 { 0.0f, 0.0f }, Vec2 { 0.0f, -140.0f });
    icon.setHitTestable(false);
    Label(icon.transform(), "Mark", "?", 220.0f, engine::Alignment::MiddleCenter, Colors::Accent);
    dialog.goIcon = engine::Ref<engine::SceneObject>(icon.sceneObject());

    engine::Image& top = Block(overlay.transform(), "Top", Colors::Surface);
    Stretch(top.sceneObject(), Vec2 { 0.0f, 1.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 0.0f, -140.0f }, Vec2 { 0.0f, 0.0f });
    UiButton& close = Button(top.transform(), "Close", "Закрыть", "QUIZ_CLOSE", Colors::Danger, 34.0f);
    Stretch(close.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 0.0f, 1.0f }, Vec2 { 20.0f, 20.0f }, Vec2 { 220.0f, -20.0f });
    engine::Text& name = Label(top.transform(), "Name", "", 42.0f);
    Stretch(name.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 240.0f, 0.0f }, Vec2 { -220.0f, 0.0f });
    dialog.textName = engine::Ref<engine::Text>(name);
    engine::Text& timer = Label(top.transform(), "Timer", "00:00", 40.0f, engine::Alignment::MiddleRight, Colors::TextDim);
    Stretch(timer.sceneObject(), Vec2 { 1.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { -200.0f, 0.0f }, Vec2 { -30.0f, 0.0f });
    dialog.textTimer = engine::Ref<engine::Text>(timer);

    // The question page.
    engine::Image& page = Block(overlay.transform(), "Question Page", Colors::Background);
    Stretch(page.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 0.62f });
    dialog.goQuiz = engine::Ref<engine::SceneObject>(page.sceneObject());
    engine::Text& title = Label(page.transform(), "Title", "", 36.0f, engine::Alignment::MiddleLeft, Colors::TextDim);
    Stretch(title.sceneObject(), Vec2 { 0.0f, 1.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 40.0f, -80.0f }, Vec2 { -40.0f, -10.0f });
    dialog.textQuestionTitle = engine::Ref<engine::Text>(title);
    engine::SceneObject& questionBlock = engine::CreateUiObject("Question", &page.transform());
    Stretch(questionBlock, Vec2 { 0.0f, 1.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 40.0f, -230.0f }, Vec2 { -40.0f, -80.0f });
    engine::Text& question = Label(questionBlock.transform(), "Text", "", 42.0f, engine::Alignment::UpperLeft);
    dialog.goQuestion = engine::Ref<engine::SceneObject>(questionBlock);
    dialog.textQuestion = engine::Ref<engine::Text>(question);

    engine::SceneObject& options = engine::CreateUiObject("Options", &page.transform());
    Stretch(options, Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 40.0f, 160.0f }, Vec2 { -40.0f, -240.0f });
    auto& column = options.AddComponent<engine::ColumnLayout>();
    column.setControlWidth(true);
    column.setControlHeight(true);
    column.setExpandWidth(true);
    column.setSpacing(14.0f);
    options.AddComponent<engine::CanvasGroup>();
    dialog.transOptionsParent = engine::Ref<engine::Transform>(options.transform());
    dialog.optionTemplate = engine::Ref<QuizOptionsListItem>(BuildOptionTemplate(page.transform()));

    UiButton& next = Button(page.transform(), "Next", "Далее", "QUIZ_NEXT", Colors::Accent, 38.0f);
    Stretch(next.sceneObject(), Vec2 { 0.5f, 0.0f }, Vec2 { 0.5f, 0.0f }, Vec2 { -220.0f, 30.0f }, Vec2 { 220.0f, 130.0f });
    dialog.buttonNextQuestion = engine::Ref<UiButton>(next);

    // The results page.
    engine::Image& results = Block(overlay.transform(), "Results", Colors::Background);
    Stretch(results.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 0.62f });
    dialog.goResults = engine::Ref<engine::SceneObject>(results.sceneObject());
    engine::Text& resultsTitle = Label(results.transform(), "Title", "", 44.0f);
    Stretch(resultsTitle.sceneObject(), Vec2 { 0.0f, 1.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 40.0f, -100.0f }, Vec2 { -40.0f, -10.0f });
    dialog.textResultsTitle = engine::Ref<engine::Text>(resultsTitle);
    engine::ScrollRect& scroll
        = engine::Factory::CreateScrollView(results.transform(), "Results Scroll", Vec2 { 1000.0f, 800.0f }, true);
    Stretch(scroll.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 40.0f, 30.0f }, Vec2 { -40.0f, -110.0f });
    engine::SceneObject& content = scroll.content()->sceneObject();
    auto& contentColumn = content.AddComponent<engine::ColumnLayout>();
    contentColumn.setControlWidth(true);
    contentColumn.setControlHeight(true);
    contentColumn.setExpandWidth(true);
    contentColumn.setPadding(engine::Padding { 10.0f, 34.0f, 10.0f, 10.0f });
    content.AddComponent<engine::SizeFitter>().setVerticalFit(engine::FitMode::Preferred);
    engine::Text& resultsText = engine::Factory::CreateText(content.transform(), "Text", "", 34.0f);
    resultsText.setColor(Colors::TextMain);
    resultsText.setAlignment(engine::Alignment::UpperLeft);
    resultsText.setRichText(true);
    resultsText.setHitTestable(false);
    dialog.textResults = engine::Ref<engine::Text>(resultsText);
    dialog.scrollbarResults = engine::Ref<engine::Scrollbar>(*scroll.verticalScrollbar());

    overlay.setActive(false);
    page.sceneObject().setActive(false);
    results.sceneObject().setActive(false);
    icon.sceneObject().setActive(false);
    return dialog;
}

} // namespace podium
