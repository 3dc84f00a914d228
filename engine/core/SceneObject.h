#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class Scene;

// Whether lookups visit objects that are not active in hierarchy.
enum class Inactive : int32_t {
    Skip,
    Include,
};

// A node of a scene: a name, an active flag, a layer, a Transform, components in add order and
// children in sibling order, all owned by it. Created through Scene; main thread only.
class SceneObject : public Object {
public:
    ~SceneObject() override;
    SceneObject(const SceneObject&) = delete;

    // Outside a CreationBatch, on an object active in hierarchy, runs OnCreate and OnActivate before
    // returning; on an inactive one creation waits until the object first becomes active.
    template <typename T, typename... Args> T& AddComponent(Args&&... args)
    {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a Component type");
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& added = *component;
        Attach(std::move(component));
        return added;
    }

    // Lookups match by dynamic_cast (the Transform too); the pointers they return live until the
    // current callback returns. GetComponent(s) looks at this object whatever its state.
    template <typename T> T* GetComponent() const;
    template <typename T> std::vector<T*> GetComponents() const;
    // Self first, then descendants in pre-order.
    template <typename T> T* FindInChildren(Inactive inactive = Inactive::Skip) const;
    template <typename T> std::vector<T*> FindAllInChildren(Inactive inactive = Inactive::Skip) const;
    // Self, then ancestors nearest first.
    template <typename T> T* FindInParents(Inactive inactive = Inactive::Skip) const;
    template <typename T> std::vector<T*> FindAllInParents(Inactive inactive = Inactive::Skip) const;

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    // Sends OnDeactivate (subtree pre-order, components in add order) or OnCreate the first time and
    // OnActivate at once, unless a CreationBatch is open.
    void setActive(bool active);

    Transform& transform() const { return *_transform; }
    SceneObject* parent() const { return _parent; }
    int32_t childCount() const { return static_cast<int32_t>(_children.size()); }
    SceneObject& GetChild(int32_t index) const { return *_children.at(static_cast<size_t>(index)); }

    int32_t layer() const { return _layer; }
    void setLayer(int32_t layer) { _layer = layer; }

    // The scene (or the persistent set) whose tree holds this object.
    Scene& scene() const;
    bool isPersistent() const;

    int32_t componentCount() const { return static_cast<int32_t>(_components.size()); }
    Component& GetComponentAt(int32_t index) const { return *_components.at(static_cast<size_t>(index)); }

    // Tells this object's active-and-enabled components that its rect changed size (UI layer).
    void SendRectSizeChanged();

private:
    friend struct detail::Lifecycle;
    friend class Scene;
    friend class Transform;

    SceneObject(std::string name, std::unique_ptr<Transform> transform);
    void Attach(std::unique_ptr<Component> component);
    // Visits self and descendants in pre-order; false from the visitor stops the walk.
    bool VisitSubtree(Inactive inactive, const std::function<bool(SceneObject&)>& visit) const;

    std::unique_ptr<Transform> _transform;
    std::vector<std::unique_ptr<Component>> _components;
    std::vector<std::unique_ptr<SceneObject>> _children;
    SceneObject* _parent { nullptr };
    Scene* _scene { nullptr }; // set on roots only
    int32_t _layer { 0 };
    bool _activeSelf { true };
    // This object and every ancestor are active: kept by the tree's changes (setActive, attaching and
    // detaching), as the frame's passes ask for it once per component.
    bool _activeInHierarchy { true };
    bool _destroying { false };
    bool _destroyPending { false };
};

template <typename T> T* SceneObject::GetComponent() const
{
    if constexpr (std::is_base_of_v<Transform, T>) {
        return dynamic_cast<T*>(_transform.get());
    } else {
        for (const auto& component : _components) {
            if (auto* typed = dynamic_cast<T*>(component.get()))
                return typed;
        }
        return nullptr;
    }
}

template <typename T> std::vector<T*> SceneObject::GetComponents() const
{
    std::vector<T*> found;
    if constexpr (std::is_base_of_v<Transform, T>) {
        if (auto* typed = dynamic_cast<T*>(_transform.get()))
            found.push_back(typed);
    } else {
        for (const auto& component : _components) {
            if (auto* typed = dynamic_cast<T*>(component.get()))
                found.push_back(typed);
        }
    }
    return found;
}

template <typename T> T* SceneObject::FindInChildren(Inactive inactive) const
{
    T* result = nullptr;
    VisitSubtree(inactive, [&result](SceneObject& object) {
        result = object.GetComponent<T>();
        return result == nullptr;
    });
    return result;
}

template <typename T> std::vector<T*> SceneObject::FindAllInChildren(Inactive inactive) const
{
    std::vector<T*> result;
    VisitSubtree(inactive, [&result](SceneObject& object) {
        for (T* found : object.GetComponents<T>())
            result.push_back(found);
        return true;
    });
    return result;
}

template <typename T> T* SceneObject::FindInParents(Inactive inactive) const
{
    for (const SceneObject* object = this; object; object = object->_parent) {
        if (inactive == Inactive::Skip && !object->activeInHierarchy())
            continue;
        if (T* found = object->GetComponent<T>())
            return found;
    }
    return nullptr;
}

template <typename T> std::vector<T*> SceneObject::FindAllInParents(Inactive inactive) const
{
    std::vector<T*> result;
    for (const SceneObject* object = this; object; object = object->_parent) {
        if (inactive == Inactive::Skip && !object->activeInHierarchy())
            continue;
        for (T* found : object->GetComponents<T>())
            result.push_back(found);
    }
    return result;
}

template <typename T> T* Component::GetComponent() const
{
    return _object->GetComponent<T>();
}

template <typename T> std::vector<T*> Component::GetComponents() const
{
    return _object->GetComponents<T>();
}

} // namespace engine
