#pragma once

#include "engine/core/SceneObject.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Transform;

// A tree of scene objects: the loaded scene (one at a time) or the persistent set beside it.
// Scenes are built in code by builders registered with SceneRegistry; main thread only.
class Scene {
public:
    using Builder = std::function<void(Scene&)>;

    ~Scene();
    Scene(const Scene&) = delete;

    const std::string& name() const { return _name; }

    // A new active object with a plain Transform. With a parent it goes under that parent (in
    // whichever scene holds it), else it becomes a root of this scene.
    SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
    // The same with a transform of the caller's type (the UI layer passes a RectTransform).
    SceneObject& CreateObjectWith(
        std::unique_ptr<Transform> transform, std::string name, Transform* parent = nullptr);

    // Roots in order (creation order unless reordered).
    int32_t rootCount() const { return static_cast<int32_t>(_roots.size()); }
    SceneObject& GetRoot(int32_t index) const { return *_roots.at(static_cast<size_t>(index)); }
    bool isPersistentSet() const { return _persistent; }

    // The loaded scene (an empty unnamed one before the first load), and the persistent set.
    static Scene& Current();
    static Scene& PersistentSet();

private:
    friend struct detail::Lifecycle;
    friend class Transform;

    Scene(std::string name, bool persistent);

    std::string _name;
    bool _persistent;
    std::vector<std::unique_ptr<SceneObject>> _roots;
};

class SceneRegistry {
public:
    // Replaces a builder registered under the same name.
    static void Register(std::string name, Scene::Builder build);
    static bool Has(const std::string& name);
};

// Switches to the registered scene at the end of the frame: the old scene is destroyed, the builder
// runs in a CreationBatch, then the creation pass. An unknown name logs an Error and changes nothing.
void LoadScene(std::string name);

// Keeps a root (a child is re-rooted first, keeping its world pose) across scene loads.
void MarkPersistent(SceneObject& object);

// Visits the loaded scene's roots in order, then the persistent set, each subtree in pre-order;
// false from the visitor stops the walk.
void VisitAllObjects(Inactive inactive, const std::function<bool(SceneObject&)>& visit);

template <typename T> T* FindFirst(Inactive inactive = Inactive::Skip)
{
    T* result = nullptr;
    VisitAllObjects(inactive, [&result](SceneObject& object) {
        result = object.GetComponent<T>();
        return result == nullptr;
    });
    return result;
}

template <typename T> std::vector<T*> FindAll(Inactive inactive = Inactive::Skip)
{
    std::vector<T*> result;
    VisitAllObjects(inactive, [&result](SceneObject& object) {
        for (T* found : object.GetComponents<T>())
            result.push_back(found);
        return true;
    });
    return result;
}

// While one is open no lifecycle callback runs; when the outermost closes, every component added or
// activated meanwhile on an object active in hierarchy gets, in (ExecutionOrder, instanceId) order,
// OnCreate immediately followed by OnActivate (if enabled). Scene builders run inside one.
class CreationBatch {
public:
    CreationBatch();
    ~CreationBatch();
    CreationBatch(const CreationBatch&) = delete;
    CreationBatch& operator=(const CreationBatch&) = delete;
};

} // namespace engine
