/*
 * Remembers whether an area is pressed and where the pointer was last seen, so that TakeDelta can
 * hand a dragging view its movement in steps.
 */
#include "playback/ScreenTouch.h"

#include "engine/input/Input.h"
#include "toolkit/UiEvents.h"

namespace podium {

namespace {

engine::Vec3 PointerPosition()
{
    const engine::Vec2 pointer = engine::Input::pointerPosition();
    return { pointer.x, pointer.y, 0.0f };
}

} // namespace

void ScreenTouch::Listen(UiEvents& events, const engine::Object& owner)
{
    // The handlers keep this object's address while the subscription follows the owner, so this
    // object must live as long as the owner does; being a member of it is enough. Storing the
    // position on press makes the first TakeDelta start there and not at the end of an earlier
    // drag.
    events.onPointerDown.Subscribe(owner, [this](engine::PointerData&) {
        _screenTouchPrevPos = PointerPosition();
        _screenTouched = true;
    });
    events.onPointerUp.Subscribe(owner, [this](engine::PointerData&) { _screenTouched = false; });
}

engine::Vec3 ScreenTouch::TakeDelta()
{
    const engine::Vec3 position = PointerPosition();
    const engine::Vec3 delta = position - _screenTouchPrevPos;
    _screenTouchPrevPos = position;
    return delta;
}

} // namespace podium
