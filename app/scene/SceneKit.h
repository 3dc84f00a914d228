#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/ui/Alignment.h"

#include <string>

namespace engine {
class Graphic;
class Image;
class RectTransform;
class SceneObject;
class Text;
class Transform;
} // namespace engine

namespace podium {

class UiButton;
class UiCanvas;

// The small vocabulary the screen builders share: placing rects, labels, panels and buttons in the
// app's colours. Main thread only, while a scene is being built.
namespace SceneKit {

namespace Colors {
inline const engine::Color Background { 0.10f, 0.11f, 0.14f };
inline const engine::Color Surface { 0.16f, 0.18f, 0.23f };
inline const engine::Color SurfaceRaised { 0.22f, 0.25f, 0.31f };
inline const engine::Color Accent { 0.20f, 0.55f, 0.85f };
inline const engine::Color Positive { 0.22f, 0.62f, 0.36f };
inline const engine::Color Danger { 0.78f, 0.27f, 0.25f };
inline const engine::Color Neutral { 0.35f, 0.37f, 0.42f };
inline const engine::Color TextMain { 0.95f, 0.96f, 0.98f };
inline const engine::Color TextDim { 0.68f, 0.71f, 0.78f };
inline const engine::Color Shade { 0.0f, 0.0f, 0.0f, 0.6f };
} // namespace Colors

engine::RectTransform& RectOf(engine::SceneObject& object);
// Stretches the object over its parent, inset by `inset` on every side.
void Fill(engine::SceneObject& object, float inset = 0.0f);
// Stretches the object between two anchors of its parent, with pixel offsets from them.
void Stretch(engine::SceneObject& object, engine::Vec2 anchorMin, engine::Vec2 anchorMax,
    engine::Vec2 offsetMin = {}, engine::Vec2 offsetMax = {});
// Anchors the object at a point of its parent (0..1 on each axis) with a fixed size.
void Place(engine::SceneObject& object, engine::Vec2 anchor, engine::Vec2 offset, engine::Vec2 size);

// A label that takes no taps, filling its parent unless placed afterwards.
engine::Text& Label(engine::Transform& parent, const std::string& name, const std::string& text, float size,
    engine::Alignment alignment = engine::Alignment::MiddleCenter,
    const engine::Color& color = Colors::TextMain);
// A plain coloured rectangle.
engine::Image& Block(engine::Transform& parent, const std::string& name, const engine::Color& color);
// A panel of its own (canvas, group, raycaster) filling its parent, hidden at start, with a background.
UiCanvas& Panel(engine::Transform& parent, const std::string& name, const engine::Color& background);
// Tints `graphic` by the button's pointer states: `color` at rest, lighter under the pointer, darker
// while pressed, so every press shows.
void Tint(UiButton& button, engine::Graphic& graphic, const engine::Color& color);
// A button with a caption; a non-empty id publishes its presses under that id.
UiButton& Button(engine::Transform& parent, const std::string& name, const std::string& caption,
    const std::string& buttonId, const engine::Color& color, float captionSize = 36.0f);

} // namespace SceneKit

} // namespace podium
