/*
 * Turns a frame of touch or mouse input into handler calls on scene objects. Process() samples the
 * pointers and takes each through hover, press, drag and release in that order, then lets go of
 * vanished fingers and sends the wheel last. The PointerData kept per id carries the press
 * position, the targets and the hover chain from one frame to the next. Targets are held as Ref,
 * because any handler may destroy the object that a later event is meant for.
 */
#include "engine/ui/InputModule.h"

#include "engine/input/Input.h"
#include "engine/ui/PointerRouter.h"

#include <algorithm>

namespace engine {

namespace {

// Lists the object and its ancestors, deepest first. Null gives an empty chain, which is how a
// hover is cleared.
std::vector<Ref<SceneObject>> ChainOf(SceneObject* object)
{
    std::vector<Ref<SceneObject>> chain;
    for (SceneObject* node = object; node; node = node->parent())
        chain.emplace_back(*node);
    return chain;
}

} // namespace

PointerData* InputModule::LookupPointerData(int32_t pointerId)
{
    auto found = _pointers.find(pointerId);
    return found == _pointers.end() ? nullptr : &found->second;
}

std::vector<PointerSample> InputModule::GatherPointers() const
{
    std::vector<PointerSample> samples;
    if (Input::touchEnabled() && !Input::touches().empty()) {
        for (const Touch& touch : Input::touches()) {
            samples.push_back(PointerSample { .pointerId = touch.fingerId,
                .position = touch.position,
                .pressed = touch.phase == TouchPhase::Down,
                .released = touch.phase == TouchPhase::Up,
                .touch = true });
        }
        return samples;
    }
    // The mouse has id -1; the search for vanished fingers in Process() relies on this and looks
    // only at ids from 0 up.
    samples.push_back(PointerSample { .pointerId = -1,
        .position = Input::mousePosition(),
        .pressed = Input::mousePressed(MouseButton::Left),
        .released = Input::mouseReleased(MouseButton::Left),
        .touch = false });
    return samples;
}

void InputModule::Process(PointerRouter& router)
{
    std::vector<PointerSample> samples = GatherPointers();
    for (const PointerSample& sample : samples) {
        ProcessPointer(router, sample);
        // A handler may have destroyed this module or the router, and the next step would use
        // both.
        if (!IsAlive() || !router.IsAlive())
            return;
    }
    // A finger that vanished while down (the app was paused, touch input turned off) is let go of
    // where it was last seen, so its press target gets its Up and no state stays stuck.
    std::vector<int32_t> vanished;
    // Ids are gathered first and looked up again afterwards, because Release() runs handlers that
    // could change _pointers during this loop.
    for (auto& [id, pointer] : _pointers) {
        const int32_t pointerId = id; // a structured binding cannot be captured by clang 14
        bool present = std::any_of(samples.begin(), samples.end(),
            [pointerId](const PointerSample& sample) { return sample.pointerId == pointerId; });
        if (id >= 0 && pointer.pressed && !present)
            vanished.push_back(id);
    }
    for (int32_t id : vanished) {
        PointerData* pointer = LookupPointerData(id);
        if (!pointer)
            continue;
        // A null hit object stands for a release over nothing: the press target still gets its Up,
        // and a running drag its end.
        Release(router, *pointer, nullptr);
        UpdateHover(*pointer, nullptr);
        if (!IsAlive() || !router.IsAlive())
            return;
    }
    Vec2 wheel = Input::wheelDelta();
    if (wheel != Vec2 {})
        Wheel(router, Input::mousePosition(), wheel);
}

void InputModule::ProcessPointer(PointerRouter& router, const PointerSample& sample)
{
    auto [entry, created] = _pointers.try_emplace(sample.pointerId);
    // Entries of a std::map stay in place when others are added, so this reference holds while
    // handlers run, as long as the entry is not erased.
    PointerData& pointer = entry->second;
    // A new pointer starts at its present position, so its first delta is zero and not a jump from
    // the origin.
    if (created) {
        pointer.pointerId = sample.pointerId;
        pointer.position = sample.position;
    }
    pointer.delta = sample.position - pointer.position;
    pointer.position = sample.position;
    // Wheel() writes its steps into the mouse's entry; without this reset they would still be
    // there in the next frame's events.
    pointer.scrollDelta = {};

    SceneObject* hitObject = router.RaycastTop(sample.position);
    pointer.hit = PointerData::Hit { Ref<SceneObject>(hitObject), sample.position };

    // A touch hovers only while it is down, its press frame included; the mouse always hovers.
    if (!sample.touch || pointer.pressed || sample.pressed)
        UpdateHover(pointer, pointer.hit.object.get());
    // Press comes before the release check, so a sample with both flags set still gives Down and
    // then Up.
    if (sample.pressed)
        Press(router, pointer, pointer.hit.object.get());
    if (pointer.pressed)
        Drag(router, pointer);
    // Handlers may have moved or hidden objects since the first raycast, so the release looks
    // again at what lies under the pointer.
    if (sample.released && pointer.pressed)
        Release(router, pointer, router.RaycastTop(sample.position));
    // A lifted finger stops hovering, but only after its Up and click have gone out.
    if (sample.touch && sample.released)
        UpdateHover(pointer, nullptr);
}

// Sends exit and enter only where the two chains differ. Going from A, Panel, Root to B, Panel,
// Root, the common node is Panel: A gets the exit, B the enter, and Panel and Root hear nothing.
void InputModule::UpdateHover(PointerData& pointer, SceneObject* hovered)
{
    std::vector<Ref<SceneObject>> previous = pointer.hovered;
    std::vector<Ref<SceneObject>> next = ChainOf(hovered);
    // The deepest common ancestor-or-self: the first of the new chain also in the old one.
    auto inPrevious = [&previous](const Ref<SceneObject>& node) {
        return std::find(previous.begin(), previous.end(), node) != previous.end();
    };
    auto common = std::find_if(next.begin(), next.end(), inPrevious);
    // Stored before any event goes out, so handlers see the new chain. The loops walk local
    // copies, which a nested change to the pointer cannot disturb.
    pointer.hovered = next;
    for (const Ref<SceneObject>& node : previous) {
        if (common != next.end() && node == *common)
            break;
        PointerRouter::Send<PointerExitHandler>(
            node.get(), [&](PointerExitHandler& handler) { handler.OnPointerExit(pointer); },
            "OnPointerExit");
    }
    // With nothing in common, common equals next.end(): the loop above has left the whole old
    // chain and this one enters the whole new one.
    for (auto node = next.begin(); node != common; ++node) {
        PointerRouter::Send<PointerEnterHandler>(
            node->get(), [&](PointerEnterHandler& handler) { handler.OnPointerEnter(pointer); },
            "OnPointerEnter");
    }
}

void InputModule::Press(PointerRouter& router, PointerData& pointer, SceneObject* hitObject)
{
    pointer.pressed = true;
    pointer.dragging = false;
    pointer.clickEligible = true;
    pointer.pressPosition = pointer.position;
    pointer.delta = {};

    // Selection changes before the down event goes out, and it changes on every press, whether or
    // not a press target is found.
    router.SetSelected(FindHandler<SelectHandler>(hitObject));

    SceneObject* downTarget = FindHandler<PointerDownHandler>(hitObject);
    // An object that handles only clicks can be the press target too; it then gets no Down, but
    // can be clicked on release.
    SceneObject* pressTarget = downTarget ? downTarget : FindHandler<PointerClickHandler>(hitObject);
    pointer.pressTarget = Ref<SceneObject>(pressTarget);
    pointer.dragTarget = Ref<SceneObject>(FindHandler<DragHandler>(hitObject));
    if (downTarget) {
        PointerRouter::Send<PointerDownHandler>(
            downTarget, [&](PointerDownHandler& handler) { handler.OnPointerDown(pointer); },
            "OnPointerDown");
    }
    // Read back through the Ref, as OnPointerDown may have destroyed the object.
    if (SceneObject* dragTarget = pointer.dragTarget.get()) {
        PointerRouter::Send<PotentialDragHandler>(
            dragTarget, [&](PotentialDragHandler& handler) { handler.OnPotentialDrag(pointer); },
            "OnPotentialDrag");
    }
}

void InputModule::Drag(PointerRouter& router, PointerData& pointer)
{
    SceneObject* dragTarget = pointer.dragTarget.get();
    if (!dragTarget)
        return;
    bool began = false;
    // Measured from the press point, so slow movement adds up. With a threshold of 10 and a press
    // at (100, 100), (105, 105) is about 7.1 away and waits, while (106, 108) is exactly 10 away
    // and begins the drag.
    if (!pointer.dragging && Distance(pointer.position, pointer.pressPosition) >= router.dragThreshold()) {
        pointer.dragging = true;
        began = true;
        PointerRouter::Send<BeginDragHandler>(
            dragTarget, [&](BeginDragHandler& handler) { handler.OnBeginDrag(pointer); }, "OnBeginDrag");
        // The drag takes the gesture from a press target that is not dragging: it is let go now.
        SceneObject* pressTarget = pointer.pressTarget.get();
        // An object that is both press and drag target keeps its press, so a click can still
        // follow the drag.
        if (pressTarget && pressTarget != dragTarget) {
            pointer.clickEligible = false;
            pointer.pressTarget = {};
            PointerRouter::Send<PointerUpHandler>(
                pressTarget, [&](PointerUpHandler& handler) { handler.OnPointerUp(pointer); }, "OnPointerUp");
        }
    }
    // The first OnDrag comes in the same frame as OnBeginDrag, even with a zero delta, as on the
    // press frame with a threshold of 0. Later ones need movement.
    if (pointer.dragging && (began || pointer.delta != Vec2 {})) {
        if (SceneObject* target = pointer.dragTarget.get())
            PointerRouter::Send<DragHandler>(
                target, [&](DragHandler& handler) { handler.OnDrag(pointer); }, "OnDrag");
    }
}

void InputModule::Release(PointerRouter& router, PointerData& pointer, SceneObject* hitObject)
{
    (void)router;
    SceneObject* pressTarget = pointer.pressTarget.get();
    // The click handler found at release must be the press target itself, so pressing one object
    // and letting go over another gives only the Up.
    bool click
        = pointer.clickEligible && pressTarget && FindHandler<PointerClickHandler>(hitObject) == pressTarget;
    // Taken before any handler runs, so a handler that alters the pointer data cannot cost the
    // drag target its OnEndDrag.
    Ref<SceneObject> dragTarget = pointer.dragTarget;
    bool wasDragging = pointer.dragging;
    pointer.pressed = false;
    if (pressTarget)
        PointerRouter::Send<PointerUpHandler>(
            pressTarget, [&](PointerUpHandler& handler) { handler.OnPointerUp(pointer); }, "OnPointerUp");
    if (click)
        PointerRouter::Send<PointerClickHandler>(
            pointer.pressTarget.get(), [&](PointerClickHandler& handler) { handler.OnPointerClick(pointer); },
            "OnPointerClick");
    if (wasDragging)
        PointerRouter::Send<EndDragHandler>(
            dragTarget.get(), [&](EndDragHandler& handler) { handler.OnEndDrag(pointer); }, "OnEndDrag");
    // Cleared only after the last event, so the handlers above can still read how the gesture
    // went.
    pointer.dragging = false;
    pointer.clickEligible = false;
    pointer.pressTarget = {};
    pointer.dragTarget = {};
}

void InputModule::Wheel(PointerRouter& router, Vec2 mousePosition, Vec2 steps)
{
    auto [entry, created] = _pointers.try_emplace(-1);
    PointerData& pointer = entry->second;
    // In a touch frame the mouse is not sampled, so its entry may not exist yet and gets its
    // position here.
    if (created)
        pointer.position = mousePosition;
    pointer.scrollDelta = steps;
    SceneObject* target = FindHandler<ScrollHandler>(router.RaycastTop(mousePosition));
    PointerRouter::Send<ScrollHandler>(
        target, [&](ScrollHandler& handler) { handler.OnScroll(pointer); }, "OnScroll");
}

} // namespace engine
