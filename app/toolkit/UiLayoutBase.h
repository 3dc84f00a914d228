#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Fwd.h"

namespace podium {

// The base of the small layout components that rewrite their own rect: it calls UpdateLayout when
// the component is enabled, when its rect changes size and on SetDirty, while active and enabled.
// Nothing is checked per frame.
class UiLayoutBase : public engine::Component {
public:
    // The element's rect, and its parent's (null when the parent is not a rect).
    engine::RectTransform& rect() const;
    engine::RectTransform* rectParent() const;
    // Screen width < screen height, in pixels: a square screen is landscape.
    static bool isPortraitOrientation();

    virtual void UpdateLayout() { }
    void SetDirty();

protected:
    void OnActivate() override { SetDirty(); }
    void OnRectSizeChanged() override { SetDirty(); }
};

} // namespace podium
