/*
 * Runs the UI layer's share of each frame and answers what lies under a screen point, over one
 * process-wide state of canvases, routers, screen size and draw list. Install hooks three
 * FrameLoop phases: pointer dispatch to the current router, the layout pass, then the draw list.
 * Drawing and hit testing both start from the live root canvases and walk objects parent first,
 * children in index order, so hit testing only has to reverse its result to put the topmost first.
 * Engine shutdown removes the hooks and clears the state.
 */
#include "engine/ui/Ui.h"

#include "engine/core/Engine.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Mask.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/Raycaster.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine {

namespace {

constexpr Vec2 DefaultScreenSize { 1080.0f, 1920.0f };

// Canvases and routers are held as Refs because they can be destroyed while listed; readers prune
// or skip the entries that have gone empty.
struct UiState {
    bool installed { false };
    std::vector<HookId> hooks;
    Vec2 screenSize { DefaultScreenSize };
    std::vector<Ref<Canvas>> canvases;
    std::vector<Ref<PointerRouter>> routers;
    std::vector<UiDrawItem> drawList;
};

UiState& State()
{
    static UiState state;
    return state;
}

void Prune(std::vector<Ref<Canvas>>& canvases)
{
    std::erase_if(canvases, [](const Ref<Canvas>& canvas) { return !canvas; });
}

// Root canvases that are live and on, in the given order of (drawOrder, creation).
std::vector<Canvas*> LiveRoots()
{
    std::vector<Canvas*> roots;
    for (Canvas* canvas : Ui::rootCanvases()) {
        if (canvas->IsActiveAndEnabled())
            roots.push_back(canvas);
    }
    // Equal draw orders fall back to instanceId: with orders 1, 0, 0 and ids 3, 9, 7 the result is
    // 7, 9, 3, and 3 is drawn on top.
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        if (a->drawOrder() != b->drawOrder())
            return a->drawOrder() < b->drawOrder();
        return a->instanceId() < b->instanceId();
    });
    return roots;
}

// A disabled nested canvas takes its whole subtree out, since both walks return on true before
// reaching the children. The root is exempt because LiveRoots has already checked it.
bool IsGatedOff(const SceneObject& object, bool isRootObject)
{
    if (!isRootObject) {
        for (Canvas* canvas : object.GetComponents<Canvas>()) {
            if (!canvas->enabled())
                return true;
        }
    }
    return false;
}

bool InsideRect(const RectTransform& rect, Vec2 screenPosition, const Camera* camera)
{
    return RectTransform::ContainsScreenPoint(rect, screenPosition, camera);
}

// A mask clips to the screen bounding box of its rect, edges included.
bool InsideClip(const Rect& clip, Vec2 point)
{
    return point.x >= clip.xMin() && point.x <= clip.xMax() && point.y >= clip.yMin()
        && point.y <= clip.yMax();
}

// Appends hits in drawing order, the object's own before its children's. Each early return drops
// the whole subtree, so a child cannot opt back in below a closed parent.
void CollectHits(
    SceneObject& object, Vec2 point, const Camera* camera, bool isRootObject, std::vector<UiHit>& hits)
{
    if (!object.activeSelf() || IsGatedOff(object, isRootObject))
        return;
    // The root's Raycaster is checked in Raycast; here a disabled one further down closes its
    // branch.
    if (!isRootObject) {
        for (Raycaster* raycaster : object.GetComponents<Raycaster>()) {
            if (!raycaster->enabled())
                return;
        }
    }
    for (CanvasGroup* group : object.GetComponents<CanvasGroup>()) {
        if (group->enabled() && !group->blocksPointer())
            return;
    }
    auto* rect = dynamic_cast<RectTransform*>(&object.transform());
    for (Mask* mask : object.GetComponents<Mask>()) {
        if (!mask->enabled())
            continue;
        // On screen the clip is the rect's screen bounding box; through a camera, the rect itself.
        bool inside = rect
            && (camera ? InsideRect(*rect, point, camera) : InsideClip(rect->WorldBoundingRect(), point));
        // A point outside the mask can hit neither this object nor its descendants. An object
        // without a RectTransform counts as outside its own enabled mask.
        if (!inside)
            return;
    }
    if (rect) {
        for (Graphic* graphic : object.GetComponents<Graphic>()) {
            if (graphic->IsActiveAndEnabled() && graphic->hitTestable() && InsideRect(*rect, point, camera)) {
                hits.push_back(UiHit { Ref<Graphic>(*graphic), Ref<SceneObject>(object), point });
                // One hit per object, however many of its graphics qualify.
                break;
            }
        }
    }
    for (int32_t index = 0; index < object.childCount(); ++index)
        CollectHits(object.GetChild(index), point, camera, false, hits);
}

