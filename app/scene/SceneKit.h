#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/ui/Alignment.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {
class Image;
class SceneObject;
class Text;
class Transform;
class RectTransform;
} // namespace engine

namespace podium {

class UiButton;
class UiCanvas;

// What every screen builder draws with: the palette's colours by id and the app's terms, read from the
// resource folder (a missing terms file leaves every term as it is written).
struct Look {
    engine::Color Color(std::string_view id) const;

    static Look Load(const std::filesystem::path& resourceDir);
};

// Small building steps shared by the screen builders. Sizes are canvas units; colours are palette ids.
namespace SceneKit {

engine::RectTransform& RectOf(engine::SceneObject& object);
// Stretches the object over its parent, inset by `inset` on every side.
void Fill(engine::SceneObject& object, float inset = 0.0f);
// Anchors the object at a point of its parent (0..1 on each axis) with a fixed size, by its centre.
void Place(engine::SceneObject& object, engine::Vec2 anchor, engine::Vec2 offset, engine::Vec2 size);
// Spans the parent between two anchors, with pixel offsets of the lower-left and upper-right corners.
void Span(engine::SceneObject& object, engine::Vec2 anchorMin, engine::Vec2 anchorMax, engine::Vec2 offsetMin,
    engine::Vec2 offsetMax);

// A panel (Canvas, CanvasGroup, Raycaster, UiCanvas) over its whole parent, hidden at start.
UiCanvas& Panel(engine::Transform& parent, const std::string& name);
// A background in a palette colour.
engine::Image& Surface(engine::Transform& parent, const std::string& name, const Look& look,
    std::string_view colorId, bool rounded = true);
// A label that takes no taps.
engine::Text& Label(engine::Transform& parent, const std::string& name, const std::string& text, float size,
    const Look& look, std::string_view colorId = "text",
    engine::Alignment alignment = engine::Alignment::MiddleCenter);

enum class ButtonStyle { Primary, Secondary, Danger, Flat };
// A button with a caption filling it; colours for normal, hover and pressed from the palette, and a
// fainter look when not interactable.
UiButton& Button(engine::Transform& parent, const std::string& name, const std::string& buttonId,
    const std::string& caption, float captionSize, const Look& look,
    ButtonStyle style = ButtonStyle::Primary);

} // namespace SceneKit

} // namespace podium
