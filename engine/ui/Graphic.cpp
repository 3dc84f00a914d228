/*
 * Finds the rect a graphic draws in by a checked cast of the object's transform, done afresh on
 * every call.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

#include <stdexcept>

namespace engine {

RectTransform& Graphic::rectTransform() const
{
    auto* rect = dynamic_cast<RectTransform*>(&transform());
    if (!rect)
        throw std::logic_error("Graphic on " + sceneObject().name() + " needs a RectTransform");
    return *rect;
}

} // namespace engine
