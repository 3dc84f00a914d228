// The quiz overlay in the main scene with the demo server's quiz: its pages, the timer, the two-option
// limit, the results text, and the resets.

#include "MainSceneFixture.h"

#include "content/model/ContentDataQuiz.h"
#include "content/model/ContentItem.h"
#include "content/model/QuizQuestion.h"
#include "screens/QuizDialog.h"
#include "screens/QuizOptionsListItem.h"
#include "toolkit/UiButton.h"

namespace podium::testing {
namespace {

// Checks the quiz overlay from its text helpers up to whole runs. The first two tests call static
// functions on plain data. The others send the Play event with the demo quiz, click options and
// the next button, and compare the dialog's pages with what the fixture's player was asked to play
// or close. Selections are kept in the quiz data itself, which the test, the option rows and the
// results share, so the tests also check that closing clears them.
TEST(QuizDialogTimerText, MinutesAndSecondsWithAtLeastTwoDigitsEach)
{
    struct Case {
        int32_t seconds;
        const char* text;
    };
    // There is no hours field: 3599 seconds is 59:59, and 6000 seconds is 100 minutes, so the
    // minutes grow to three digits.
    const Case cases[] = { { 0, "00:00" }, { 59, "00:59" }, { 60, "01:00" }, { 61, "01:01" }, { 3599, "59:59" },
        { 6000, "100:00" } };
    for (const auto& test : cases)
        EXPECT_EQ(QuizDialog::TimerText(test.seconds), test.text) << test.seconds;
}

TEST(QuizDialogResultsText, ListsEveryQuestionWithTheAnswersAndMarksAQuestionWithoutText)
{
    // The first question has a text and one correct option; the second has only an audio id and
    // two correct options, which exercises the placeholder title and the multi-line answer.
    const auto item = ContentItem::Deserialize(R"({"id": 30, "type": "Quiz", "data": {"quiz": {"questions": [
        {"text": {"dict": {"ru": "Сколько?"}}, "options": [
            {"text": {"dict": {"ru": "Два"}}, "correct": true}, {"text": {"dict": {"ru": "Три"}}}]},
        {"audio_id": 7, "options": [
            {"text": {"dict": {"ru": "Ля"}}, "correct": true}, {"text": {"dict": {"ru": "До"}}, "correct": true}]}
    ]}}})");
    ASSERT_TRUE(item && item->quiz());
    // Only the first question gets an answer, and a wrong one, so the chosen and the correct text
    // differ. The unanswered second question must print "-".
    item->quiz()->questions[0].options[1].selected = true;
    // The wide gap of four line breaks separates questions, while the last one ends with a single
    // line break.
    EXPECT_EQ(QuizDialog::ResultsText(*item->quiz()),
        "<color=#0000ffff>Вопрос:</color>\nСколько?<size=20>\n\n</size>"
        "<color=#ffff00ff>Ваш ответ:</color>\nТри<size=20>\n\n</size>"
        "<color=#00ff00ff>Правильный ответ:</color>\nДва"
        "<size=20>\n\n\n\n</size>"
        "<color=#0000ffff>Вопрос:</color>\n<i>Аудио вопрос</i><size=20>\n\n</size>"
        "<color=#ffff00ff>Ваш ответ:</color>\n-<size=20>\n\n</size>"
        "<color=#00ff00ff>Правильный ответ:</color>\nЛя\nДо"
        "\n");
}

class QuizDialogTest : public ScreensTest {
protected:
    void SetUp() override
    {
        // The base fixture has to be set up before signing in, and the catalogue loaded before the
        // quiz can be found by id.
        ScreensTest::SetUp();
        SignInAndLoad();
        quizItem = ContentDB::FindItem(10);
        ASSERT_TRUE(quizItem && quizItem->quiz());
    }

