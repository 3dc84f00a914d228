/*
 * Resolves layout sizes and rebuilds changed parts of the UI in batches. MarkForRebuild() climbs
 * from a changed rect to the top of the unbroken run of controllers above it and queues that root
 * once; RunPass() then lays out the queued roots, outer ones first. For each root, LayOutSubtree()
 * calculates and applies widths, then heights. The queue is a single static list without a lock,
 * so marking and running must stay on one thread.
 */
#include "engine/ui/Layout.h"

#include "engine/core/FrameLoop.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace engine {

namespace {

struct LayoutState {
    std::vector<Ref<RectTransform>> pending;
};

LayoutState& State()
{
    static LayoutState state;
    return state;
}

// The highest priority wins outright, even with a smaller value; at equal priority the larger
// value wins. Sources of 100 at priority 0, 60 at priority 1 and 80 at priority 1 resolve to 80.
// If no source has a value the result is -1.
template <typename Getter> float ResolveValue(const SceneObject& object, Getter getter)
{
    float best = -1.0f;
    int32_t bestPriority = INT32_MIN;
    bool found = false;
    for (int32_t index = 0; index < object.componentCount(); ++index) {
        Component& component = object.GetComponentAt(index);
        auto* source = dynamic_cast<const LayoutSource*>(&component);
        if (!source || !component.IsActiveAndEnabled())
            continue;
        float value = getter(*source);
        // Dropped before its priority counts, so a high-priority source without an opinion does
        // not hide the others.
        if (value < 0.0f)
            continue;
        int32_t priority = source->layoutPriority();
        if (!found || priority > bestPriority) {
            best = value;
            bestPriority = priority;
            found = true;
        } else if (priority == bestPriority) {
            best = std::max(best, value);
        }
    }
    return best;
}

bool HasController(const SceneObject& object)
{
    for (int32_t index = 0; index < object.componentCount(); ++index) {
        Component& component = object.GetComponentAt(index);
        if (dynamic_cast<LayoutController*>(&component) && component.IsActiveAndEnabled())
            return true;
    }
    return false;
}

int32_t Depth(const SceneObject& object)
{
    int32_t depth = 0;
    for (const SceneObject* node = object.parent(); node; node = node->parent())
        ++depth;
    return depth;
}

// Pairs a component with a weak handle to its lifetime. live() tests the handle first, so the raw
// pointer is not followed once the component is gone.
struct Tracked {
    Component* component;
    std::weak_ptr<const void> alive;
    bool live() const { return !alive.expired() && component->IsActiveAndEnabled(); }
};

// Lists an object before its children, so walking the list forwards meets parents first and
// backwards children first. An inactive object cuts off its whole subtree.
void CollectComponents(SceneObject& object, std::vector<Tracked>& out)
{
    if (!object.activeInHierarchy())
        return;
    for (int32_t index = 0; index < object.componentCount(); ++index) {
        Component& component = object.GetComponentAt(index);
        if (dynamic_cast<LayoutSource*>(&component) || dynamic_cast<LayoutController*>(&component))
            out.push_back(Tracked { &component, component.Liveness() });
    }
    for (int32_t index = 0; index < object.childCount(); ++index)
        CollectComponents(object.GetChild(index), out);
}

void LayOutSubtree(RectTransform& root)
{
    // Gathered once for all four steps: a component added by a step is not visited in this run,
    // and one destroyed or disabled by a step is skipped through live().
    std::vector<Tracked> components;
    CollectComponents(root.sceneObject(), components);
    // Runs children first, so a parent can work out its own size from theirs.
    auto calculate = [&](void (LayoutSource::*step)()) {
        for (auto entry = components.rbegin(); entry != components.rend(); ++entry) {
            if (!entry->live())
                continue;
            if (auto* source = dynamic_cast<LayoutSource*>(entry->component))
                FrameLoop::RunGuarded("layout", [&] { (source->*step)(); });
        }
    };
    // Runs parents first, so a child's step starts from the size its parent has just given it.
    auto apply = [&](void (LayoutController::*step)()) {
        for (Tracked& entry : components) {
            if (!entry.live())
                continue;
            if (auto* controller = dynamic_cast<LayoutController*>(entry.component))
                FrameLoop::RunGuarded("layout", [&] { (controller->*step)(); });
        }
    };
    calculate(&LayoutSource::CalculateLayoutHorizontal);
    apply(&LayoutController::ApplyHorizontal);
    // Heights wait until widths are applied, because a height may depend on the width, as with
    // wrapped text.
    calculate(&LayoutSource::CalculateLayoutVertical);
    apply(&LayoutController::ApplyVertical);
}

} // namespace

