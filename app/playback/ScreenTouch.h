#pragma once

#include "engine/core/Fwd.h"
#include "engine/math/Vector.h"
#include "toolkit/Fwd.h"

namespace podium {

// Whether a screen area is pressed, from its pointer down until its pointer up, and how far the engine's
// pointer has moved since the last look. The views that turn content by dragging share it. Main thread.
class ScreenTouch {
public:
    // Follows the area's pointer down and up for as long as `owner` lives.
    void Listen(UiEvents& events, const engine::Object& owner);
    bool touched() const { return _screenTouched; }
    // The pointer's movement since the press or the last call; the current position is kept for the next.
    engine::Vec3 TakeDelta();

private:
    bool _screenTouched { false };
    engine::Vec3 _screenTouchPrevPos;
};

} // namespace podium
