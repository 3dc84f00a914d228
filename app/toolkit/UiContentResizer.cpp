/*
 * Fits a parent rect to its children together. A size change of the resizer's own rect only queues
 * a layout pass, whose two axis callbacks both end in Resize, while a child element calls Resize
 * on its parent at once.
 */
#include "toolkit/UiContentResizer.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace podium {

void UiContentResizer::SetDirty()
{
    if (!IsActiveAndEnabled())
        return;
    if (auto* own = dynamic_cast<engine::RectTransform*>(&transform()))
        engine::Layout::MarkForRebuild(*own);
}

void UiContentResizer::Resize()
{
    if (!IsActiveAndEnabled())
        return;
    auto* own = dynamic_cast<engine::RectTransform*>(&transform());
    if (!own)
        return;
    engine::Vec2 total;
    for (int32_t index = 0; index < own->childCount(); ++index) {
        engine::Transform& child = own->GetChild(index);
        if (!child.sceneObject().activeInHierarchy())
            continue;
        // Children of 100 x 20 and 50 x 30 give (150, 50); only an axis switched on below takes
        // its sum.
        if (auto* childRect = dynamic_cast<engine::RectTransform*>(&child))
            total += childRect->sizeDelta();
    }
    engine::Vec2 size = own->sizeDelta();
    if (resizeHorizontal)
        size.x = total.x;
    if (resizeVertical)
        size.y = total.y;
    own->setSizeDelta(size);
}

void UiContentResizerElement::Resize()
{
    // A failed search is remembered too, so later calls cost no lookup.
    if (!_searched) {
        _searched = true;
        if (engine::SceneObject* parent = sceneObject().parent())
            _resizer = engine::Ref<UiContentResizer>(parent->GetComponent<UiContentResizer>());
    }
    if (auto* resizer = _resizer.get())
        resizer->Resize();
}

} // namespace podium
