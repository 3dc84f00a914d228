/*
 * Finds or creates the control's CanvasGroup once, then sets its pointer blocking and alpha on
 * each call.
 */
#include "toolkit/InteractableGroup.h"

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"

namespace podium {

void ApplyInteractable(engine::Component& control, engine::Ref<engine::CanvasGroup>& group, bool interactable,
    float disabledAlpha)
{
    // The caller owns this reference, so later calls skip the lookup. It is searched again if the
    // reference is empty.
    if (!group) {
        auto* found = control.GetComponent<engine::CanvasGroup>();
        // Without a group a disabled control would still take presses.
        if (!found)
            found = &control.sceneObject().AddComponent<engine::CanvasGroup>();
        group = engine::Ref<engine::CanvasGroup>(found);
    }
    engine::CanvasGroup* target = group.get();
    if (!target)
        return;
    target->setBlocksPointer(interactable);
    // Switching back on sets full opacity, replacing any alpha the group had before.
    target->setAlpha(interactable ? 1.0f : disabledAlpha);
}

} // namespace podium
