/*
 * Turns an element's change into a rebuild mark, but only while it is alive and active in the
 * hierarchy.
 */
#include "engine/ui/LayoutElement.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void LayoutElement::Changed()
{
    if (!IsAlive() || !sceneObject().activeInHierarchy())
        return;
    if (auto* rect = dynamic_cast<RectTransform*>(&transform()))
        Layout::MarkForRebuild(*rect);
}

} // namespace engine
