#pragma once

#include "engine/core/Fwd.h"
#include "engine/ui/Fwd.h"
#include "scene/Fwd.h"
#include "screens/Fwd.h"

namespace podium {

// Builds the quiz overlay: the question page with its option rows, the results page and the quiz icon.
// In a wide window the question's picture covers `media` (the session's media area) and the pages stand
// right of it.
struct QuizScreen {
    static QuizDialog& Build(engine::Transform& root, const Look& look, engine::RectTransform& media);
};

} // namespace podium