// Alpha, clip and mask go down by value, so what one object changes reaches its descendants but
// not its siblings.
void CollectDraws(SceneObject& object, float alpha, std::optional<Rect> clip, const Ref<RectTransform>& mask,
    bool isRootObject, std::vector<UiDrawItem>& items)
{
    if (!object.activeSelf() || IsGatedOff(object, isRootObject))
        return;
    // Nested groups multiply: two groups at 0.5 around a graphic whose colour alpha is 0.8 give
    // 0.2.
    for (CanvasGroup* group : object.GetComponents<CanvasGroup>()) {
        if (group->enabled())
            alpha *= group->alpha();
    }
    auto* rect = dynamic_cast<RectTransform*>(&object.transform());
    std::optional<Rect> childClip = clip;
    Ref<RectTransform> childMask = mask;
    bool drawOwn = true;
    for (Mask* component : object.GetComponents<Mask>()) {
        if (!component->enabled() || !rect)
            continue;
        Rect bounds = rect->WorldBoundingRect();
        // Nested masks only ever narrow the clip: x from 0 to 100 inside x from 50 to 200 leaves
        // 50 to 100.
        childClip = childClip ? childClip->Intersection(bounds) : bounds;
        childMask = Ref<RectTransform>(*rect);
        // One enabled mask that does not draw its graphic is enough to hide this object's own
        // graphics; the children are still drawn.
        drawOwn = drawOwn && component->drawsGraphic();
    }
    if (drawOwn) {
        for (Graphic* graphic : object.GetComponents<Graphic>()) {
            // The item carries the clip and mask from above, not this object's own, so a Mask
            // limits its descendants but not the graphic beside it. Checking enabled is enough
            // here, as the walk has already passed every inactive object by.
            if (graphic->enabled())
                items.push_back(UiDrawItem { Ref<Graphic>(*graphic), Ref<SceneObject>(object),
                    alpha * graphic->color().a, clip, mask });
        }
    }
    for (int32_t index = 0; index < object.childCount(); ++index)
        CollectDraws(object.GetChild(index), alpha, childClip, childMask, false, items);
}

// Can run twice for one engine, from ResetForTesting and then from the shutdown hook; the second
// run finds no hooks left to remove.
void Uninstall()
{
    auto& state = State();
    for (HookId hook : state.hooks)
        FrameLoop::RemovePhaseHook(hook);
    state.hooks.clear();
    state.installed = false;
    state.canvases.clear();
    state.routers.clear();
    state.drawList.clear();
    // The next engine starts from the default screen until its back end says otherwise.
    state.screenSize = DefaultScreenSize;
    Layout::ResetForTesting();
}

} // namespace

std::vector<ClipVertex> ClipPolygonToRect(const std::vector<ClipVertex>& polygon, const Rect& rect)
{
    // Sutherland-Hodgman against the four edges in turn: keep what lies on the inner side of each.
    struct Edge {
        int axis;
        float bound;
        bool keepAbove;
    };
    // Each edge cuts what the previous one left. A cut adds at most one corner to a convex
    // polygon, so a triangle ends with seven at most.
    const Edge edges[4] = { { 0, rect.xMin(), true }, { 0, rect.xMax(), false }, { 1, rect.yMin(), true },
        { 1, rect.yMax(), false } };
    std::vector<ClipVertex> current = polygon;
    for (const Edge& edge : edges) {
        if (current.empty())
            break;
        auto coordinate = [&edge](const ClipVertex& vertex) {
            return edge.axis == 0 ? vertex.position.x : vertex.position.y;
        };
        auto inside = [&](const ClipVertex& vertex) {
            return edge.keepAbove ? coordinate(vertex) >= edge.bound : coordinate(vertex) <= edge.bound;
        };
        std::vector<ClipVertex> kept;
        for (size_t index = 0; index < current.size(); ++index) {
            const ClipVertex& from = current[index];
            // Wraps round, so the side from the last corner back to the first is cut too.
            const ClipVertex& to = current[(index + 1) % current.size()];
            const bool fromInside = inside(from);
            const bool toInside = inside(to);
            if (fromInside)
                kept.push_back(from);
            if (fromInside != toInside) {
                // The divisor is not zero, because the two ends lie on different sides of the
                // bound. From x = -10 to x = 30 against a left edge at 0, t is 10 / 40 = 0.25, and
                // uv moves a quarter of the way as well.
                const float t = (edge.bound - coordinate(from)) / (coordinate(to) - coordinate(from));
                kept.push_back(ClipVertex {
                    from.position + (to.position - from.position) * t, from.uv + (to.uv - from.uv) * t });
            }
        }
        current = std::move(kept);
    }
    return current;
}

SceneObject& CreateUiObject(std::string name, Transform* parent)
{
    return CreateUiObject(Scene::Current(), std::move(name), parent);
}

SceneObject& CreateUiObject(Scene& scene, std::string name, Transform* parent)
{
    Ui::Install();
    SceneObject& object = scene.CreateObjectWith(std::make_unique<RectTransform>(), std::move(name), parent);
    // The cast holds because the object was created with a RectTransform on the line above.
    static_cast<RectTransform&>(object.transform()).Refresh();
    return object;
}

