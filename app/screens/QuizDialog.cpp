/*
 * Steps a user through a quiz and then shows the results. A Play event stores the playlist and
 * item, clears old answers, and calls NextQuestion, which moves the index from -1 to 0 and fills
 * the question, its option rows and the player; later clicks on the next button take the same
 * path. Once the index reaches the question count, the timer stops and the results page is built
 * from the selections held in the quiz data. Those selections are written by the option rows, not
 * here. Reset returns the dialog to index -1 and time 0, the state Play starts from.
 */
#include "screens/QuizDialog.h"

#include "content/model/ContentDataQuiz.h"
#include "content/model/ContentItem.h"
#include "content/model/Playlist.h"
#include "engine/core/Objects.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "foundation/DelayedCall.h"
#include "playback/ContentPlayer.h"
#include "screens/PlaybackReach.h"
#include "screens/QuizOptionsListItem.h"
#include "screens/ScreenObjects.h"
#include "toolkit/UiButton.h"
#include "toolkit/UiButtons.h"

#include <fmt/format.h>

namespace podium {

namespace {

constexpr const char* TimerName = "QuizDialog.Timer";

} // namespace

void QuizDialog::OnStart()
{
    QuizOptionsListItem::onSelect().Listen(*this, [](const QuizOptionsListItem::OptionPtr&) { });
    Events::Quiz::Play().Listen(
        *this, [this](const PlaylistPtr& playlist, const ContentItemPtr& item) { Play(playlist, item); });
    Events::Session::ContentClosed().Listen(*this, [this] { Reset(); });
    SubscribeClick(buttonNextQuestion, *this, [this] { NextQuestion(); });
    UiButtons::OnClick(*this, "QUIZ_CLOSE", [this](const UserValue&) {
        PlaybackReach::CloseContent(contentPlayer.get(), true);
        SetActive(goIcon, true);
    });
}

ContentDataQuiz* QuizDialog::quiz() const { return _contentItem ? _contentItem->quiz() : nullptr; }

ContentItemPtr QuizDialog::environment() const { return _playlist ? _playlist->environment() : nullptr; }

// NextQuestion runs before the timer starts, and its outcome decides whether there is a timer at
// all: for an item without quiz data it returns early, the index stays at -1, and Play stops
// there.
void QuizDialog::Play(const PlaylistPtr& playlist, const ContentItemPtr& quizItem)
{
    // A second quiz replaces the first from a clean state: one timer, counting from its first question.
    if (_contentItem || _curQuestionIndex >= 0)
        Reset();
    _playlist = playlist;
    _contentItem = quizItem;
    SetText(textName, quizItem ? quizItem->name.text() : std::string());
    if (ContentDataQuiz* data = quiz())
        data->ClearSelectedOptions();
    SetActive(goRoot, true);
    SetActive(goQuiz, true);
    NextQuestion();
    if (_curQuestionIndex < 0)
        return; // The quiz was reset meanwhile.
    // Shows 00:00 at once; the repeating call first fires a second later and shows 00:01.
    Timer();
    InvokeRepeating(TimerName, 1.0f, 1.0f, [this] { Timer(); });
}

// The index grows before it is checked. With three questions, calls one to three show indices 0 to
// 2, and the fourth makes it 3, which ends the quiz.
void QuizDialog::NextQuestion()
{
    ContentDataQuiz* data = quiz();
    if (!data)
        return;
    ++_curQuestionIndex;
    const auto count = static_cast<int32_t>(data->questions.size());
    if (_curQuestionIndex >= count) {
        CancelInvoke(TimerName);
        SetActive(goQuiz, false);
        // Passes neither a visual nor a sound, only the environment, so the last question's media
        // does not stay with the results.
        PlaybackReach::PlayItem(contentPlayer.get(), nullptr, nullptr, environment(), false);
        ShowResults();
        return;
    }
    const QuizQuestion& question = data->questions[static_cast<size_t>(_curQuestionIndex)];
    SetText(textQuestionTitle, fmt::format("Вопрос ({0} из {1})", _curQuestionIndex + 1, count));
    const std::string text = question.text.text();
    SetText(textQuestion, text);
    SetActive(goQuestion, !text.empty());
    UpdateOptions();
    const ContentItemPtr visual = question.visual();
    // The icon stands in when the question has no visual of its own.
    SetActive(goIcon, !visual);
    PlaybackReach::PlayItem(contentPlayer.get(), visual, question.audio(), environment(), false);
}

void QuizDialog::ClearOptions()
{
    if (transOptionsParent)
        DestroyRows(*transOptionsParent, optionTemplate ? &optionTemplate->sceneObject() : nullptr);
}

// Relies on the current index being within the questions; NextQuestion checks that before calling.
// Old rows go first, even when no new ones can be built.
void QuizDialog::UpdateOptions()
{
    ClearOptions();
    if (!transOptionsParent)
        return;
    if (auto* group = transOptionsParent->sceneObject().GetComponent<engine::CanvasGroup>()) {
        // Hidden for one frame, so the new rows show only once they are laid out.
        group->setAlpha(0.0f);
        // Captures a Ref and tests it, because the group may be destroyed before the next frame.
        DelayedCall::SkipFrame(
            [group = engine::Ref<engine::CanvasGroup>(*group)] {
                if (group)
                    group->setAlpha(1.0f);
            },
            1);
    }
    ContentDataQuiz* data = quiz();
    if (!data || !optionTemplate)
        return;
    QuizQuestion& question = data->questions[static_cast<size_t>(_curQuestionIndex)];
    for (size_t index = 0; index < question.options.size(); ++index) {
        QuizOption& option = question.options[index];
        auto& row = engine::Instantiate(*optionTemplate, transOptionsParent.get());
        row.sceneObject().setName("Option " + std::to_string(index + 1));
        row.sceneObject().setActive(true);
        // Shares ownership of the content item while pointing at one option inside it, so a row's
        // pointer stays valid after Reset drops _contentItem. The options must not be moved in
        // memory while rows hold such pointers.
        row.Init(QuizOptionsListItem::OptionPtr(_contentItem, &option));
    }
}

// 75 seconds give 75 / 60 = 1 and 75 % 60 = 15, so "01:15"; 6000 give "100:00", since the width of
// two is a minimum.
std::string QuizDialog::TimerText(int32_t seconds)
{
    return fmt::format("{:02}:{:02}", seconds / 60, seconds % 60);
}

void QuizDialog::Timer()
{
    SetText(textTimer, TimerText(_time));
    ++_time;
}

// Reads the selections as they stand, so it must run before ClearSelectedOptions. A question
// without text gets an italic placeholder, and the wide gap goes between questions but not after
// the last.
std::string QuizDialog::ResultsText(const ContentDataQuiz& data)
{
    std::string text;
    for (size_t index = 0; index < data.questions.size(); ++index) {
        const QuizQuestion& question = data.questions[index];
        const std::string questionText = question.text.text();
        text += "<color=#0000ffff>Вопрос:</color>\n";
        text += questionText.empty() ? "<i>Аудио вопрос</i>" : questionText;
        text += "<size=20>\n\n</size>";
        text += "<color=#ffff00ff>Ваш ответ:</color>\n";
        text += question.selectedOptions();
        text += "<size=20>\n\n</size>";
        text += "<color=#00ff00ff>Правильный ответ:</color>\n";
        text += question.correctOptions();
        if (index + 1 < data.questions.size())
            text += "<size=20>\n\n\n\n</size>";
    }
    return text + "\n";
}

void QuizDialog::ShowResults()
{
    ContentDataQuiz* data = quiz();
    if (!data)
        return;
    SetText(textResultsTitle, fmt::format("Результат ({0} из {1})", data->resultUser(), data->resultMax()));
    SetText(textResults, ResultsText(*data));
    SetActive(goResults, true);
    SetActive(goIcon, true);
}

void QuizDialog::Reset()
{
    // Must come before _contentItem is dropped, because quiz() finds the data through it.
    if (ContentDataQuiz* data = quiz())
        data->ClearSelectedOptions();
    _contentItem = nullptr;
    _curQuestionIndex = -1;
    _time = 0;
    SetText(textResults, "");
    if (scrollbarResults)
        scrollbarResults->setValue(1.0f);
    SetActive(goRoot, false);
    SetActive(goQuiz, false);
    SetActive(goResults, false);
    SetActive(goIcon, false);
    CancelInvoke(TimerName);
}

void QuizDialog::RemapRefs(engine::RefRemap& remap)
{
    remap(goRoot);
    remap(goQuiz);
    remap(goResults);
    remap(goIcon);
    remap(goQuestion);
    remap(textName);
    remap(textQuestionTitle);
    remap(textQuestion);
    remap(textTimer);
    remap(textResultsTitle);
    remap(textResults);
    remap(buttonNextQuestion);
    remap(contentPlayer);
    remap(optionTemplate);
    remap(transOptionsParent);
    remap(scrollbarResults);
}

} // namespace podium
