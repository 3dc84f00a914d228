#pragma once

#include "content/model/ContentResolver.h"
#include "content/model/LocalizedString.h"
#include "foundation/IgnorePropertiesResolver.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace podium {

// One answer of a quiz question. `selected` is the quiz screen's run-time state and is never written.
// Declared keys.
struct QuizOption {
    LocalizedString text;
    bool correct { false };
    bool selected { false };

    Json ToJson(const IgnorePropertiesResolver* resolver) const;
};

// A question with its text, an optional picture or video item and audio item, and its answers.
// Declared keys.
class QuizQuestion {
public:
    LocalizedString text;
    int32_t visualId { 0 };
    int32_t audioId { 0 };
    std::vector<QuizOption> options;

    std::shared_ptr<ContentItem> visual() const { return ResolveContentItem(_visual, visualId); }
    std::shared_ptr<ContentItem> audio() const { return ResolveContentItem(_audio, audioId); }

    int32_t resultMax() const { return 1; }
    // 1 when exactly the correct options are selected (nothing, for a question without correct
    // options), else 0.
    int32_t resultUser() const;
    // The texts of the correct (selected) options joined with "\n"; "-" when that is empty.
    std::string correctOptions() const;
    std::string selectedOptions() const;

    Json ToJson(const IgnorePropertiesResolver* resolver) const;

private:
    RememberedReference<ContentItem> _visual;
    RememberedReference<ContentItem> _audio;
};

} // namespace podium