    QuizDialog& Dialog() { return Find<QuizDialog>(); }
    // Starts the quiz through the same event on each call, so calling it again during a run tests
    // a restart. The frame step lets the page settle before it is read.
    void Play()
    {
        Events::Quiz::Play().Send(DemoPlaylist(), quizItem);
        app->StepFrame();
    }
    std::vector<QuizOptionsListItem*> Options()
    {
        std::vector<QuizOptionsListItem*> rows;
        // Rows are collected afresh on each call, because every question brings its own options.
        for (auto* row : Dialog().transOptionsParent->sceneObject().FindAllInChildren<QuizOptionsListItem>())
            rows.push_back(row);
        return rows;
    }
    std::vector<std::string> OptionTexts()
    {
        std::vector<std::string> texts;
        for (auto* row : Options())
            texts.push_back(row->text->text());
        return texts;
    }
    void Next()
    {
        Dialog().buttonNextQuestion->Click();
        app->StepFrame();
    }
    // Maps a missing item to 0, so an expected 0 below means that nothing was given for that slot.
    int32_t Id(const ContentItemPtr& item) const { return item ? item->id : 0; }

    // The item sent with Play, not a copy made by the test, so selections made in the dialog can
    // be read through it.
    ContentItemPtr quizItem;
};

TEST_F(QuizDialogTest, RunsTheQuestionsInOrderOverThePlayerAndEndsWithTheResults)
{
    Play();
    QuizDialog& dialog = Dialog();
    EXPECT_TRUE(dialog.goRoot->activeSelf());
    EXPECT_TRUE(dialog.goQuiz->activeSelf());
    EXPECT_FALSE(dialog.goResults->activeSelf());
    EXPECT_EQ(dialog.textName->text(), "Квиз");
    EXPECT_EQ(dialog.textQuestionTitle->text(), "Вопрос (1 из 2)");
    EXPECT_EQ(dialog.textQuestion->text(), "Что на картинке?");
    EXPECT_TRUE(dialog.goQuestion->activeSelf());
    EXPECT_EQ(OptionTexts(), (std::vector<std::string> { "Закат", "Рассвет" }));
    EXPECT_FALSE(dialog.goIcon->activeSelf()) << "the question has a picture";
    ASSERT_EQ(player.played.size(), 1u);
    // The picture question passes a visual and no audio; the sound question further down does the
    // reverse.
    EXPECT_EQ(Id(player.played[0].visual), 1);
    EXPECT_EQ(Id(player.played[0].audio), 0);
    EXPECT_EQ(Id(player.played[0].environment), 5);
    EXPECT_FALSE(player.played[0].sendCloseEvent);
    EXPECT_EQ(dialog.textTimer->text(), "00:00");
    // 61 seconds crosses the minute, so both fields of the timer must change.
    app->RunFor(61.0);
    EXPECT_EQ(dialog.textTimer->text(), "01:01");

    Options()[0]->OnClick();
    Next();
    EXPECT_EQ(dialog.textQuestionTitle->text(), "Вопрос (2 из 2)");
    EXPECT_EQ(OptionTexts(), (std::vector<std::string> { "Ля", "До", "440 Гц" }));
    EXPECT_TRUE(dialog.goIcon->activeSelf()) << "a sound question shows the quiz icon";
    ASSERT_EQ(player.played.size(), 2u);
    EXPECT_EQ(Id(player.played[1].visual), 0);
    EXPECT_EQ(Id(player.played[1].audio), 7);

    Options()[1]->OnClick();
    Next();
    EXPECT_FALSE(dialog.goQuiz->activeSelf());
    EXPECT_TRUE(dialog.goResults->activeSelf());
    EXPECT_TRUE(dialog.goIcon->activeSelf());
    ASSERT_EQ(player.played.size(), 3u);
    EXPECT_FALSE(player.played[2].visual);
    EXPECT_FALSE(player.played[2].audio);
    // The results page plays no visual or audio but keeps the environment of the questions.
    EXPECT_EQ(Id(player.played[2].environment), 5);
    EXPECT_EQ(dialog.textResultsTitle->text(), "Результат (1 из 2)");
    EXPECT_EQ(dialog.textResults->text(), QuizDialog::ResultsText(*quizItem->quiz()));
    // The opening "<size" tag right after the answer shows that it is the whole answer and not the
    // start of a longer list.
    EXPECT_NE(dialog.textResults->text().find("Ваш ответ:</color>\nЗакат<size"), std::string::npos);
    // The timer stopped with the last answer.
    const std::string stopped = dialog.textTimer->text();
    app->RunFor(3.0);
    EXPECT_EQ(dialog.textTimer->text(), stopped);
    EXPECT_TRUE(player.closed.empty()) << "nothing closes the content but the close button";
}

