#pragma once

#include "engine/math/Vector.h"
#include "engine/ui/Scrollbar.h"

#include <string>
#include <vector>

namespace engine {

class Canvas;
class Dropdown;
class Image;
class InputField;
class PointerRouter;
class Scene;
class ScrollRect;
class SceneObject;
class Slider;
class Text;
class Transform;

// Builds widgets with their child structure, as scene builders need them. Every object is a UI
// object under `parent`; sizes are in the canvas's units. The parts a caller may restyle are
// reachable from the returned component (target graphic, text component, content, handle rects).
namespace Factory {

// A screen-space root canvas with a Raycaster, in the loaded scene.
Canvas& CreateCanvas(std::string name = "Canvas", int32_t drawOrder = 0);
// The scene's event system: a PointerRouter with its InputModule.
PointerRouter& CreatePointerRouter(std::string name = "Pointer Router");

Image& CreateImage(Transform& parent, std::string name, Vec2 size = { 100.0f, 100.0f });
Text& CreateText(Transform& parent, std::string name, std::string text, float fontSize = 14.0f);
// A background Image, a "Text" child inset by 10 on each side, and a "Placeholder" text.
InputField& CreateInputField(Transform& parent, std::string name, Vec2 size = { 300.0f, 60.0f });
// A ScrollRect on a background, a "Viewport" (Mask) filling it and a "Content" child anchored at the
// top; with a vertical scrollbar on the right when asked.
ScrollRect& CreateScrollView(
    Transform& parent, std::string name, Vec2 size = { 400.0f, 600.0f }, bool withScrollbar = false);
Scrollbar& CreateScrollbar(
    Transform& parent, std::string name, ScrollbarDirection direction, Vec2 size = { 20.0f, 300.0f });
// A background, a "Fill" rect and a "Handle".
Slider& CreateSlider(Transform& parent, std::string name, Vec2 size = { 300.0f, 40.0f });
// An Image with a "Label" caption child.
Dropdown& CreateDropdown(
    Transform& parent, std::string name, std::vector<std::string> options, Vec2 size = { 300.0f, 60.0f });

} // namespace Factory

} // namespace engine
