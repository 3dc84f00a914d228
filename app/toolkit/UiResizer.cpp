/*
 * A fit collects the rects to measure, reduces their scaled sizes to a sum, a minimum and a
 * maximum per axis, and turns the one each axis asks for into this rect's size. Width is set and
 * announced before height; onLayoutUpdated and the parent group's refresh come last. A marked
 * child enters the same path by calling its resizer from its own UpdateLayout.
 */
#include "toolkit/UiResizer.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroups.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <limits>

namespace podium {

namespace {

struct Measure {
    float sum { 0.0f };
    // Starts at the largest float so the first value replaces it; it means nothing while measured
    // is 0, which is why FitSize checks the count for Min. Sum and Max then start from 0 and give
    // just the extra room.
    float min { std::numeric_limits<float>::max() };
    float max { 0.0f };
    int32_t measured { 0 };

    void Add(float value)
    {
        sum += value;
        min = std::min(min, value);
        max = std::max(max, value);
        ++measured;
    }
};

bool IsMeasured(const engine::RectTransform& rect)
{
    const engine::SceneObject& object = rect.sceneObject();
    if (!object.activeInHierarchy())
        return false;
    // An element whose own Canvas is switched off takes no room, even though its object is active.
    const auto* canvas = object.GetComponent<engine::Canvas>();
    return !canvas || canvas->enabled();
}

// `current` is what the axis keeps when a Min fit measured nothing.
float FitSize(
    UiResizer::Fit fit, const Measure& measure, float extra, float current, float minimum, float maximum)
{
    float size = current;
    switch (fit) {
    case UiResizer::Fit::Sum:
        size = measure.sum + extra;
        break;
    case UiResizer::Fit::Min:
        if (measure.measured > 0)
            size = measure.min + extra;
        break;
    case UiResizer::Fit::Max:
        size = measure.max + extra;
        break;
    case UiResizer::Fit::None:
        break;
    }
    if (size < minimum && minimum > 0.0f)
        size = minimum;
    // Applied last, so it settles a conflict: with a minimum of 100 and a maximum of 80, a size of
    // 50 becomes 100 and then 80.
    if (size > maximum && maximum > 0.0f)
        size = maximum;
    return size;
}

} // namespace

void UiResizer::UpdateLayout()
{
    if (_fitting)
        return;
    _fitting = true;
    // Clears the flag on every way out of the method. Until then, a listener or size change that
    // calls UpdateLayout again returns at once.
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard { _fitting };

    engine::RectTransform& own = rect();
    std::vector<engine::RectTransform*> elements;
    for (int32_t index = 0; index < own.childCount(); ++index) {
        engine::Transform& child = own.GetChild(index);
        if (!child.sceneObject().GetComponent<UiResizerElement>())
            continue;
        if (auto* childRect = dynamic_cast<engine::RectTransform*>(&child))
            elements.push_back(childRect);
    }
    // Counted before resizerElements are appended, so those are measured but add no spacing.
    const auto counted = static_cast<int32_t>(elements.size());
    for (const auto& extra : resizerElements) {
        if (auto* element = extra.get())
            elements.push_back(element);
    }

    Measure widths;
    Measure heights;
    for (engine::RectTransform* element : elements) {
        if (!IsMeasured(*element))
            continue;
        const engine::Vec2 size = element->sizeDelta();
        const engine::Vec3 scale = element->localScale();
        // sizeDelta leaves out the element's scale: a width of 200 at scale 0.5 counts as 100.
        widths.Add(size.x * scale.x);
        heights.Add(size.y * scale.y);
    }

    const auto gaps = static_cast<float>(counted - 1);
    if (horizontalFit != Fit::None) {
        // With Sum, three active marked children of 100, addHorizontal 20 and spacing 10 have 2
        // gaps and give 300 + 20 + 20 = 340.
        const float width = FitSize(horizontalFit, widths, addHorizontal + addHorizontalSpacing * gaps,
            own.sizeDelta().x, horizontalMin, horizontalMax);
        own.setSizeDelta({ width, own.sizeDelta().y });
        setWidth.Emit(width);
    }
    if (verticalFit != Fit::None) {
        const float height = FitSize(verticalFit, heights, addVertical + addVerticalSpacing * gaps,
            own.sizeDelta().y, verticalMin, verticalMax);
        own.setSizeDelta({ own.sizeDelta().x, height });
        setHeight.Emit(height);
    }
    onLayoutUpdated.Emit();

    if (refreshLayoutGroupInParent) {
        if (auto* group = sceneObject().FindInParents<engine::LayoutGroup>(engine::Inactive::Include)) {
            // Toggled only after both axes are set, so the group works with the final size.
            group->setEnabled(false);
            group->setEnabled(true);
        }
    }
}

void UiResizerElement::UpdateLayout()
{
    // A resizer set in the scene is kept; when the parent has none, the next call searches again.
    if (!resizer) {
        if (engine::SceneObject* parent = sceneObject().parent())
            resizer = engine::Ref<UiResizer>(parent->GetComponent<UiResizer>());
    }
    if (auto* target = resizer.get())
        target->UpdateLayout();
}

void UiResizer::RemapRefs(engine::RefRemap& remap)
{
    for (auto& element : resizerElements)
        remap(element);
}

void UiResizerElement::RemapRefs(engine::RefRemap& remap)
{
    remap(resizer);
}

} // namespace podium
