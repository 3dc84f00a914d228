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

// Small pieces the scene builders share: rect placement, captions and the app's plain button.
namespace SceneParts {

engine::RectTransform& RectOf(engine::SceneObject& object);
// Stretches the object over its parent, inset by `inset` on every side.
void Fill(engine::SceneObject& object, float inset = 0.0f);
// Anchors the object at a point of its parent (0..1 on each axis) with a fixed size.
void Place(engine::SceneObject& object, engine::Vec2 anchor, engine::Vec2 offset, engine::Vec2 size);
// A white centred label filling its parent, taking no pointer events.
engine::Text& Caption(engine::Transform& parent, const std::string& name, const std::string& text, float size);
// A tinted button anchored at `anchor` of its parent, publishing its presses under `buttonId`.
UiButton& Button(engine::Transform& parent, const std::string& name, const std::string& caption, engine::Vec2 anchor,
    engine::Vec2 offset, engine::Vec2 size, const engine::Color& color, const std::string& buttonId = {});

} // namespace SceneParts

} // namespace podium
