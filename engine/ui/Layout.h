#pragma once

#include "engine/ui/LayoutMath.h"
#include "engine/ui/RectGeometry.h"

#include <cstdint>

namespace engine {

class RectTransform;
class SceneObject;

// A component that gives its object layout values (negative = unset). Per value, the provider with
// the highest priority that sets it wins; ties take the largest. Calculate* runs bottom-up before the
// values are read, so a group can sum its children.
class LayoutSource {
public:
    virtual ~LayoutSource() = default;
    virtual void CalculateLayoutHorizontal() { }
    virtual void CalculateLayoutVertical() { }
    virtual float minWidth() const { return -1.0f; }
    virtual float preferredWidth() const { return -1.0f; }
    virtual float flexibleWidth() const { return -1.0f; }
    virtual float minHeight() const { return -1.0f; }
    virtual float preferredHeight() const { return -1.0f; }
    virtual float flexibleHeight() const { return -1.0f; }
    virtual int32_t layoutPriority() const { return 0; }
};

// A component that sets rects in the layout pass: groups set their children, fitters their own
// object. Apply* runs top-down, horizontally for the whole tree before vertically.
class LayoutController {
public:
    virtual ~LayoutController() = default;
    virtual void ApplyHorizontal() = 0;
    virtual void ApplyVertical() = 0;
};

// A controller that places children (its object's children are its to drive).
class LayoutGroupMarker {
public:
    virtual ~LayoutGroupMarker() = default;
};

// Reading layout values and scheduling rebuilds. Main thread only.
class Layout {
public:
    static float Min(const RectTransform& rect, Axis axis);
    static float Preferred(const RectTransform& rect, Axis axis);
    static float Flexible(const RectTransform& rect, Axis axis);
    // All three, resolved (unset reads 0; preferred at least min).
    static AxisValues Values(const RectTransform& rect, Axis axis);
    // An active LayoutElement on the object asks to be left out of its parent's group.
    static bool IgnoresLayout(const SceneObject& object);

    // Marks the rect's layout root (the topmost consecutive ancestor-or-self that is a group or a
    // controller) for the next layout pass.
    static void MarkForRebuild(RectTransform& rect);
    // Lays out the rect's subtree now.
    static void ForceRebuild(RectTransform& rect);
    // The phase-6 pass over the marked roots.
    static void RunPass();
    static bool HasPendingRebuilds();
    static void ResetForTesting();
};

} // namespace engine
