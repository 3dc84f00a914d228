/*
 * Sends child panels home once, at creation, by searching the subtree; a panel with
 * CANVAS_ROW_AFFECT off keeps the position the scene gave it.
 */
#include "toolkit/UiCanvasRow.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "toolkit/UiCanvas.h"

namespace podium {

void UiCanvasRow::Unset()
{
    for (UiCanvas* panel : sceneObject().FindAllInChildren<UiCanvas>()) {
        if (!panel->CANVAS_ROW_AFFECT)
            continue;
        if (auto* rect = dynamic_cast<engine::RectTransform*>(&panel->transform()))
            rect->setAnchoredPosition({ 0.0f, 0.0f });
    }
}

} // namespace podium
