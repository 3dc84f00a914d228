/*
 * Adds components to a scene object, switches its active flag and answers questions about its
 * place in the tree. The scene pointer is read from the root, so scene() and isPersistent() climb
 * the parents first. Attaching and switching hand over to Lifecycle, which can run component
 * callbacks, so the object's own state is settled before those calls.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/LogSink.h"
#include "engine/core/Scene.h"
#include "engine/core/Thread.h"
#include "engine/core/detail/World.h"

#include <stdexcept>

namespace engine {

SceneObject::SceneObject(std::string name, std::unique_ptr<Transform> transform)
    : Object(std::move(name))
    , _transform(std::move(transform))
{
}

SceneObject::~SceneObject() = default;

void SceneObject::Attach(std::unique_ptr<Component> component)
{
    if (!CheckMainThread("AddComponent"))
        throw std::logic_error("AddComponent called off the main thread");
    if (!IsAlive() || _destroying) {
        LogSink::Error("[SceneObject] AddComponent on destroyed object " + name());
        throw std::logic_error("AddComponent on a destroyed object");
    }
    Component& added = *component;
    detail::Lifecycle::SetObject(added, this);
    _components.push_back(std::move(component));
    // Last, so that anything this runs finds the component listed and its object set.
    detail::Lifecycle::Touch(added);
}

void SceneObject::setActive(bool active)
{
    if (!CheckMainThread("SceneObject::setActive"))
        return;
    if (active == _activeSelf)
        return;
    if (!IsAlive() || _destroying) {
        _activeSelf = active;
        detail::Lifecycle::RefreshActivity(*this);
        return;
    }
    const bool wasActive = activeInHierarchy();
    _activeSelf = active;
    detail::Lifecycle::RefreshActivity(*this);
    detail::Lifecycle::ActivityChanged(*this, wasActive);
    // Callbacks run by ActivityChanged may have destroyed this object, so its parent is told only
    // if it is still alive.
    if (IsAlive())
        detail::Lifecycle::NotifyChildrenChanged(_parent);
}

Scene& SceneObject::scene() const
{
    const SceneObject* root = this;
    while (root->_parent)
        root = root->_parent;
    if (!root->_scene)
        throw std::logic_error("object " + name() + " is in no scene");
    return *root->_scene;
}

bool SceneObject::isPersistent() const
{
    const SceneObject* root = this;
    while (root->_parent)
        root = root->_parent;
    // A tree in no scene counts as not persistent, where scene() would throw.
    return root->_scene && root->_scene->isPersistentSet();
}

void SceneObject::SendRectSizeChanged()
{
    // A handler may add or remove components and so shift _components; this list stays steady, and
    // each target's state is tested when its turn comes.
    std::vector<detail::Tracked<Component>> targets;
    for (auto& component : _components)
        targets.push_back({ component.get(), component->Liveness() });
    for (auto& entry : targets) {
        if (entry.live() && entry.target->IsActiveAndEnabled())
            detail::Lifecycle::Send(*entry.target, detail::Lifecycle::Notice::RectSizeChanged);
    }
}

bool SceneObject::VisitSubtree(Inactive inactive, const std::function<bool(SceneObject&)>& visit) const
{
    auto& self = const_cast<SceneObject&>(*this);
    // True here means carry on with the siblings; false is kept for a visitor that stops the walk.
    if (inactive == Inactive::Skip && !activeInHierarchy())
        return true;
    if (!visit(self))
        return false;
    for (size_t index = 0; index < _children.size(); ++index) {
        if (!_children[index]->VisitSubtree(inactive, visit))
            return false;
    }
    return true;
}

} // namespace engine
