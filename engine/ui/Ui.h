#pragma once

#include "engine/core/Ref.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {

class Canvas;
class Graphic;
class PointerRouter;
class RectTransform;
class Scene;
class SceneObject;
class Transform;

// One graphic under a screen point.
struct UiHit {
    Ref<Graphic> graphic;
    Ref<SceneObject> object;
    Vec2 screenPosition;
};

// One graphic the UI pass would draw this frame, in drawing order: its colour's alpha times every
// enclosing group's alpha, and the screen rect every enclosing Mask clips it to. On a world-space canvas
// a bounding rect means nothing to the screen, so `mask` names the innermost enclosing Mask's rect: the
// graphic is clipped to that rect in its own plane.
struct UiDrawItem {
    Ref<Graphic> graphic;
    Ref<SceneObject> object;
    float alpha { 1.0f };
    std::optional<Rect> clip;
    Ref<RectTransform> mask;
};

// One corner of a drawn polygon: a position and what is interpolated along its edges.
struct ClipVertex {
    Vec2 position;
    Vec2 uv;
};

// The part of a convex polygon inside `rect` (edges included), corners in order; empty when none is.
std::vector<ClipVertex> ClipPolygonToRect(const std::vector<ClipVertex>& polygon, const Rect& rect);

// A new active UI object (its Transform a RectTransform) in the loaded scene, or under parent.
SceneObject& CreateUiObject(std::string name, Transform* parent = nullptr);
SceneObject& CreateUiObject(Scene& scene, std::string name, Transform* parent = nullptr);

// The UI layer's per-frame work and shared state: pointer dispatch (phase 2), the layout pass
// (phase 6) and the draw list (phase 7), the canvases, the scene's PointerRouter and the screen size
// that screen-space canvases fill. Main thread only. Install is idempotent; the UI parts call it
// themselves when they are created, so a scene with a canvas needs nothing more.
class Ui {
public:
    static void Install();

    // Drawable pixels; back ends and the test app set it when the window or simulated screen changes.
    static Vec2 screenSize();
    static void SetScreenSize(Vec2 size);

    // Every hit-testable graphic under the point, topmost first: later in draw order on top, and
    // across root canvases higher drawOrder, then later creation.
    static std::vector<UiHit> Raycast(Vec2 screenPosition);

    // What the last render phase would have drawn.
    static const std::vector<UiDrawItem>& drawList();
    static void BuildDrawList();

    // The scene's router: the live, active-and-enabled one registered last.
    static PointerRouter* router();

    // --- For the UI parts.
    static void RegisterCanvas(Canvas& canvas);
    static void RegisterRouter(PointerRouter& router);
    static void ChildrenChanged(RectTransform& rect);
    static void RectResized(RectTransform& rect);
    // Root canvases in creation order (live ones only).
    static std::vector<Canvas*> rootCanvases();

    static void ResetForTesting();
};

} // namespace engine
