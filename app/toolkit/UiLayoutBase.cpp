/*
 * Finds the rects for the layout components and decides whether they may run. SetDirty lays out at
 * once instead of queueing, so UpdateLayout has finished when it returns.
 */
#include "toolkit/UiLayoutBase.h"

#include "engine/platform/Screen.h"
#include "engine/ui/RectTransform.h"

#include <stdexcept>

namespace podium {

engine::RectTransform& UiLayoutBase::rect() const
{
    auto* own = dynamic_cast<engine::RectTransform*>(&transform());
    if (!own)
        throw std::logic_error("UiLayoutBase: " + TypeName() + " sits on an object without a rect");
    return *own;
}

// Goes through rect(), so it throws as well when the object has no rect.
engine::RectTransform* UiLayoutBase::rectParent() const
{
    return rect().parentRectTransform();
}

bool UiLayoutBase::isPortraitOrientation()
{
    return engine::Screen::width() < engine::Screen::height();
}

void UiLayoutBase::SetDirty()
{
    if (IsActiveAndEnabled())
        UpdateLayout();
}

} // namespace podium
