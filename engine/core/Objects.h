#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

#include <stdexcept>
#include <type_traits>

namespace engine {

class Transform;

// Destroys at the next destroy point (after the late phase, and at the end of the frame). Until
// then the target stays alive and usable.
void Destroy(SceneObject& object);
void Destroy(Component& component);

// Destroys now: OnDeactivate for the subtree's active-and-enabled components, then OnDestroy for every
// created one (pre-order, components in add order); routines, timers, inbox items and listeners bound
// to them are dropped, and every Ref and Liveness() token of the subtree expires. The memory lives on
// until the frame loop is between callbacks, so a callback may destroy its own object and return.
void DestroyImmediate(SceneObject& object);
void DestroyImmediate(Component& component);

namespace detail {
SceneObject& InstantiateObject(const SceneObject& source, Transform* parent, RefRemap& remap);
}

// Deep-copies the source object (or the object of the source component) with its subtree under
// parent (null: a root of the current scene), remaps refs into the copy, and returns the copy
// matching source. If the copy is active in hierarchy, each copied component, in pre-order, has had
// OnCreate and OnActivate before this returns (unless a CreationBatch is open).
template <typename T> T& Instantiate(const T& source, Transform* parent = nullptr)
{
    static_assert(std::is_base_of_v<SceneObject, T> || std::is_base_of_v<Component, T>,
        "Instantiate copies a SceneObject or a Component");
    RefRemap remap;
    if constexpr (std::is_base_of_v<SceneObject, T>) {
        return static_cast<T&>(detail::InstantiateObject(source, parent, remap));
    } else {
        detail::InstantiateObject(source.sceneObject(), parent, remap);
        Object* copy = remap.Find(&source);
        if (!copy)
            throw std::logic_error("Instantiate: the component " + source.TypeName() + " cannot be copied");
        return dynamic_cast<T&>(*copy);
    }
}

} // namespace engine
