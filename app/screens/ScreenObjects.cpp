#include "screens/ScreenObjects.h"

#include "engine/core/Objects.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace podium {

void SetActive(const engine::Ref<engine::SceneObject>& object, bool active)
{
    if (object)
        object->setActive(active);
}

void DestroyRows(engine::Transform& parent, const engine::SceneObject* keep)
{
    for (int32_t index = parent.childCount() - 1; index >= 0; --index) {
        engine::SceneObject& child = parent.GetChild(index).sceneObject();
        if (&child != keep)
            engine::DestroyImmediate(child);
    }
}

} // namespace podium
