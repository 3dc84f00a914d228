#pragma once

// The UI components, declared for headers that only point to them or take them by reference; their own
// headers define them.

namespace engine {

class AspectFitter;
class Canvas;
class CanvasGroup;
class CanvasScaling;
class Dropdown;
class Graphic;
class Image;
class InputField;
class LayoutElement;
class Mask;
class RawImage;
class Raycaster;
class RectTransform;
class RecyclingList;
class ScrollRect;
class Scrollbar;
class Selectable;
class SizeFitter;
class Slider;
class Text;

} // namespace engine
