#pragma once

namespace engine {
class Transform;
}

namespace podium {

class QuizDialog;
struct Look;

// Builds the quiz overlay: the question page with its option rows, the results page and the quiz icon.
struct QuizScreen {
    static QuizDialog& Build(engine::Transform& root, const Look& look);
};

} // namespace podium
