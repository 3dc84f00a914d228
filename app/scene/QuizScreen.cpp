/*
 * Builds the quiz overlay and hands back the dialog that runs it, with references to the parts it
 * has to fill or switch. The dialog sits on a host object that stays active, while the overlay
 * under it, with the icon, the top bar and the two pages, starts hidden. Icon and pages are each
 * given a pair of areas, one for tall and one for wide windows, so a single set of objects serves
 * both. The question and results pages occupy the same area and both start inactive, so the dialog
 * has to show the overlay and then the page it wants.
 */
#include "scene/QuizScreen.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Factory.h"
#include "engine/ui/Fitters.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroups.h"
#include "engine/ui/Raycaster.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "scene/ListKit.h"
#include "scene/SceneKit.h"
#include "screens/QuizDialog.h"
#include "screens/QuizOptionsListItem.h"
#include "toolkit/UiButton.h"

namespace podium {

namespace {

using engine::Vec2;
using namespace SceneKit;

// With the column's gap of 7, four options take 4 * 55 + 3 * 7 = 241.
constexpr float OptionHeight = 55.0f;
// The overlay's pages take the lower part of the screen; the player shows the question above them.
constexpr float PageTop = 0.62f;
// When the window is wide the pages stand right of the media area, which is as wide as the screen's
// smaller side: at a 16:9 window that is 540 of 960.
constexpr float PageLeftWide = 0.5625f;
// The height of the top bar. The icon's areas and the wide page area stop this far below the top,
// so nothing slides under the bar.
constexpr float TopHeight = 64.0f;

QuizOptionsListItem& BuildOptionTemplate(engine::Transform& parent, const Look& look)
{
    UiButton& button = Button(parent, "Option Template", "", "", 0.0f, look, ButtonStyle::Secondary);
    engine::SceneObject& row = button.sceneObject();
    StackHeight(row, OptionHeight);

    // The highlight is made before the text, so it draws beneath it, and it ignores hits so that
    // presses still reach the button. It starts hidden and is switched through goSelector.
    engine::Image& selector = Surface(row.transform(), "Selector", look, "accent");
    Fill(selector.sceneObject());
    selector.setHitTestable(false);
    selector.sceneObject().setActive(false);
    engine::Text& text = Label(row.transform(), "Text", "", 18.0f, look, "text", engine::Alignment::MiddleLeft);
    Fill(text.sceneObject(), 15.0f);

    auto& item = row.AddComponent<QuizOptionsListItem>();
    item.button = engine::Ref<UiButton>(button);
    item.text = engine::Ref<engine::Text>(text);
    item.goSelector = engine::Ref<engine::SceneObject>(selector.sceneObject());
    row.setActive(false);
    return item;
}

// Makes a hidden page that fills whichever of the two areas is in use. The index sets its order
// there: 0 for the question, 1 for the results, so the results would lie on top if both were
// active.
engine::Image& Page(const Areas& areas, const std::string& name, int32_t index, const Look& look)
{
    engine::Image& page = Surface(areas.portrait, name, look, "background", false);
    FillAreas(page.sceneObject(), areas, index);
    page.sceneObject().setActive(false);
    return page;
}

} // namespace

QuizDialog& QuizScreen::Build(engine::Transform& root, const Look& look)
{
    engine::SceneObject& host = engine::CreateUiObject("Quiz", &root);
    Fill(host);
    auto& dialog = host.AddComponent<QuizDialog>();

    engine::SceneObject& overlay = engine::CreateUiObject("Quiz Root", &host.transform());
    Fill(overlay);
    // The overlay is a canvas of its own, so it also needs its own raycaster for its buttons to
    // receive presses.
    overlay.AddComponent<engine::Canvas>();
    overlay.AddComponent<engine::Raycaster>();
    dialog.goRoot = engine::Ref<engine::SceneObject>(overlay);

    // The icon fills the media area when a question has no picture of its own, and under the results.
    const Areas iconAreas = MakeAreas(overlay.transform(), "Icon Area",
        Area { Vec2 { 0.0f, PageTop }, Vec2 { 1.0f, 1.0f }, Vec2 { 0.0f, 0.0f }, Vec2 { 0.0f, -TopHeight } },
        Area { Vec2 { 0.0f, 0.0f }, Vec2 { PageLeftWide, 1.0f }, Vec2 { 0.0f, 0.0f }, Vec2 { 0.0f, -TopHeight } });
    // The icon's area begins exactly where the page area ends, at 0.62 of the height or 0.5625 of
    // the width. In a window 960 by 540 that leaves 540 for the media and 420 for the pages.
    engine::Image& icon = Surface(iconAreas.portrait, "Icon", look, "surface", false);
    FillAreas(icon.sceneObject(), iconAreas);
    icon.setHitTestable(false);
    Fill(Label(icon.transform(), "Mark", "?", 110.0f, look, "accent").sceneObject());
    icon.sceneObject().setActive(false);
    dialog.goIcon = engine::Ref<engine::SceneObject>(icon.sceneObject());

    engine::Image& top = Surface(overlay.transform(), "Top", look, "surface", false);
    Span(top.sceneObject(), Vec2 { 0.0f, 1.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 0.0f, -TopHeight }, Vec2 { 0.0f, 0.0f });
    UiButton& close = Button(top.transform(), "Close", "QUIZ_CLOSE", "Закрыть", 17.0f, look, ButtonStyle::Danger);
    // The button ends at 110 and the name starts at 120; the timer keeps to the last 100 on the
    // right. The name stops 236 before the edge, well short of the timer.
    Span(close.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 0.0f, 1.0f }, Vec2 { 10.0f, 10.0f }, Vec2 { 110.0f, -10.0f });
    engine::Text& name = Label(top.transform(), "Name", "", 21.0f, look);
    Span(name.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 120.0f, 0.0f }, Vec2 { -236.0f, 0.0f });
    dialog.textName = engine::Ref<engine::Text>(name);
    engine::Text& timer = Label(top.transform(), "Timer", "00:00", 20.0f, look, "textMuted", engine::Alignment::MiddleRight);
    Span(timer.sceneObject(), Vec2 { 1.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { -100.0f, 0.0f }, Vec2 { -15.0f, 0.0f });
    dialog.textTimer = engine::Ref<engine::Text>(timer);

    // The pages.
    const Areas pageAreas = MakeAreas(overlay.transform(), "Page Area",
        Area { Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, PageTop } },
        Area { Vec2 { PageLeftWide, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 0.0f, 0.0f }, Vec2 { 0.0f, -TopHeight } });

    // The question page.
    engine::Image& page = Page(pageAreas, "Question Page", 0, look);
    dialog.goQuiz = engine::Ref<engine::SceneObject>(page.sceneObject());
    engine::Text& title = Label(page.transform(), "Title", "", 18.0f, look, "textMuted", engine::Alignment::MiddleLeft);
    Span(title.sceneObject(), Vec2 { 0.0f, 1.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 20.0f, -40.0f }, Vec2 { -20.0f, -5.0f });
    dialog.textQuestionTitle = engine::Ref<engine::Text>(title);
    engine::SceneObject& questionBlock = engine::CreateUiObject("Question", &page.transform());
    Span(questionBlock, Vec2 { 0.0f, 1.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 20.0f, -115.0f }, Vec2 { -20.0f, -40.0f });
    engine::Text& question = Label(questionBlock.transform(), "Text", "", 21.0f, look, "text", engine::Alignment::UpperLeft);
    Fill(question.sceneObject());
    dialog.goQuestion = engine::Ref<engine::SceneObject>(questionBlock);
    dialog.textQuestion = engine::Ref<engine::Text>(question);

    engine::SceneObject& options = engine::CreateUiObject("Options", &page.transform());
    // The options get what is left between the question, which ends 115 below the top, and the
    // next button, which reaches 65 above the bottom. On a page 595 tall that is 595 - 80 - 120 =
    // 395.
    Span(options, Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 20.0f, 80.0f }, Vec2 { -20.0f, -120.0f });
    Column(options, 7.0f);
    // One group for the whole set of options, on the object the dialog receives as
    // transOptionsParent, so they can be faded or blocked together.
    options.AddComponent<engine::CanvasGroup>();
    dialog.transOptionsParent = engine::Ref<engine::Transform>(options.transform());
    // Parented to the page and not to the options, so the column leaves no slot for the template.
    dialog.optionTemplate = engine::Ref<QuizOptionsListItem>(BuildOptionTemplate(page.transform(), look));

    UiButton& next = Button(page.transform(), "Next", "QUIZ_NEXT", "Далее", 19.0f, look);
    Span(next.sceneObject(), Vec2 { 0.5f, 0.0f }, Vec2 { 0.5f, 0.0f }, Vec2 { -110.0f, 15.0f }, Vec2 { 110.0f, 65.0f });
    dialog.buttonNextQuestion = engine::Ref<UiButton>(next);

    // The results page.
    engine::Image& results = Page(pageAreas, "Results", 1, look);
    dialog.goResults = engine::Ref<engine::SceneObject>(results.sceneObject());
    engine::Text& resultsTitle = Label(results.transform(), "Title", "", 22.0f, look);
    Span(resultsTitle.sceneObject(), Vec2 { 0.0f, 1.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 20.0f, -50.0f },
        Vec2 { -20.0f, -5.0f });
    dialog.textResultsTitle = engine::Ref<engine::Text>(resultsTitle);
    // The view must come with a vertical scrollbar, because the code below uses it directly. The
    // size given here is replaced by the Span that follows.
    engine::ScrollRect& scroll
        = engine::Factory::CreateScrollView(results.transform(), "Results Scroll", Vec2 { 500.0f, 400.0f }, true);
    Span(scroll.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 20.0f, 15.0f }, Vec2 { -20.0f, -55.0f });
    engine::SceneObject& content = scroll.content()->sceneObject();
    Column(content).setPadding(engine::Padding { 5.0f, 17.0f, 5.0f, 5.0f });
    // The content is as tall as its text, so long results can be scrolled.
    content.AddComponent<engine::SizeFitter>().setVerticalFit(engine::FitMode::Preferred);
    engine::Text& resultsText = Label(content.transform(), "Text", "", 17.0f, look, "text", engine::Alignment::UpperLeft);
    resultsText.setRichText(true);
    dialog.textResults = engine::Ref<engine::Text>(resultsText);
    engine::Scrollbar& scrollbar = *scroll.verticalScrollbar();
    scrollbar.sceneObject().GetComponent<engine::Image>()->setColor(look.Color("surface"));
    dialog.scrollbarResults = engine::Ref<engine::Scrollbar>(scrollbar);

    // Hidden last, once everything is linked. The host stays active, so the dialog on it can bring
    // the overlay back.
    overlay.setActive(false);
    return dialog;
}

} // namespace podium