TEST_F(QuizDialogTest, AtMostTwoOptionsOfAQuestionAreSelected)
{
    Play();
    // Moves on without choosing anything, so an answer is not required; the second question has
    // the three options needed to exceed the limit.
    Next();
    auto rows = Options();
    ASSERT_EQ(rows.size(), 3u);
    const auto selected = [&] {
        std::vector<bool> flags;
        // A row counts as selected when its data and its visible marker agree, so a marker that
        // failed to appear would show up as false.
        for (auto* row : rows)
            flags.push_back(row->option()->selected && row->goSelector->activeSelf());
        return flags;
    };
    rows[0]->OnClick();
    rows[1]->OnClick();
    rows[2]->OnClick();
    EXPECT_EQ(selected(), (std::vector<bool> { true, true, false })) << "a third selection is refused";
    for (auto* row : rows)
        EXPECT_EQ(row->selectedCount(), 2);
    // A click on a selected row deselects it, bringing the count to 1, so the click on the third
    // row is now accepted.
    rows[1]->OnClick();
    rows[2]->OnClick();
    EXPECT_EQ(selected(), (std::vector<bool> { true, false, true })) << "deselecting one frees a place";
    // The choice lives in the quiz data the results read.
    EXPECT_EQ(quizItem->quiz()->questions[1].selectedOptions(), "Ля\n440 Гц");
}

TEST_F(QuizDialogTest, ClosingTheContentMidQuizResetsItAndTheNextRunStartsClean)
{
    Play();
    Options()[1]->OnClick();
    app->RunFor(5.0);
    // Sends the closing event directly, as when the content is closed by something other than the
    // quiz's button.
    Events::Session::ContentClosed().Send();
    QuizDialog& dialog = Dialog();
    EXPECT_FALSE(dialog.goRoot->activeSelf());
    EXPECT_FALSE(dialog.goQuiz->activeSelf());
    EXPECT_FALSE(dialog.goIcon->activeSelf());
    // -1 stands for no current question, since 0 is already the first one.
    EXPECT_EQ(dialog.curQuestionIndex(), -1);
    EXPECT_FALSE(dialog.contentItem());
    EXPECT_FALSE(quizItem->quiz()->questions[0].options[1].selected) << "selections are cleared";
    const std::string stopped = dialog.textTimer->text();
    app->RunFor(2.0);
    EXPECT_EQ(dialog.textTimer->text(), stopped) << "the timer stopped";

    Play();
    EXPECT_EQ(dialog.textQuestionTitle->text(), "Вопрос (1 из 2)");
    EXPECT_EQ(dialog.textTimer->text(), "00:00");
    // The rows must start unmarked too, not just the data behind them.
    for (auto* row : Options())
        EXPECT_FALSE(row->goSelector->activeSelf());
}

TEST_F(QuizDialogTest, PlayingAQuizWhileOneIsOpenStartsOverWithOneTimer)
{
    Play();
    Next();
    app->RunFor(5.0);
    Play();
    QuizDialog& dialog = Dialog();
    EXPECT_EQ(dialog.textQuestionTitle->text(), "Вопрос (1 из 2)");
    EXPECT_EQ(dialog.textTimer->text(), "00:00");
    // The 5 seconds of the abandoned run are dropped, and a timer left over from it would push the
    // reading past 10.
    app->RunFor(10.0);
    EXPECT_EQ(dialog.textTimer->text(), "00:10") << "one timer, counting from the first question";
}

TEST_F(QuizDialogTest, TheCloseButtonClosesTheContentWhichClearsTheSelections)
{
    Play();
    Options()[0]->OnClick();
    UiButtons::Send("QUIZ_CLOSE", UiButtons::EventType::CLICK);
    // One close request reached the player, and the hidden overlay and cleared selection below
    // follow from that press.
    EXPECT_EQ(player.closed, (std::vector<bool> { true }));
    EXPECT_FALSE(Dialog().goRoot->activeSelf());
    EXPECT_FALSE(quizItem->quiz()->questions[0].options[0].selected);
}

} // namespace
} // namespace podium::testing