void Ui::Install()
{
    auto& state = State();
    if (state.installed)
        return;
    state.installed = true;
    // The router is looked up each frame, so one registered, enabled or disabled later takes
    // effect without a new hook.
    state.hooks.push_back(FrameLoop::AddPhaseHook(Phase::UiDispatch, [] {
        if (PointerRouter* current = Ui::router())
            current->Dispatch();
    }));
    state.hooks.push_back(FrameLoop::AddPhaseHook(Phase::Layout, [] { Layout::RunPass(); }));
    state.hooks.push_back(FrameLoop::AddPhaseHook(Phase::Render, [] { Ui::BuildDrawList(); }));
    // The hooks belong to this engine; the next one installs afresh.
    if (Engine* engine = Engine::instance())
        engine->AddShutdownHook([] { Uninstall(); });
}

Vec2 Ui::screenSize()
{
    return State().screenSize;
}

void Ui::SetScreenSize(Vec2 size)
{
    auto& state = State();
    if (size == state.screenSize)
        return;
    // Stored before the canvases are told, so anything reading screenSize() during ApplyScreenRect
    // gets the new size. Disabled root canvases are told too.
    state.screenSize = size;
    for (Canvas* canvas : rootCanvases())
        canvas->ApplyScreenRect();
}

std::vector<UiHit> Ui::Raycast(Vec2 screenPosition)
{
    std::vector<Canvas*> roots = LiveRoots();
    std::vector<UiHit> result;
    // Topmost first: the last-drawn root canvas, and within one the last-drawn graphic.
    for (auto root = roots.rbegin(); root != roots.rend(); ++root) {
        Canvas& canvas = **root;
        // A root canvas without an enabled Raycaster is still drawn but takes no hits.
        auto* raycaster = canvas.GetComponent<Raycaster>();
        if (!raycaster || !raycaster->enabled())
            continue;
        const Camera* camera = nullptr;
        // A world canvas needs an active event camera to be hit; for the other spaces the camera
        // stays null.
        if (canvas.space() == CanvasSpace::World) {
            camera = canvas.eventCamera();
            if (!camera || !camera->IsActiveAndEnabled())
                continue;
        }
        std::vector<UiHit> hits;
        CollectHits(canvas.sceneObject(), screenPosition, camera, true, hits);
        // Roots and hits are both reversed: canvas A drawing a1, a2 below canvas B drawing b1
        // gives b1, a2, a1.
        result.insert(result.end(), hits.rbegin(), hits.rend());
    }
    return result;
}

// The reference is to the shared list, which the next BuildDrawList refills; copy it to keep a
// frame's items.
const std::vector<UiDrawItem>& Ui::drawList()
{
    return State().drawList;
}

void Ui::BuildDrawList()
{
    auto& items = State().drawList;
    items.clear();
    for (Canvas* canvas : LiveRoots()) {
        // The walk starts at the canvas, so the alpha of groups above it has to be brought in
        // here. Clips start empty: masks above a root canvas do not apply.
        SceneObject* above = canvas->sceneObject().parent();
        float alpha = above ? CanvasGroup::AlphaFor(*above) : 1.0f;
        CollectDraws(canvas->sceneObject(), alpha, std::nullopt, {}, true, items);
    }
}

PointerRouter* Ui::router()
{
    auto& routers = State().routers;
    for (auto entry = routers.rbegin(); entry != routers.rend(); ++entry) {
        PointerRouter* router = entry->get();
        if (router && router->IsActiveAndEnabled())
            return router;
    }
    return nullptr;
}

// Repeats are not filtered as they are for routers, so a canvas must register once or it would be
// drawn twice.
void Ui::RegisterCanvas(Canvas& canvas)
{
    auto& canvases = State().canvases;
    Prune(canvases);
    canvases.emplace_back(canvas);
}

void Ui::RegisterRouter(PointerRouter& router)
{
    auto& routers = State().routers;
    Ref<PointerRouter> added(router);
    // Registering again moves a router to the end, where router() looks first: A, B and then A
    // again leaves B, A.
    std::erase_if(routers, [&added](const Ref<PointerRouter>& entry) { return !entry || entry == added; });
    routers.push_back(added);
}

void Ui::ChildrenChanged(RectTransform& rect)
{
    Layout::MarkForRebuild(rect);
}

void Ui::RectResized(RectTransform& rect)
{
    // Only a rect that lays out its children has work to redo when its size changes; marking
    // leaves that work to the layout pass.
    if (rect.sceneObject().GetComponent<LayoutController>())
        Layout::MarkForRebuild(rect);
}

// Includes disabled canvases; LiveRoots filters those. The result is a separate vector, so a loop
// over it survives a registration, but its raw pointers should not be kept beyond the canvases'
// lifetime.
std::vector<Canvas*> Ui::rootCanvases()
{
    auto& canvases = State().canvases;
    Prune(canvases);
    std::vector<Canvas*> roots;
    for (const Ref<Canvas>& entry : canvases) {
        Canvas* canvas = entry.get();
        if (canvas && canvas->isRoot())
            roots.push_back(canvas);
    }
    return roots;
}

void Ui::ResetForTesting()
{
    Uninstall();
}

} // namespace engine
