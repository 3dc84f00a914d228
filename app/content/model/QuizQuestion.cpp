/*
 * Scores a question from the `correct` and `selected` flags of its options, joins option texts for
 * display, and writes the question with its options as JSON.
 */
#include "content/model/QuizQuestion.h"

#include "content/model/ModelJson.h"
#include "foundation/Log.h"

#include <fmt/format.h>

namespace podium {

namespace {

// An empty text adds no line while nothing has been joined yet, but does later: "A", "", "B" gives
// "A\n\nB", whereas "", "B" gives "B".
template <typename Chosen> std::string JoinTexts(const std::vector<QuizOption>& options, Chosen&& chosen)
{
    std::string joined;
    for (const auto& option : options) {
        if (!chosen(option))
            continue;
        if (!joined.empty())
            joined += "\n";
        joined += option.text.text();
    }
    return joined.empty() ? "-" : joined;
}

} // namespace

Json QuizOption::ToJson(const IgnorePropertiesResolver* resolver) const
{
    JsonRecordWriter record(resolver);
    ReserveMembers(record, 2);
    AddMoved(record, "text", text.ToJson());
    record.Add("correct", correct);
    return record.Take();
}

int32_t QuizQuestion::resultUser() const
{
    int32_t corrects = 0;
    int32_t selected = 0;
    int32_t matches = 0;
    int32_t misses = 0;
    for (const auto& option : options) {
        corrects += option.correct ? 1 : 0;
        selected += option.selected ? 1 : 0;
        matches += option.correct && option.selected ? 1 : 0;
        misses += option.selected && !option.correct ? 1 : 0;
    }
    if (Log::canDebug)
        Log::Debug(fmt::format(
            "[QuizQuestion] User result: corrects [{0}], selected [{1}], matches [{2}], misses [{3}]",
            corrects, selected, matches, misses));
    // Without correct options, leaving everything unselected is the right answer.
    if (corrects == 0)
        return selected == 0 ? 1 : 0;
    // Matches alone are not enough: with two correct options, selecting both and a wrong one gives
    // corrects 2, selected 3, matches 2, and scores 0.
    return matches == corrects && selected == corrects ? 1 : 0;
}

std::string QuizQuestion::correctOptions() const
{
    return JoinTexts(options, [](const QuizOption& option) { return option.correct; });
}

std::string QuizQuestion::selectedOptions() const
{
    return JoinTexts(options, [](const QuizOption& option) { return option.selected; });
}

Json QuizQuestion::ToJson(const IgnorePropertiesResolver* resolver) const
{
    JsonRecordWriter record(resolver);
    ReserveMembers(record, 4);
    AddMoved(record, "text", text.ToJson());
    record.Add("visual_id", visualId).Add("audio_id", audioId);
    // Each option is written with the same resolver, so skipping "text" drops it from the question
    // and its options alike.
    AddRecordList(record, "options", options, resolver);
    return record.Take();
}

} // namespace podium
