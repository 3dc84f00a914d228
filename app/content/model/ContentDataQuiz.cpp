/*
 * Totals a quiz's scores, resets the chosen options and lists the files of the items its questions
 * refer to. No total is stored, so both results are summed again from the questions on each call.
 */
#include "content/model/ContentDataQuiz.h"

#include "content/model/ContentItem.h"
#include "content/model/ModelJson.h"
#include "foundation/Log.h"

#include <algorithm>
#include <fmt/format.h>

namespace podium {

int32_t ContentDataQuiz::resultMax() const
{
    int32_t total = 0;
    for (const auto& question : questions)
        total += question.resultMax();
    return total;
}

int32_t ContentDataQuiz::resultUser() const
{
    if (Log::canDebug)
        Log::Debug(fmt::format("[ContentDataQuiz] Questions [{0}]", questions.size()));
    int32_t total = 0;
    for (size_t index = 0; index < questions.size(); ++index) {
        total += questions[index].resultUser();
        // The logged result is the running total up to this question, not the question's own
        // score, and questions are numbered from 1.
        if (Log::canDebug)
            Log::Debug(fmt::format("[ContentDataQuiz] Question [{0}], result [{1}]", index + 1, total));
    }
    // The floor applies to the final sum only, so a negative score still offsets later ones: -1, 1
    // and 1 give 1, where flooring at each step would give 2.
    return std::max(total, 0);
}

void ContentDataQuiz::ClearSelectedOptions()
{
    for (auto& question : questions) {
        for (auto& option : question.options)
            option.selected = false;
    }
}

void ContentDataQuiz::AppendFiles(std::vector<ContentFile>& files, NestingGuard& guard) const
{
    for (const auto& question : questions) {
        AppendItemFiles(question.visual().get(), files, guard);
        AppendItemFiles(question.audio().get(), files, guard);
    }
}

Json ContentDataQuiz::ToJson(const IgnorePropertiesResolver* resolver) const
{
    JsonRecordWriter record(resolver);
    ReserveMembers(record, 2);
    AddRecordList(record, "questions", questions, resolver);
    record.Add("timeLimit", timeLimit);
    return record.Take();
}

} // namespace podium
