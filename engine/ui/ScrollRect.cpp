/*
 * Moves a content rect behind a viewport in response to dragging, the wheel, scrollbars and code,
 * and adds glide and edge handling each late update. Content and view are compared as bounds in
 * the viewport's local space, from which both the edge correction and the normalised position are
 * derived. Every movement ends in SetContentPosition, which drops disabled axes, updates the
 * scrollbars and emits the change event. Dragging records a velocity that the late update spends
 * once the drag ends.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/MathUtil.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Speeds below this, in content units per second, are cut to zero so that motion ends instead of
// fading for ever.
constexpr float StopSpeed = 1.0f;

// Resistance past an edge: the further out, the less the content follows.
float RubberDelta(float overStretch, float viewSize)
{
    // Also keeps the division below from running on an empty view.
    if (!(viewSize > 0.0f))
        return 0.0f;
    // Grows ever more slowly and stays below viewSize. With a view of 200, a pull of 100 gives (1
    // − 1 / 1.275) × 200, about 43. The sign follows overStretch.
    return (1.0f - 1.0f / (std::fabs(overStretch) * 0.55f / viewSize + 1.0f)) * viewSize * Sign(overStretch);
}

// A critically damped spring towards target, as in the usual game-engine SmoothDamp.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime)
{
    // The floor keeps a smooth time of zero from dividing by zero; the move is then nearly
    // immediate.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float result = target + (change + temp) * decay;
    // True when the step reached or passed the target from either side. Snapping there and
    // clearing the velocity prevents oscillation.
    if ((target - current > 0.0f) == (result > target)) {
        result = target;
        velocity = 0.0f;
    }
    return result;
}

} // namespace

RectTransform& ScrollRect::viewport() const
{
    if (RectTransform* view = _viewport.get())
        return *view;
    // Without a viewport this object's own rect is the view. The cast is unchecked, so the
    // component must then sit on an object with a RectTransform.
    return static_cast<RectTransform&>(transform());
}

ScrollRect::Bounds ScrollRect::CurrentBounds() const
{
    RectTransform& view = viewport();
    Rect viewRect = view.rect();
    Bounds bounds { viewRect.min(), viewRect.max(), {}, {} };
    RectTransform* content = _content.get();
    if (!content) {
        // Equal bounds make missing content look like an exact fit: nothing is hidden and no
        // correction arises.
        bounds.contentMin = bounds.viewMin;
        bounds.contentMax = bounds.viewMax;
        return bounds;
    }
    Mat4 toView = view.worldToLocal();
    auto corners = content->WorldCorners();
    Vec2 low = toView.TransformPoint(corners[0]).xy();
    Vec2 high = low;
    // All four corners are taken because content rotated against the view can have its extremes at
    // any of them.
    for (const Vec3& corner : corners) {
        Vec2 point = toView.TransformPoint(corner).xy();
        low = Min(low, point);
        high = Max(high, point);
    }
    bounds.contentMin = low;
    bounds.contentMax = high;
    return bounds;
}

// Returns the correction to add after moving the content by delta so that it no longer leaves a
// gap at an edge. With a view from 0 to 100 and content from −50 to 150, a delta of 70 puts the
// content's min at 20 and gives −20. Free movement and disabled axes get zero.
Vec2 ScrollRect::CalculateOffset(Vec2 delta) const
{
    Vec2 offset;
    if (_movement == MovementType::Free || !_content)
        return offset;
    Bounds bounds = CurrentBounds();
    bool enabled[2] = { _horizontal, _vertical };
    for (int axis = 0; axis < 2; ++axis) {
        if (!enabled[axis])
            continue;
        float contentMin = bounds.contentMin[axis] + delta[axis];
        float contentMax = bounds.contentMax[axis] + delta[axis];
        float viewSize = bounds.viewMax[axis] - bounds.viewMin[axis];
        if (contentMax - contentMin <= viewSize) {
            // Smaller than the view: held at the top (vertically) or the left.
            offset[axis] = axis == 1 ? bounds.viewMax[axis] - contentMax : bounds.viewMin[axis] - contentMin;
            continue;
        }
        if (contentMin > bounds.viewMin[axis])
            offset[axis] = bounds.viewMin[axis] - contentMin;
        else if (contentMax < bounds.viewMax[axis])
            offset[axis] = bounds.viewMax[axis] - contentMax;
    }
    return offset;
}

// Gives 0 at the left or bottom and 1 at the right or top, with values outside that range while
// overstretched. For a view from −100 to 0 and content from −300 to 0, 200 is hidden and y is
// (−100 + 300) / 200 = 1. An axis with nothing hidden reports 0.
Vec2 ScrollRect::scrollPosition() const
{
    Bounds bounds = CurrentBounds();
    Vec2 position;
    for (int axis = 0; axis < 2; ++axis) {
        float hidden = (bounds.contentMax[axis] - bounds.contentMin[axis])
            - (bounds.viewMax[axis] - bounds.viewMin[axis]);
        if (hidden <= 0.0f)
            continue;
        position[axis] = (bounds.viewMin[axis] - bounds.contentMin[axis]) / hidden;
    }
    return position;
}

void ScrollRect::setScrollPosition(Vec2 position)
{
    RectTransform* content = _content.get();
    if (!content)
        return;
    Bounds bounds = CurrentBounds();
    Vec2 anchored = content->anchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
        float hidden = (bounds.contentMax[axis] - bounds.contentMin[axis])
            - (bounds.viewMax[axis] - bounds.viewMin[axis]);
        if (hidden <= 0.0f)
            continue;
        // Inverts the scrollPosition formula to find where the content's min should be; the
        // difference from its present min is the shift. The position is not clamped here.
        float wantedMin = bounds.viewMin[axis] - position[axis] * hidden;
        anchored[axis] += wantedMin - bounds.contentMin[axis];
    }
    SetContentPosition(anchored);
}

void ScrollRect::setVerticalPosition(float position)
{
    setScrollPosition({ scrollPosition().x, position });
}

void ScrollRect::SetContentPosition(Vec2 anchoredPosition)
{
    RectTransform* content = _content.get();
    if (!content)
        return;
    Vec2 current = content->anchoredPosition();
    if (!_horizontal)
        anchoredPosition.x = current.x;
    if (!_vertical)
        anchoredPosition.y = current.y;
    if (anchoredPosition != current)
        content->setAnchoredPosition(anchoredPosition);
    // Compared even if the content did not move, because a resized content or view also alters the
    // normalised position and must be reported.
    Vec2 position = scrollPosition();
    if (position == _lastReported)
        return;
    // Stored before the event goes out, so a listener that calls back with the same position does
    // not cause another emit.
    _lastReported = position;
    UpdateScrollbars();
    changed.Emit(position);
}

void ScrollRect::setVerticalScrollbar(Scrollbar* scrollbar)
{
    _verticalScrollbar = Ref<Scrollbar>(scrollbar);
    WireScrollbar(scrollbar, 1);
}

void ScrollRect::setHorizontalScrollbar(Scrollbar* scrollbar)
{
    _horizontalScrollbar = Ref<Scrollbar>(scrollbar);
    WireScrollbar(scrollbar, 0);
}

void ScrollRect::WireScrollbar(Scrollbar* scrollbar, int axis)
{
    // Drops the earlier subscription first; otherwise a replaced bar would keep scrolling this
    // content, and wiring the same bar twice would handle each change twice.
    if (Scrollbar* previous = _wiredBar[axis].get())
        previous->changed.Unsubscribe(_wiredSubscription[axis]);
    _wiredBar[axis] = Ref<Scrollbar>(scrollbar);
    _wiredSubscription[axis] = 0;
    if (!scrollbar)
        return;
    Ref<ScrollRect> self(*this);
    _wiredSubscription[axis] = scrollbar->changed.Subscribe(*this, [self, axis](float value) {
        ScrollRect* scroll = self.get();
        // Ignores changes that arise while UpdateScrollbars is writing to the bars, which would
        // otherwise feed back into the content.
        if (!scroll || scroll->_updatingScrollbars)
            return;
        Vec2 position = scroll->scrollPosition();
        position[axis] = value;
        scroll->setScrollPosition(position);
    });
    UpdateScrollbars();
}

void ScrollRect::UpdateScrollbars()
{
    _updatingScrollbars = true;
    Bounds bounds = CurrentBounds();
    Vec2 position = scrollPosition();
    Scrollbar* bars[2] = { _horizontalScrollbar.get(), _verticalScrollbar.get() };
    for (int axis = 0; axis < 2; ++axis) {
        if (!bars[axis])
            continue;
        float contentSize = bounds.contentMax[axis] - bounds.contentMin[axis];
        float viewSize = bounds.viewMax[axis] - bounds.viewMin[axis];
        // The handle covers the visible share: a view of 100 over content of 400 gives 0.25.
        // Content smaller than the view is capped at 1.
        bars[axis]->setSize(contentSize > 0.0f ? Clamp01(viewSize / contentSize) : 1.0f);
        bars[axis]->setValue(position[axis], Notify::No);
    }
    _updatingScrollbars = false;
}

bool ScrollRect::ViewPoint(Vec2 screenPosition, Vec2& local) const
{
    return RectTransform::ScreenToLocalPoint(viewport(), screenPosition, nullptr, local);
}

void ScrollRect::OnPotentialDrag(PointerData&)
{
    // A press halts a glide at once, even if no drag follows.
    _velocity = {};
}

void ScrollRect::OnBeginDrag(PointerData& pointer)
{
    if (!IsActiveAndEnabled() || !_content)
        return;
    if (!ViewPoint(pointer.position, _pointerStart))
        return;
    // Content and pointer starts are kept as a pair, and OnDrag measures from them.
    _contentStart = _content->anchoredPosition();
    _velocity = {};
    _dragging = true;
}

void ScrollRect::OnDrag(PointerData& pointer)
{
    RectTransform* content = _content.get();
    if (!_dragging || !content || !IsActiveAndEnabled())
        return;
    Vec2 local;
    if (!ViewPoint(pointer.position, local))
        return;
    // Worked out from the drag's start rather than the last event, so rounding and edge
    // corrections do not build up and the content stays tied to the pointer.
    Vec2 position = _contentStart + (local - _pointerStart);
    Vec2 offset = CalculateOffset(position - content->anchoredPosition());
    // Puts the content exactly at the edge. Elastic movement then gives back a damped part of the
    // overshoot: an offset of −100 in a view of 200 leaves the content about 43 past the edge.
    position += offset;
    if (_movement == MovementType::Elastic) {
        Bounds bounds = CurrentBounds();
        for (int axis = 0; axis < 2; ++axis) {
            if (offset[axis] != 0.0f)
                position[axis] -= RubberDelta(offset[axis], bounds.viewMax[axis] - bounds.viewMin[axis]);
        }
    }
    SetContentPosition(position);
}

void ScrollRect::OnEndDrag(PointerData&)
{
    _dragging = false;
}

void ScrollRect::OnScroll(PointerData& pointer)
{
    RectTransform* content = _content.get();
    if (!content || !IsActiveAndEnabled())
        return;
    Vec2 steps = pointer.scrollDelta;
    // A vertical-only list scrolls with either wheel axis.
    if (_vertical && !_horizontal && std::fabs(steps.x) > std::fabs(steps.y))
        steps = { 0.0f, steps.x };
    if (_horizontal && !_vertical && std::fabs(steps.y) > std::fabs(steps.x))
        steps = { steps.y, 0.0f };
    // A step away from the user shows what lies above: the content moves down.
    Vec2 position = content->anchoredPosition() - steps * _wheelStep;
    // Applied without the rubber effect, so the wheel stops at the edge in elastic mode too.
    position += CalculateOffset(position - content->anchoredPosition());
    _velocity = {};
    SetContentPosition(position);
}

void ScrollRect::RemapRefs(RefRemap& remap)
{
    remap(_content);
    remap(_viewport);
    remap(_verticalScrollbar);
    remap(_horizontalScrollbar);
    // The listeners belong to the source: the copy subscribes its own in OnCreate.
    for (int axis = 0; axis < 2; ++axis) {
        // Cleared without unsubscribing: the copied id names the source's listener, and
        // WireScrollbar would otherwise remove that one from the shared bar.
        _wiredBar[axis] = {};
        _wiredSubscription[axis] = 0;
    }
}

void ScrollRect::OnCreate()
{
    // Copies wire their scrollbars afresh: a copied Event has no listeners.
    WireScrollbar(_verticalScrollbar.get(), 1);
    WireScrollbar(_horizontalScrollbar.get(), 0);
    // Gives the first velocity measurement a true starting point instead of a jump from the
    // default position.
    if (RectTransform* content = _content.get())
        _previousPosition = content->anchoredPosition();
}

void ScrollRect::OnDeactivate()
{
    // A drag cut short by disabling may get no end event, and stale state would resume when the
    // component is enabled again.
    _dragging = false;
    _velocity = {};
}

void ScrollRect::OnLateUpdate()
{
    RectTransform* content = _content.get();
    // Unscaled time keeps scrolling alive when game time is slowed or paused. A zero delta is
    // refused because the velocity is a division by it.
    float deltaTime = Time::unscaledDelta();
    if (!content || !(deltaTime > 0.0f))
        return;
    // A zero delta asks how far the content is out of place right now.
    Vec2 offset = CalculateOffset({});
    if (!_dragging && (offset != Vec2 {} || _velocity != Vec2 {})) {
        Vec2 position = content->anchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            // Outside an edge the spring takes over from inertia on that axis, starting from the
            // current glide speed, so the handover has no jolt.
            if (_movement == MovementType::Elastic && offset[axis] != 0.0f) {
                float speed = _velocity[axis];
                position[axis] = SmoothDamp(
                    position[axis], position[axis] + offset[axis], speed, _elasticity, deltaTime);
                if (std::fabs(speed) < StopSpeed)
                    speed = 0.0f;
                _velocity[axis] = speed;
            } else if (_inertia) {
                // The factor is the share of speed kept per second, raised to the frame time so
                // that the glide does not depend on frame rate: 0.25 over half a second keeps 0.5.
                _velocity[axis] *= std::pow(_deceleration, deltaTime);
                if (std::fabs(_velocity[axis]) < StopSpeed)
                    _velocity[axis] = 0.0f;
                position[axis] += _velocity[axis] * deltaTime;
            } else {
                _velocity[axis] = 0.0f;
            }
        }
        // Runs after the glide step, so clamped content never shows a gap, and content already out
        // of place snaps back even at zero velocity.
        if (_movement == MovementType::Clamped)
            position += CalculateOffset(position - content->anchoredPosition());
        SetContentPosition(position);
    }
    if (_dragging && _inertia) {
        Vec2 moved = (content->anchoredPosition() - _previousPosition) / deltaTime;
        // Blends towards the measured speed to even out jerky pointer input. A frame of 0.02 s
        // takes 20% of the new value; from 0.1 s on it is taken whole.
        _velocity = LerpUnclamped(_velocity, moved, std::min(1.0f, deltaTime * 10.0f));
    }
    // Updated last in every processed frame, dragging or not, so that the next measurement spans
    // just one frame's movement.
    _previousPosition = content->anchoredPosition();
}

// Does not move anything or refresh the scrollbars; they follow at the next reported position
// change.
void ScrollRect::setContent(RectTransform* content)
{
    _content = Ref<RectTransform>(content);
}

void ScrollRect::setViewport(RectTransform* viewport)
{
    _viewport = Ref<RectTransform>(viewport);
}

} // namespace engine
