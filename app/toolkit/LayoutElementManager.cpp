/*
 * Adds up the children's widths and the gaps, and sets the sum as the element's minimum width.
 * Activation and parent changes trigger it; after resizing or adding children, call UpdateParams.
 */
#include "toolkit/LayoutElementManager.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"

namespace podium {

void LayoutElementManager::OnCreate()
{
    _layoutElement = engine::Ref<engine::LayoutElement>(GetComponent<engine::LayoutElement>());
}

void LayoutElementManager::UpdateParams()
{
    engine::LayoutElement* element = _layoutElement.get();
    if (element && setMinWidth)
        element->setMinWidth(GetChildsWidth());
}

float LayoutElementManager::GetChildsWidth() const
{
    const engine::Transform& own = transform();
    float width = 0.0f;
    for (int32_t index = 0; index < own.childCount(); ++index) {
        if (auto* child = dynamic_cast<engine::RectTransform*>(&own.GetChild(index)))
            width += child->size().x;
    }
    // One gap fewer than there are children: three children 50 wide with a space of 10 give 170.
    return width + space * static_cast<float>(own.childCount() - 1);
}

} // namespace podium
