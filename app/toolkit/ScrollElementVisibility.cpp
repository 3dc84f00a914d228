/*
 * Tracks whether an element shows through the viewport of a scroll view above it. OnStart finds
 * the view and subscribes to its changes, so each scroll runs CheckVisibility, which compares a
 * fresh ComputeVisibility with the stored flag and reports only a difference.
 */
#include "toolkit/ScrollElementVisibility.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace podium {

void ScrollElementVisibility::OnStart()
{
    // The search starts at the parent object, so a scroll view on the element itself is not taken.
    if (engine::SceneObject* parent = sceneObject().parent()) {
        if (auto* scroll = parent->FindInParents<engine::ScrollRect>()) {
            _scrollRect = engine::Ref<engine::ScrollRect>(*scroll);
            _viewport = engine::Ref<engine::RectTransform>(scroll->viewport());
            _subscription = scroll->changed.Subscribe(*this, [this](engine::Vec2) { CheckVisibility(); });
        }
    }
    StartRoutine(StartRoutineBody(engine::Ref<ScrollElementVisibility>(*this)));
}

engine::Routine ScrollElementVisibility::StartRoutineBody(engine::Ref<ScrollElementVisibility> self)
{
    // The first look waits a frame, for the view's layout.
    co_await engine::WaitFrames(1);
    if (auto* alive = self.get())
        alive->CheckVisibility();
}

void ScrollElementVisibility::OnDestroy()
{
    if (auto* scroll = _scrollRect.get())
        scroll->changed.Unsubscribe(_subscription);
}

bool ScrollElementVisibility::ComputeVisibility() const
{
    const engine::RectTransform* viewport = _viewport.get();
    const auto* element = dynamic_cast<const engine::RectTransform*>(&transform());
    if (!_scrollRect || !viewport || !element)
        return false;
    const engine::Rect view = viewport->rect();
    for (const engine::Vec3& corner : element->WorldCorners()) {
        // In viewport space both sides share one frame. With x running from 0 to 100, a corner at
        // 0 counts and one at 100 does not.
        const engine::Vec3 local = viewport->InverseTransformPoint(corner);
        if (local.x >= view.xMin() && local.x < view.xMax() && local.y >= view.yMin()
            && local.y < view.yMax())
            return true;
    }
    return false;
}

void ScrollElementVisibility::CheckVisibility()
{
    const bool visible = ComputeVisibility();
    if (visible == _isVisible)
        return;
    // Stored before the callback, so isVisible() already agrees inside it.
    _isVisible = visible;
    if (onVisibilityChanged)
        onVisibilityChanged(visible);
}

} // namespace podium
