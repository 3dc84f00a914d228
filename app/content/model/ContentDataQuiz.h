#pragma once

#include "content/model/ContentDataBase.h"
#include "content/model/QuizQuestion.h"

#include <cstdint>
#include <vector>

namespace podium {

// A quiz: its questions and a time limit that is carried and written back (the quiz screen runs its
// own clock). Declared keys.
class ContentDataQuiz : public ContentDataBase {
public:
    std::vector<QuizQuestion> questions;
    int32_t timeLimit { 0 };

    // The number of questions.
    int32_t resultMax() const;
    // The sum of the question scores, never below 0.
    int32_t resultUser() const;
    void ClearSelectedOptions();

    // For each question, the files of its visual item and then of its audio item, as far as found.
    std::vector<ContentFile> Files() const override { return CollectNestedFiles(); }
    void AppendFiles(std::vector<ContentFile>& files, NestingGuard& guard) const override;
    Json ToJson(const IgnorePropertiesResolver* resolver) const override;

protected:
    bool HoldsItems() const override { return true; }
};

} // namespace podium
