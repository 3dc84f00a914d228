/*
 * Places UI rectangles by storing only anchor values and a depth, and deriving the rect and local
 * position from the parent whenever they are read. Most setters write a field and then run one
 * change pass, which walks down the subtree and collects the rects whose size differs from the
 * last computed one. Notices go out only after that walk, so listeners cannot alter the hierarchy
 * in the middle of it. Hit tests carry a screen ray into local space and meet it with the plane z
 * = 0.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"

#include <algorithm>
#include <cmath>

namespace engine {

// The last computed rect is left out of the copy, so the copy's first recompute counts its size as
// changed and reports it.
RectTransform::RectTransform(const RectTransform& other)
    : Transform(other)
    , _geometry(other._geometry)
    , _z(other._z)
{
}

std::unique_ptr<Transform> RectTransform::Clone() const
{
    return std::make_unique<RectTransform>(*this);
}

void RectTransform::setGeometry(const RectGeometry& geometry)
{
    _geometry = geometry;
    Changed();
}

void RectTransform::setAnchorMin(Vec2 value)
{
    _geometry.anchorMin = value;
    Changed();
}

void RectTransform::setAnchorMax(Vec2 value)
{
    _geometry.anchorMax = value;
    Changed();
}

void RectTransform::setAnchors(Vec2 min, Vec2 max)
{
    _geometry.anchorMin = min;
    _geometry.anchorMax = max;
    Changed();
}

void RectTransform::setPivot(Vec2 value)
{
    _geometry.pivot = value;
    Changed();
}

void RectTransform::setAnchoredPosition(Vec2 value)
{
    // An equal value returns before the subtree walk, which makes repeated writes from layout or
    // scrolling cheap.
    if (value == _geometry.anchoredPosition)
        return;
    _geometry.anchoredPosition = value;
    Changed();
}

void RectTransform::setSizeDelta(Vec2 value)
{
    if (value == _geometry.sizeDelta)
        return;
    _geometry.sizeDelta = value;
    Changed();
}

void RectTransform::setOffsetMin(Vec2 value)
{
    _geometry.SetOffsetMin(value);
    Changed();
}

void RectTransform::setOffsetMax(Vec2 value)
{
    _geometry.SetOffsetMax(value);
    Changed();
}

// Depth plays no part in the rect, so no subtree walk runs and no size notice goes out.
void RectTransform::setZ(float value)
{
    _z = value;
    storeLocalPosition(localPosition());
}

Rect RectTransform::rect() const
{
    return _geometry.LocalRect(parentRect().size());
}

void RectTransform::SetSizeKeepingAnchors(Axis axis, float size)
{
    // Works on a copy so that an unchanged result is dropped before anything is written. With a
    // parent 200 wide, anchors spanning half of it and a wanted width of 150, sizeDelta.x becomes
    // 150 − 100 = 50.
    RectGeometry updated = _geometry;
    updated.SetSizeKeepingAnchors(axis, size, parentRect().size());
    if (updated == _geometry)
        return;
    _geometry = updated;
    Changed();
}

RectTransform* RectTransform::parentRectTransform() const
{
    return dynamic_cast<RectTransform*>(parent());
}

Rect RectTransform::parentRect() const
{
    // Recursive: the parent's rect needs its own parent's size, so each read climbs until it meets
    // a parent that is not a rect.
    if (auto* parentRect = parentRectTransform())
        return parentRect->rect();
    return {};
}

Vec3 RectTransform::localPosition() const
{
    return Vec3(_geometry.PivotPosition(parentRect()), _z);
}

void RectTransform::setLocalPosition(Vec3 position)
{
    _z = position.z;
    _geometry.SolvePivotPosition(position.xy(), parentRect());
    Changed();
}

std::array<Vec3, 4> RectTransform::WorldCorners() const
{
    Rect local = rect();
    Mat4 toWorld = localToWorld();
    return { toWorld.TransformPoint(Vec3(local.xMin(), local.yMin(), 0.0f)),
        toWorld.TransformPoint(Vec3(local.xMin(), local.yMax(), 0.0f)),
        toWorld.TransformPoint(Vec3(local.xMax(), local.yMax(), 0.0f)),
        toWorld.TransformPoint(Vec3(local.xMax(), local.yMin(), 0.0f)) };
}

Rect RectTransform::WorldBoundingRect() const
{
    auto corners = WorldCorners();
    // Starting from a real corner rather than zero keeps the origin out of the bounds of a rect
    // that lies away from it.
    Vec2 low = corners[0].xy();
    Vec2 high = corners[0].xy();
    for (const Vec3& corner : corners) {
        low = Min(low, corner.xy());
        high = Max(high, corner.xy());
    }
    return Rect::MinMaxRect(low.x, low.y, high.x, high.y);
}

bool RectTransform::ScreenToLocalPoint(
    const RectTransform& rect, Vec2 screenPosition, const Camera* camera, Vec2& localPoint)
{
    // Screen-space canvases: world = screen pixels, seen along +z. World-space ones: the camera's ray.
    Vec3 worldOrigin(screenPosition, 0.0f);
    Vec3 worldDirection(0.0f, 0.0f, 1.0f);
    if (camera) {
        Ray ray = camera->ScreenRay(screenPosition);
        worldOrigin = ray.origin;
        worldDirection = ray.direction;
    }
    Mat4 toLocal = rect.worldToLocal();
    Vec3 origin = toLocal.TransformPoint(worldOrigin);
    Vec3 direction = toLocal.TransformDirection(worldDirection);
    // A ray nearly parallel to the plane would divide by almost zero below. localPoint is left
    // untouched on both failure returns.
    if (std::fabs(direction.z) < 1e-6f)
        return false;
    // Distance along the ray to local z = 0: an origin at z = −10 with direction z = 2 gives 5.
    float along = -origin.z / direction.z;
    // Only a camera has a behind. The screen-space ray starts at world z = 0, so a rect at
    // negative z is still hit with a negative distance.
    if (camera && along < 0.0f)
        return false; // behind the camera
    Vec3 hit = origin + direction * along;
    localPoint = hit.xy();
    return true;
}

bool RectTransform::ContainsScreenPoint(const RectTransform& rect, Vec2 screenPosition, const Camera* camera)
{
    Vec2 local;
    if (!ScreenToLocalPoint(rect, screenPosition, camera, local))
        return false;
    // The edges count as inside on all four sides, so a point on the border shared by two touching
    // rects hits both.
    Rect bounds = rect.rect();
    return local.x >= bounds.xMin() && local.x <= bounds.xMax() && local.y >= bounds.yMin()
        && local.y <= bounds.yMax();
}

void RectTransform::Refresh()
{
    Changed();
}

void RectTransform::DidChangeParent()
{
    Changed();
}

void RectTransform::ChildrenChanged()
{
    Ui::ChildrenChanged(*this);
}

void RectTransform::Changed()
{
    std::vector<RectTransform*> resized;
    Recompute(resized);
    if (resized.empty())
        return;
    // Notices may change rects again, destroy objects or reparent: hold each by its liveness.
    std::vector<std::pair<RectTransform*, std::weak_ptr<const void>>> targets;
    targets.reserve(resized.size());
    for (RectTransform* rect : resized)
        targets.emplace_back(rect, rect->Liveness());
    for (auto& [rect, alive] : targets) {
        // Checked before each use, because an earlier target's notice, or RectResized for this
        // one, may have destroyed the object.
        if (alive.expired())
            continue;
        Ui::RectResized(*rect);
        if (!alive.expired())
            rect->sceneObject().SendRectSizeChanged();
    }
}

void RectTransform::Recompute(std::vector<RectTransform*>& resized)
{
    Rect local = rect();
    // A rect can change without its size changing: moving the pivot of a 100 × 100 rect from 0.5
    // to 0 shifts its min from −50 to 0. That sends no notice for this rect, but the children are
    // still visited.
    bool rectChanged = !_lastRect || *_lastRect != local;
    bool sizeChanged = !_lastRect || _lastRect->size() != local.size();
    _lastRect = local;
    // Added before the children are visited, which gives the parents-first order of the notices.
    if (sizeChanged)
        resized.push_back(this);
    if (!rectChanged)
        return;
    // Children hang off this rect's min corner and size; its position does not move them locally.
    int32_t count = childCount();
    for (int32_t index = 0; index < count; ++index) {
        if (auto* child = dynamic_cast<RectTransform*>(&GetChild(index)))
            child->Recompute(resized);
    }
}

} // namespace engine
