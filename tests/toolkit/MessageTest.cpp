/*
 * Exercises a message box whose requests come through static calls, so they can be made before a
 * box exists. Information texts wait in a queue and open one at a time; a question takes the box
 * over at once and passes the answer to its callback. The tests click the buttons directly and
 * then step a frame, because the next waiting text opens on that frame and not inside the click.
 */
#include "toolkit/Message.h"

#include "ToolkitTestSupport.h"
#include "engine/ui/Text.h"
#include "toolkit/UiButton.h"
#include "toolkit/UiCanvas.h"

#include <gmock/gmock.h>

namespace podium::testing {
namespace {

using ::testing::ElementsAre;

class MessageTest : public ToolkitTest {
protected:
    void BuildBox()
    {
        Build([&](engine::Transform&) {
            engine::SceneObject& panel = PanelObject(root(), "box", { 540, 960 }, { 800, 600 });
            auto& canvasPanel = panel.AddComponent<UiCanvas>();
            auto& label = panel.AddComponent<Message>();
            engine::SceneObject& textObject = engine::CreateUiObject("text", &panel.transform());
            auto& text = textObject.AddComponent<engine::Text>();
            // Rich text starts switched on so that a later test can see the box switch it off.
            text.setRichText(true);
            auto& yes = Box(panel.transform(), "yes", { 340, 760 }, { 200, 100 }).AddComponent<UiButton>();
            // Question puts its yes caption into the text below this button, and a test reads it
            // back from there.
            engine::CreateUiObject("caption", &yes.transform()).AddComponent<engine::Text>();
            auto& no = Box(panel.transform(), "no", { 740, 760 }, { 200, 100 }).AddComponent<UiButton>();
            label.canvas = Ref<UiCanvas>(canvasPanel);
            label.text = Ref<engine::Text>(text);
            label.buttonYes = Ref<UiButton>(yes);
            label.buttonNo = Ref<UiButton>(no);
            box = Ref<Message>(label);
        });
    }

    Ref<Message> box;
};

TEST_F(MessageTest, QueuedInfosOpenOnePerClose)
{
    Message::Info("first");
    BuildBox();
    Message::Info("second");
    Message::Info("third");
    const auto shown = [&] { return box->canvas->isShowed() ? box->text->text() : std::string("(closed)"); };
    EXPECT_EQ(shown(), "first") << "a text queued before the box existed waits for it";
    EXPECT_FALSE(box->buttonYes->sceneObject().activeSelf()) << "an information box has no Yes";

    std::vector<std::string> seen { shown() };
    for (int close = 0; close < 2; ++close) {
        // Yes is hidden for an information text, so No closes it. Each round sees the closed state
        // first and the next text a frame later.
        box->buttonNo->Click();
        EXPECT_EQ(shown(), "(closed)");
        app.StepFrame();
        seen.push_back(shown());
    }
    EXPECT_THAT(seen, ElementsAre("first", "second", "third"));
    box->buttonNo->Click();
    // Nothing waits after the third text, so the extra frames must not open the box again.
    app.RunFrames(3);
    EXPECT_EQ(shown(), "(closed)");
    EXPECT_EQ(Message::pendingCount(), 0u);
}

TEST_F(MessageTest, QuestionTakesOverAndAnswersOnce)
{
    BuildBox();
    Message::Info("info");
    app.StepFrame();
    std::vector<bool> answers;
    Message::Question("Delete?", "Удалить", [&](bool yes) { answers.push_back(yes); });
    EXPECT_EQ(box->text->text(), "Delete?") << "the question replaces the open text at once";
    EXPECT_TRUE(box->buttonYes->sceneObject().activeSelf());
    EXPECT_EQ(box->buttonYes->sceneObject().FindInChildren<engine::Text>()->text(), "Удалить");

    Message::Info("after the answer");
    app.StepFrame();
    EXPECT_EQ(box->text->text(), "Delete?") << "an info waits while a question is open";

    box->buttonYes->Click();
    EXPECT_FALSE(box->canvas->isShowed()) << "the hide starts before the callback";
    EXPECT_THAT(answers, ElementsAre(true));
    app.StepFrame();
    EXPECT_EQ(box->text->text(), "after the answer");

    // The list still holds the earlier true, so the exact match below also shows that the first
    // callback did not run again.
    Message::Question("Again?", "Yes", [&](bool yes) { answers.push_back(yes); });
    box->buttonNo->Click();
    EXPECT_THAT(answers, ElementsAre(true, false));
}

TEST_F(MessageTest, TheBoxShowsServerTextsPlainAndTakesTheMessageChannel)
{
    BuildBox();
    EXPECT_FALSE(box->text->richText()) << "server replies must not be read as markup";
    // Sent through the event channel instead of a Message call, yet shown the same way, with its
    // tags kept as characters.
    Events::Message().Send("<b>Ошибка</b>");
    app.StepFrame();
    EXPECT_EQ(box->text->text(), "<b>Ошибка</b>");
}

TEST_F(MessageTest, ErrorContentItemNotFoundNamesTheId)
{
    BuildBox();
    Message::ErrorContentItemNotFound(42);
    app.StepFrame();
    // The Russian text says that content with identifier 42 was not found.
    EXPECT_EQ(box->text->text(), "Контент с идентификатором 42 не найден!");
}

TEST_F(MessageTest, QuestionWithoutABoxIsLoggedAndDropped)
{
    // The scene has no box. Unlike an information text, a question is not kept for a later box:
    // nothing is pending and the callback does not run in the frames that follow.
    Build([](engine::Transform&) {});
    bool answered = false;
    Message::Question("Delete?", "Yes", [&](bool) { answered = true; });
    EXPECT_TRUE(app.log().Contains("No message box in the scene"));
    EXPECT_EQ(Message::pendingCount(), 0u);
    app.RunFrames(2);
    EXPECT_FALSE(answered);
}

} // namespace
} // namespace podium::testing
