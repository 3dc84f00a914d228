#pragma once

namespace engine {
class RectTransform;
class Transform;
} // namespace engine

namespace podium {

class QuizDialog;
struct Look;

// Builds the quiz overlay: the question page with its option rows, the results page and the quiz icon.
// In a wide window the question's picture covers `media` (the session's media area) and the pages stand
// right of it.
struct QuizScreen {
    static QuizDialog& Build(engine::Transform& root, const Look& look, engine::RectTransform& media);
};

} // namespace podium
