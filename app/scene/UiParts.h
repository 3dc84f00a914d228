#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector.h"

#include <string>

namespace engine {
class RectTransform;
class SceneObject;
class Text;
class Transform;
} // namespace engine

namespace podium {

class UiButton;

// Small builders the main scene's parts share: placing rects and making captions and buttons.
namespace UiParts {

engine::RectTransform& RectOf(engine::SceneObject& object);
// Stretches the object over its parent, inset by `inset` on every side.
void Fill(engine::SceneObject& object, float inset = 0.0f);
// Anchors the object at a point of its parent (0..1 on each axis) with a fixed size.
void Place(engine::SceneObject& object, engine::Vec2 anchor, engine::Vec2 offset, engine::Vec2 size);
// A white, centred label filling its parent (inset 16), not hit-testable.
engine::Text& Caption(
    engine::Transform& parent, const std::string& name, const std::string& text, float size);
// A coloured 300 x 110 button with a caption, anchored at the bottom centre of its parent.
UiButton& Button(engine::Transform& parent, const std::string& name, const std::string& caption,
    engine::Vec2 offset, const engine::Color& color, engine::Vec2 anchor = { 0.5f, 0.0f },
    engine::Vec2 size = { 300.0f, 110.0f });

} // namespace UiParts

} // namespace podium
