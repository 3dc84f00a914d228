#pragma once

#include "engine/core/Fwd.h"
#include "scene/Fwd.h"
#include "screens/Fwd.h"

namespace podium {

// Builds the quiz overlay: the question page with its option rows, the results page and the quiz icon.
struct QuizScreen {
    static QuizDialog& Build(engine::Transform& root, const Look& look);
};

} // namespace podium
