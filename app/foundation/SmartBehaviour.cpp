/*
 * Looks up the component's transform once and keeps it, and hands the component to its destroy
 * hook when it is destroyed.
 */
#include "foundation/SmartBehaviour.h"

#include "engine/core/Transform.h"

namespace podium {

engine::Transform& SmartBehaviour::Transform() const
{
    if (!_transformSet) {
        _transform = &transform();
        _transformSet = true;
    }
    return *_transform;
}

void SmartBehaviour::OnDestroy()
{
    if (!_onDestroyInstance.empty())
        _onDestroyInstance.Invoke(*this);
}

} // namespace podium
