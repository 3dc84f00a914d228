/*
 * Does for a list cell what SmartBehaviour does for a component: keeps the transform after one
 * lookup and runs the destroy hook.
 */
#include "foundation/SmartScrollerBehaviour.h"

#include "engine/core/Transform.h"

namespace podium {

engine::Transform& SmartScrollerBehaviour::Transform() const
{
    if (!_transformSet) {
        _transform = &transform();
        _transformSet = true;
    }
    return *_transform;
}

void SmartScrollerBehaviour::OnDestroy()
{
    if (!_onDestroyInstance.empty())
        _onDestroyInstance.Invoke(*this);
}

} // namespace podium
