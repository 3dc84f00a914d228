#pragma once

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Vector.h"

#include <cstdint>
#include <vector>

namespace engine {

// What the input module knows of one pointer (the left mouse button is id −1, a touch its finger
// id). Kept between frames; handlers get it by reference and may read it back later through
// InputModule::LookupPointerData.
struct PointerData {
    struct Hit {
        Ref<SceneObject> object;
        Vec2 screenPosition;
    };

    int32_t pointerId { -1 };
    Vec2 position;
    Vec2 delta;
    Vec2 pressPosition;
    bool pressed { false }; // down now
    bool dragging { false };
    bool clickEligible { false };
    Hit hit;
    // The hover chain: the hovered object and its ancestors, deepest first.
    std::vector<Ref<SceneObject>> hovered;
    Ref<SceneObject> pressTarget;
    Ref<SceneObject> dragTarget;
    Vec2 scrollDelta;
};

// Handler kinds: a component implements the ones it wants. An event sent to an object reaches each
// of its active-and-enabled components of that kind, in add order.
class PointerEnterHandler {
public:
    virtual ~PointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerData& pointer) = 0;
};

class PointerExitHandler {
public:
    virtual ~PointerExitHandler() = default;
    virtual void OnPointerExit(PointerData& pointer) = 0;
};

class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(PointerData& pointer) = 0;
};

class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(PointerData& pointer) = 0;
};

class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(PointerData& pointer) = 0;
};

// Sent at the press to the object that would take a drag, before any movement.
class PotentialDragHandler {
public:
    virtual ~PotentialDragHandler() = default;
    virtual void OnPotentialDrag(PointerData& pointer) = 0;
};

class BeginDragHandler {
public:
    virtual ~BeginDragHandler() = default;
    virtual void OnBeginDrag(PointerData& pointer) = 0;
};

class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void OnDrag(PointerData& pointer) = 0;
};

class EndDragHandler {
public:
    virtual ~EndDragHandler() = default;
    virtual void OnEndDrag(PointerData& pointer) = 0;
};

class ScrollHandler {
public:
    virtual ~ScrollHandler() = default;
    virtual void OnScroll(PointerData& pointer) = 0;
};

class SelectHandler {
public:
    virtual ~SelectHandler() = default;
    virtual void OnSelect() = 0;
};

class DeselectHandler {
public:
    virtual ~DeselectHandler() = default;
    virtual void OnDeselect() = 0;
};

// Whether the object has an active-and-enabled component of kind H.
template <typename H> bool HasHandler(const SceneObject& object)
{
    for (int32_t index = 0; index < object.componentCount(); ++index) {
        Component& component = object.GetComponentAt(index);
        if (dynamic_cast<H*>(&component) && component.IsActiveAndEnabled())
            return true;
    }
    return false;
}

// The nearest ancestor-or-self with a handler of kind H, or null.
template <typename H> SceneObject* FindHandler(SceneObject* object)
{
    for (SceneObject* node = object; node; node = node->parent()) {
        if (HasHandler<H>(*node))
            return node;
    }
    return nullptr;
}

} // namespace engine
