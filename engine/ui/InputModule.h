#pragma once

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

#include <map>
#include <vector>

namespace engine {

class PointerRouter;

// One pointer's state this frame, as the input module reads it.
struct PointerSample {
    int32_t pointerId { -1 };
    Vec2 position;
    bool pressed { false }; // went down this frame
    bool released { false }; // went up this frame
    bool touch { false };
};

// Turns the frame's input into pointer events: per pointer (touches in touch-list order, else the
// mouse) raycast, hover update, press, drag, release, and for a touch then the exit of its hover
// chain. It keeps the last PointerData per id. Sits on the PointerRouter's object; a subclass may
// extend it (read pointer data, gather pointers differently).
class InputModule : public Cloneable<InputModule> {
public:
    // Runs one frame of routing for the router; phase 2.
    virtual void Process(PointerRouter& router);

    // The last data of that pointer, or null; never creates one.
    PointerData* LookupPointerData(int32_t pointerId);

protected:
    // The frame's pointers; by default touches when touch input is enabled and there are any, else
    // the left mouse button.
    virtual std::vector<PointerSample> GatherPointers() const;

    void ProcessPointer(PointerRouter& router, const PointerSample& sample);
    void UpdateHover(PointerData& pointer, SceneObject* hovered);
    void Press(PointerRouter& router, PointerData& pointer, SceneObject* hitObject);
    void Drag(PointerRouter& router, PointerData& pointer);
    void Release(PointerRouter& router, PointerData& pointer, SceneObject* hitObject);
    void Wheel(PointerRouter& router, Vec2 mousePosition, Vec2 steps);

    std::map<int32_t, PointerData> _pointers;
};

} // namespace engine