float Layout::Min(const RectTransform& rect, Axis axis)
{
    return ResolveValue(rect.sceneObject(), [axis](const LayoutSource& source) {
        return axis == Axis::Horizontal ? source.minWidth() : source.minHeight();
    });
}

float Layout::Preferred(const RectTransform& rect, Axis axis)
{
    return ResolveValue(rect.sceneObject(), [axis](const LayoutSource& source) {
        return axis == Axis::Horizontal ? source.preferredWidth() : source.preferredHeight();
    });
}

float Layout::Flexible(const RectTransform& rect, Axis axis)
{
    return ResolveValue(rect.sceneObject(), [axis](const LayoutSource& source) {
        return axis == Axis::Horizontal ? source.flexibleWidth() : source.flexibleHeight();
    });
}

AxisValues Layout::Values(const RectTransform& rect, Axis axis)
{
    return ResolveAxisValues(Min(rect, axis), Preferred(rect, axis), Flexible(rect, axis));
}

bool Layout::IgnoresLayout(const SceneObject& object)
{
    for (LayoutElement* element : object.GetComponents<LayoutElement>()) {
        if (element->IsActiveAndEnabled() && element->ignoreLayout())
            return true;
    }
    return false;
}

void Layout::MarkForRebuild(RectTransform& rect)
{
    if (!rect.IsAlive())
        return;
    SceneObject& object = rect.sceneObject();
    // The rect counts as a root only with an active controller of its own. For Canvas (none), List
    // (controller), Row (controller), Label (none), marking Label tries Row, then List, stops at
    // Canvas and queues List.
    RectTransform* root = HasController(object) ? &rect : nullptr;
    for (SceneObject* parent = object.parent(); parent && HasController(*parent); parent = parent->parent()) {
        if (auto* parentRect = dynamic_cast<RectTransform*>(&parent->transform()))
            root = parentRect;
    }
    // No controller governs this rect, so there is nothing to lay out again.
    if (!root)
        return;
    auto& pending = State().pending;
    Ref<RectTransform> entry(*root);
    if (std::find(pending.begin(), pending.end(), entry) == pending.end())
        pending.push_back(entry);
}

// Works at once on this rect and below, without climbing to its controllers. The queue is left
// alone, so a rect already marked is laid out again in the next pass.
void Layout::ForceRebuild(RectTransform& rect)
{
    LayOutSubtree(rect);
}

void Layout::RunPass()
{
    auto& state = State();
    // A rect marked while the pass runs is laid out again in it once; marks after that wait.
    for (int round = 0; round < 2 && !state.pending.empty(); ++round) {
        // The queue is emptied first, so marks made by layout steps go into a fresh list and not
        // into the one being walked.
        std::vector<Ref<RectTransform>> roots = std::exchange(state.pending, {});
        std::vector<std::pair<int32_t, Ref<RectTransform>>> ordered;
        for (const Ref<RectTransform>& root : roots) {
            if (RectTransform* live = root.get())
                ordered.emplace_back(Depth(live->sceneObject()), root);
        }
        // An outer root may resize an inner one, so it goes first; roots of equal depth keep the
        // order in which they were marked.
        std::stable_sort(
            ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [depth, root] : ordered) {
            // Checked again, since laying out an earlier root may have destroyed or deactivated
            // this one. An inactive root is dropped, not queued again.
            if (RectTransform* live = root.get(); live && live->sceneObject().activeInHierarchy())
                LayOutSubtree(*live);
        }
    }
}

// Can still be true right after RunPass(), when its second round made new marks.
bool Layout::HasPendingRebuilds()
{
    return !State().pending.empty();
}

void Layout::ResetForTesting()
{
    // The static queue outlives any scene, so without this, marks from one test would reach the
    // next.
    State().pending.clear();
}

} // namespace engine
