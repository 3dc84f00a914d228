#pragma once

#include "content/model/Fwd.h"
#include "engine/core/Fwd.h"
#include "engine/core/Ref.h"
#include "engine/ui/Fwd.h"
#include "foundation/Events.h"
#include "foundation/SmartBehaviour.h"
#include "playback/Fwd.h"
#include "screens/Fwd.h"
#include "toolkit/Fwd.h"

#include <cstdint>
#include <string>

namespace podium {

// Runs a quiz entry over the player: the questions one by one with their option rows, each question's
// picture or video and sound played by the player, a timer counting up in minutes and seconds, and a
// results page listing every question with the user's and the correct answers. The quiz ends only when
// the content is closed. Main thread only; one per scene.
class QuizDialog : public engine::Cloneable<QuizDialog, SmartBehaviour> {
public:
    // --- Scene fields.
    engine::Ref<engine::SceneObject> goRoot;
    engine::Ref<engine::SceneObject> goQuiz;
    engine::Ref<engine::SceneObject> goResults;
    engine::Ref<engine::SceneObject> goIcon;
    engine::Ref<engine::SceneObject> goQuestion;
    engine::Ref<engine::Text> textName;
    engine::Ref<engine::Text> textQuestionTitle;
    engine::Ref<engine::Text> textQuestion;
    engine::Ref<engine::Text> textTimer;
    engine::Ref<engine::Text> textResultsTitle;
    engine::Ref<engine::Text> textResults;
    engine::Ref<UiButton> buttonNextQuestion;
    engine::Ref<ContentPlayer> contentPlayer;
    engine::Ref<QuizOptionsListItem> optionTemplate;
    engine::Ref<engine::Transform> transOptionsParent;
    engine::Ref<engine::Scrollbar> scrollbarResults;

    void NextQuestion();
    void Reset();

    int32_t curQuestionIndex() const { return _curQuestionIndex; }
    const ContentItemPtr& contentItem() const { return _contentItem; }

    // "mm:ss" of a count of seconds; minutes past 99 take as many digits as they need.
    static std::string TimerText(int32_t seconds);
    // The results page's rich text for the quiz's questions as they are answered now.
    static std::string ResultsText(const ContentDataQuiz& quiz);

    void RemapRefs(engine::RefRemap& remap) override;

protected:
    void OnStart() override;

private:
    void Play(const PlaylistPtr& playlist, const ContentItemPtr& quizItem);
    void Timer();
    void UpdateOptions();
    void ClearOptions();
    void ShowResults();
    ContentDataQuiz* quiz() const;
    ContentItemPtr environment() const;

    PlaylistPtr _playlist;
    ContentItemPtr _contentItem;
    int32_t _curQuestionIndex { -1 };
    int32_t _time { 0 };
};

} // namespace podium
