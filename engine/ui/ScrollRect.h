#pragma once

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerEvents.h"

#include <cstdint>

namespace engine {

class RectTransform;
class Scrollbar;

enum class MovementType : int32_t {
    Free, // no bounds
    Elastic, // may be pulled past the edges, springs back in `elasticity` seconds
    Clamped, // never past the edges
};

// Scrolls a content rect inside a viewport by dragging, the wheel, its scrollbars or code. Its drag
// handlers are public so another handler (a row with its own press behaviour) can forward a drag.
// Inertia and spring-back run in the late phase on the unscaled delta.
class ScrollRect
    : public Cloneable<ScrollRect>
    , public PotentialDragHandler
    , public BeginDragHandler
    , public DragHandler
    , public EndDragHandler
    , public ScrollHandler {
public:
    RectTransform* content() const { return _content.get(); }
    void setContent(RectTransform* content);
    // The visible area; unset, the scroll rect's own rect.
    RectTransform& viewport() const;
    void setViewport(RectTransform* viewport);

    bool horizontal() const { return _horizontal; }
    void setHorizontal(bool horizontal) { _horizontal = horizontal; }
    bool vertical() const { return _vertical; }
    void setVertical(bool vertical) { _vertical = vertical; }
    MovementType movement() const { return _movement; }
    void setMovement(MovementType movement) { _movement = movement; }
    float elasticity() const { return _elasticity; }
    void setElasticity(float seconds) { _elasticity = seconds; }
    bool inertia() const { return _inertia; }
    void setInertia(bool inertia) { _inertia = inertia; }
    // The fraction of velocity kept per second.
    float deceleration() const { return _deceleration; }
    void setDeceleration(float rate) { _deceleration = rate; }
    // Content units per wheel step.
    float wheelStep() const { return _wheelStep; }
    void setWheelStep(float step) { _wheelStep = step; }

    // 0..1 per axis; vertical 1 is the top. An axis whose content is no larger than the view reads 0.
    Vec2 scrollPosition() const;
    void setScrollPosition(Vec2 position);
    void setVerticalPosition(float position);
    Vec2 velocity() const { return _velocity; }
    void setVelocity(Vec2 velocity) { _velocity = velocity; }
    void Stop() { _velocity = {}; }
    bool isDragging() const { return _dragging; }

    Scrollbar* verticalScrollbar() const { return _verticalScrollbar.get(); }
    void setVerticalScrollbar(Scrollbar* scrollbar);
    Scrollbar* horizontalScrollbar() const { return _horizontalScrollbar.get(); }
    void setHorizontalScrollbar(Scrollbar* scrollbar);

    // The content moved (any cause), with the new scroll position.
    Event<Vec2> changed;

    // The content's bounds and the view's, in the viewport's local space.
    struct Bounds {
        Vec2 viewMin, viewMax, contentMin, contentMax;
    };
    Bounds CurrentBounds() const;
    // Moves the content to an anchored position, raising `changed` when it moved.
    void SetContentPosition(Vec2 anchoredPosition);

    void OnPotentialDrag(PointerData& pointer) override;
    void OnBeginDrag(PointerData& pointer) override;
    void OnDrag(PointerData& pointer) override;
    void OnEndDrag(PointerData& pointer) override;
    void OnScroll(PointerData& pointer) override;

    void RemapRefs(RefRemap& remap) override;

protected:
    void OnCreate() override;
    void OnDeactivate() override;
    void OnLateUpdate() override;

private:
    // What must be added to the content position (after `delta`) to bring it inside the bounds.
    Vec2 CalculateOffset(Vec2 delta) const;
    bool ViewPoint(Vec2 screenPosition, Vec2& local) const;
    void UpdateScrollbars();
    void WireScrollbar(Scrollbar* scrollbar, int axis);

    Ref<RectTransform> _content;
    Ref<RectTransform> _viewport;
    Ref<Scrollbar> _verticalScrollbar;
    Ref<Scrollbar> _horizontalScrollbar;
    bool _horizontal { true };
    bool _vertical { true };
    MovementType _movement { MovementType::Elastic };
    float _elasticity { 0.1f };
    bool _inertia { true };
    float _deceleration { 0.135f };
    float _wheelStep { 40.0f };

    bool _dragging { false };
    Vec2 _pointerStart;
    Vec2 _contentStart;
    Vec2 _previousPosition;
    Vec2 _velocity;
    Vec2 _lastReported { -1.0f, -1.0f };
    bool _updatingScrollbars { false };
    // The listener each scrollbar holds for this view, so rewiring replaces it instead of adding one.
    Ref<Scrollbar> _wiredBar[2];
    SubscriptionId _wiredSubscription[2] { 0, 0 };
};

} // namespace engine
