#pragma once

// The toolkit's components, declared for headers that only point to them or take them by reference;
// their own headers define them.

namespace podium {

class UiAnchorAnimation;
class UiAnimationsFactor;
class UiButton;
class UiCanvas;
class UiEvents;
class UiToggle;
class UiToggleGroup;

} // namespace podium
