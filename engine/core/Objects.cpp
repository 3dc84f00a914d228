/*
 * Carries out the requests to destroy and copy scene objects. A deferred destroy is marked and
 * queued for a later flush, while an immediate one goes straight to Lifecycle. A copy is built as
 * a detached tree, its references are remapped, and only then is it attached to a scene.
 */
#include "engine/core/Objects.h"

#include "engine/core/LogSink.h"
#include "engine/core/Scene.h"
#include "engine/core/Thread.h"
#include "engine/core/detail/World.h"

namespace engine {

void Destroy(SceneObject& object)
{
    if (!CheckMainThread("Destroy"))
        return;
    if (!object.IsAlive() || detail::Lifecycle::IsDestroyPending(object)
        || detail::Lifecycle::IsDestroying(object))
        return;
    // The mark makes a second Destroy of the same object return early, so it is queued once.
    detail::Lifecycle::MarkDestroyPending(object);
    // The liveness token goes along with the pointer because the object may be destroyed at once
    // before the queue is worked off.
    detail::TheWorld().pendingDestroys.push_back({ &object, object.Liveness() });
}

void Destroy(Component& component)
{
    if (!CheckMainThread("Destroy"))
        return;
    if (!component.IsAlive() || detail::Lifecycle::IsDestroyPending(component)
        || detail::Lifecycle::IsDestroying(component))
        return;
    detail::Lifecycle::MarkDestroyPending(component);
    detail::TheWorld().pendingDestroys.push_back({ &component, component.Liveness() });
}

void DestroyImmediate(SceneObject& object)
{
    if (!CheckMainThread("DestroyImmediate"))
        return;
    detail::Lifecycle::DestroyObjectNow(object);
}

void DestroyImmediate(Component& component)
{
    if (!CheckMainThread("DestroyImmediate"))
        return;
    detail::Lifecycle::DestroyComponentNow(component);
}

namespace detail {

std::unique_ptr<SceneObject> Lifecycle::CopyTree(
    const SceneObject& source, RefRemap& remap, std::vector<Tracked<Component>>& copiedComponents)
{
    // The tree is owned by this pointer until it is attached, so a throw half-way frees what was
    // built.
    std::unique_ptr<SceneObject> copy(MakeObject(source.name(), source._transform->Clone()));
    remap.Add(source, *copy);
    remap.Add(*source._transform, *copy->_transform);
    copy->_activeSelf = source._activeSelf;
    copy->_activeInHierarchy = source._activeSelf; // a root until it is attached
    copy->_layer = source._layer;
    for (const auto& component : source._components) {
        if (!component->IsAlive())
            continue;
        auto clone = component->Clone();
        if (!clone) {
            LogSink::Warning("[Instantiate] " + component->TypeName() + " on " + source.name()
                + " cannot be copied and is left out");
            continue;
        }
        SetObject(*clone, copy.get());
        remap.Add(*component, *clone);
        copiedComponents.push_back({ clone.get(), clone->Liveness() });
        copy->_components.push_back(std::move(clone));
    }
    for (const auto& child : source._children) {
        if (!child->IsAlive())
            continue;
        auto childCopy = CopyTree(*child, remap, copiedComponents);
        // The parent link must be set first, since activity depends on the parent: a child with
        // activeSelf true under an inactive copy is not active in the hierarchy.
        childCopy->_parent = copy.get();
        RefreshActivity(*childCopy);
        copy->_children.push_back(std::move(childCopy));
    }
    return copy;
}

SceneObject& InstantiateObject(const SceneObject& source, Transform* parent, RefRemap& remap)
{
    if (!CheckMainThread("Instantiate"))
        throw std::logic_error("Instantiate called off the main thread");
    // The function returns a reference and has no null to give, so a source that cannot be copied
    // throws.
    if (!source.IsAlive())
        throw std::logic_error("Instantiate of a destroyed object");
    if (parent && (!parent->IsAlive() || Lifecycle::IsDestroying(parent->sceneObject()))) {
        LogSink::Error("[Instantiate] " + source.name() + " under a destroyed parent; made a root instead");
        parent = nullptr;
    }
    std::vector<Tracked<Component>> copied;
    auto owned = Lifecycle::CopyTree(source, remap, copied);
    // Waits until the whole tree is copied, so a reference to an object further along in it
    // already has its copy in the map. A throw from one component is logged and the others are
    // still remapped.
    for (auto& entry : copied) {
        Component& component = *entry.target;
        FrameLoop::RunGuarded(
            component.TypeName() + ".RemapRefs", [&component, &remap] { component.RemapRefs(remap); });
    }
    SceneObject& copy = *owned;
    SceneObject* parentObject = parent ? &parent->sceneObject() : nullptr;
    // A copy without a parent becomes a root of the current scene, whichever scene the source is
    // in.
    Scene& scene = parentObject ? parentObject->scene() : Scene::Current();
    Lifecycle::AttachUnder(std::move(owned), parentObject, scene);
    Lifecycle::NotifyChildrenChanged(parentObject);
    for (auto& entry : copied) {
        // Attaching and notifying may run callbacks that destroy some of the copies, so each is
        // checked before it is used.
        if (entry.live())
            Lifecycle::Touch(*entry.target);
    }
    return copy;
}

} // namespace detail

} // namespace engine
