#pragma once

#include "engine/core/Transform.h"
#include "engine/math/Rect.h"
#include "engine/ui/RectGeometry.h"

#include <array>
#include <optional>
#include <vector>

namespace engine {

class Camera;

// The Transform of UI objects: a rectangle placed by anchors in its parent's rect (see RectGeometry
// for the relations). The local position is derived from the anchor fields, so setting a position
// solves for anchoredPosition. Every change recomputes the subtree's rects and then tells each rect
// whose size changed (parents first, to its active-and-enabled components) through OnRectSizeChanged.
// Main thread only.
class RectTransform : public Transform {
public:
    RectTransform() = default;
    RectTransform(const RectTransform& other);
    std::unique_ptr<Transform> Clone() const override;

    const RectGeometry& geometry() const { return _geometry; }
    void setGeometry(const RectGeometry& geometry);

    Vec2 anchorMin() const { return _geometry.anchorMin; }
    void setAnchorMin(Vec2 value);
    Vec2 anchorMax() const { return _geometry.anchorMax; }
    void setAnchorMax(Vec2 value);
    void setAnchors(Vec2 min, Vec2 max);
    Vec2 pivot() const { return _geometry.pivot; }
    void setPivot(Vec2 value);
    Vec2 anchoredPosition() const { return _geometry.anchoredPosition; }
    void setAnchoredPosition(Vec2 value);
    Vec2 sizeDelta() const { return _geometry.sizeDelta; }
    void setSizeDelta(Vec2 value);
    Vec2 offsetMin() const { return _geometry.offsetMin(); }
    void setOffsetMin(Vec2 value);
    Vec2 offsetMax() const { return _geometry.offsetMax(); }
    void setOffsetMax(Vec2 value);
    float z() const { return _z; }
    void setZ(float value);

    // The rect in local space, around the pivot.
    Rect rect() const;
    Vec2 size() const { return rect().size(); }
    void SetSizeKeepingAnchors(Axis axis, float size);

    // The parent's rect in the parent's local space; a zero rect when the parent is not a rect.
    Rect parentRect() const;
    RectTransform* parentRectTransform() const;

    Vec3 localPosition() const override;
    void setLocalPosition(Vec3 position) override;

    // Bottom-left, top-left, top-right, bottom-right, in world space.
    std::array<Vec3, 4> WorldCorners() const;
    // The axis-aligned bounds of the world corners' x and y: the screen rect on a screen-space canvas.
    Rect WorldBoundingRect() const;

    // Where a screen point falls on the rect's plane, in its local space. Screen-space canvases use
    // world = screen pixels (camera null); false when the plane is edge-on to the view.
    static bool ScreenToLocalPoint(
        const RectTransform& rect, Vec2 screenPosition, const Camera* camera, Vec2& localPoint);
    static bool ContainsScreenPoint(const RectTransform& rect, Vec2 screenPosition, const Camera* camera);

    // Recomputes this rect and its subtree after a change outside its own fields (screen size).
    void Refresh();

protected:
    void DidChangeParent() override;
    void ChildrenChanged() override;

private:
    void Changed();
    void Recompute(std::vector<RectTransform*>& resized);

    RectGeometry _geometry;
    float _z { 0.0f };
    // The last computed rect, to notice size changes and to know when children must follow.
    std::optional<Rect> _lastRect;
};

} // namespace engine
