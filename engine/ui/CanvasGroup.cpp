/*
 * Combines the CanvasGroups on an object and its ancestors by walking up to the top of the tree on
 * each call, so there is no cached result to invalidate.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/SceneObject.h"
#include "engine/math/MathUtil.h"

namespace engine {

void CanvasGroup::setAlpha(float alpha)
{
    _alpha = Clamp01(alpha);
}

float CanvasGroup::AlphaFor(const SceneObject& object)
{
    float alpha = 1.0f;
    for (const SceneObject* node = &object; node; node = node->parent()) {
        // Disabled groups are skipped; nested alphas of 0.5 and 0.5 give 0.25, and no group at all
        // gives 1.
        for (CanvasGroup* group : node->GetComponents<CanvasGroup>()) {
            if (group->enabled())
                alpha *= group->alpha();
        }
    }
    return alpha;
}

bool CanvasGroup::InteractableFor(const SceneObject& object)
{
    for (const SceneObject* node = &object; node; node = node->parent()) {
        for (CanvasGroup* group : node->GetComponents<CanvasGroup>()) {
            if (group->enabled() && !group->interactable())
                return false;
        }
    }
    return true;
}

} // namespace engine
