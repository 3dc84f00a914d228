/*
 * Checks quiz scoring, the texts that show chosen and correct options, and the files a quiz needs.
 * Questions score all or nothing, and a quiz adds up its questions. Selection is kept in the
 * options themselves, so the tests set it there, read the score, and clear it again. The last test
 * resolves picture and sound ids through a test catalogue.
 */
#include "content/model/QuizQuestion.h"

#include "ContentTestSupport.h"
#include "content/model/ContentDataQuiz.h"
#include "content/model/ContentItem.h"

#include <gtest/gtest.h>

namespace podium {
namespace {

using testing::TestCatalogue;

// Builds a question from pairs of Russian text and correctness, with no option selected.
QuizQuestion Question(std::initializer_list<std::pair<const char*, bool>> options)
{
    QuizQuestion question;
    for (const auto& [text, correct] : options) {
        QuizOption option;
        option.text.Set("ru", text);
        option.correct = correct;
        question.options.push_back(option);
    }
    return question;
}

TEST(QuizQuestionScore, OnlyExactlyTheCorrectOptionsScore)
{
    struct Case {
        const char* name;
        std::vector<bool> correct;
        std::vector<bool> selected;
        int32_t score;
    };
    const Case cases[] = {
        { "A correct, A chosen", { true, false }, { true, false }, 1 },
        { "A correct, A and B chosen", { true, false }, { true, true }, 0 },
        { "A correct, nothing chosen", { true, false }, { false, false }, 0 },
        { "A correct, B chosen", { true, false }, { false, true }, 0 },
        { "A and B correct, A chosen", { true, true }, { true, false }, 0 },
        { "A and B correct, both chosen", { true, true }, { true, true }, 1 },
        { "none correct, nothing chosen", { false, false }, { false, false }, 1 },
        { "none correct, one chosen", { false, false }, { false, true }, 0 },
        { "no options", {}, {}, 1 },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        QuizQuestion question;
        // Both lists are read with one index, so a case must give as many selections as correct
        // flags.
        for (size_t index = 0; index < test.correct.size(); ++index) {
            QuizOption option;
            option.correct = test.correct[index];
            option.selected = test.selected[index];
            question.options.push_back(option);
        }
        EXPECT_EQ(question.resultUser(), test.score);
        // The maximum is 1 even without options, where choosing nothing already counts as right.
        EXPECT_EQ(question.resultMax(), 1);
    }
}

TEST(QuizQuestionTexts, JoinChosenOptionsWithLineBreaks)
{
    auto question = Question({ { "Москва", true }, { "", true }, { "Париж", false }, { "Рим", true } });
    // The empty text is joined like any other once there is text before it, which leaves two line
    // breaks in a row.
    EXPECT_EQ(question.correctOptions(), "Москва\n\nРим");
    EXPECT_EQ(question.selectedOptions(), "-");
    question.options[1].selected = true;
    EXPECT_EQ(question.selectedOptions(), "-") << "an empty first text adds nothing";
    // The empty option is still selected here, yet no line break precedes "Париж": a break is put
    // in only when some text has been gathered.
    question.options[2].selected = true;
    EXPECT_EQ(question.selectedOptions(), "Париж");
    EXPECT_EQ(Question({ { "a", false } }).correctOptions(), "-");
}

TEST(ContentDataQuizScore, SumsQuestionsAndClears)
{
    ContentDataQuiz quiz;
    // A quiz without questions has a maximum of 0, so code dividing by it must check first.
    EXPECT_EQ(quiz.resultMax(), 0);
    EXPECT_EQ(quiz.resultUser(), 0);
    quiz.questions = { Question({ { "a", true }, { "b", false } }), Question({ { "c", true } }),
        Question({ { "d", false } }) };
    quiz.questions[0].options[0].selected = true;
    quiz.questions[1].options[0].selected = true;
    // The third question has no correct option, so choosing "d" makes it wrong: 1 + 1 + 0 = 2.
    quiz.questions[2].options[0].selected = true;
    EXPECT_EQ(quiz.resultMax(), 3);
    EXPECT_EQ(quiz.resultUser(), 2);
    // Afterwards the first two questions miss their correct option and score 0, while the third
    // now scores 1.
    quiz.ClearSelectedOptions();
    EXPECT_EQ(quiz.resultUser(), 1)
        << "only the question without correct options is right when nothing is chosen";
}

TEST(ContentDataQuizFiles, ListsFoundPicturesAndSoundsInOrder)
{
    TestCatalogue catalogue;
    catalogue.AddImage(1, "p1/a.jpg", 4);
    auto sound = std::make_shared<ContentItem>(ContentType::Audio);
    sound->id = 2;
    // A sound has no thumbnail in the list below, while a picture brings a second file with it.
    sound->audio()->files = { { "s2/a.mp3", 5 } };
    catalogue.Add(sound);

    const auto quiz = ContentItem::Deserialize(
        R"({"type":"Quiz","data":{"quiz":{"timeLimit":30,"questions":[)"
        R"({"text":{"dict":{"ru":"?"}},"visual_id":77,"audio_id":2,"options":[{"text":{"dict":{"ru":"a"}},"correct":true}]},)"
        R"({"visual_id":1,"audio_id":0,"options":null}]}}})");
    ASSERT_NE(quiz->quiz(), nullptr);
    std::vector<std::string> uris;
    for (const auto& file : quiz->files())
        uris.push_back(file.uri.value_or(""));
    // Picture 77 is not in the catalogue and is passed over, leaving the first question's sound.
    // The second question adds its picture and the thumbnail.
    EXPECT_EQ(uris, (std::vector<std::string> { "s2/a.mp3", "p1/a.jpg", "p1/a.jpg.thumb" }));
    EXPECT_EQ(quiz->quiz()->questions[0].visual(), nullptr);
    // Writing fills in what was left out: null options become an empty array and a missing text an
    // empty dictionary. The unresolved id 77 is kept, and "timeLimit" moves behind the questions.
    EXPECT_EQ(quiz->Serialize(),
        R"({"id":0,"owner_id":0,"name":{"dict":{}},"type":"Quiz","tags":[],"data":{"quiz":{"questions":[)"
        R"({"text":{"dict":{"ru":"?"}},"visual_id":77,"audio_id":2,"options":[{"text":{"dict":{"ru":"a"}},"correct":true}]},)"
        R"({"text":{"dict":{}},"visual_id":1,"audio_id":0,"options":[]}],"timeLimit":30}},"category":1,)"
        R"("web_visible":false,"childs":[]})");
}

} // namespace
} // namespace podium
