/*
 * Adds objects to a scene's tree, keeps the table of scene builders and walks the objects of the
 * current and persistent scenes. The shared state lives in one World; functions that fetch it with
 * TryWorld() do nothing, or answer false, when there is none. A new object is built unattached,
 * then its ownership passes to Lifecycle::AttachUnder. LoadScene only records a name, which must
 * be registered beforehand.
 */
#include "engine/core/Scene.h"

#include "engine/core/Engine.h"
#include "engine/core/LogSink.h"
#include "engine/core/Thread.h"
#include "engine/core/detail/World.h"

#include <stdexcept>

namespace engine {

Scene::Scene(std::string name, bool persistent)
    : _name(std::move(name))
    , _persistent(persistent)
{
}

Scene::~Scene() = default;

SceneObject& Scene::CreateObject(std::string name, Transform* parent)
{
    return CreateObjectWith(std::make_unique<Transform>(), std::move(name), parent);
}

SceneObject& Scene::CreateObjectWith(
    std::unique_ptr<Transform> transform, std::string name, Transform* parent)
{
    // Throws where LoadScene and MarkPersistent just return: a reference result leaves no way to
    // report that nothing was made.
    if (!CheckMainThread("Scene::CreateObject"))
        throw std::logic_error("Scene::CreateObject called off the main thread");
    if (!transform)
        transform = std::make_unique<Transform>();
    if (parent && (!parent->IsAlive() || detail::Lifecycle::IsDestroying(parent->sceneObject()))) {
        LogSink::Error("[Scene] CreateObject " + name + " under a destroyed parent; made a root instead");
        parent = nullptr;
    }
    std::unique_ptr<SceneObject> owned(detail::Lifecycle::MakeObject(std::move(name), std::move(transform)));
    SceneObject& object = *owned;
    SceneObject* parentObject = parent ? &parent->sceneObject() : nullptr;
    // The parent's scene wins over this one: called on the loaded scene with a parent in the
    // persistent set, the new object joins the persistent set.
    detail::Lifecycle::AttachUnder(
        std::move(owned), parentObject, parentObject ? parentObject->scene() : *this);
    detail::Lifecycle::NotifyChildrenChanged(parentObject);
    return object;
}

Scene& Scene::Current()
{
    return *detail::TheWorld().current;
}

Scene& Scene::PersistentSet()
{
    return *detail::TheWorld().persistent;
}

void SceneRegistry::Register(std::string name, Scene::Builder build)
{
    detail::TheWorld().registry[std::move(name)] = std::move(build);
}

bool SceneRegistry::Has(const std::string& name)
{
    auto* world = detail::TryWorld();
    return world && world->registry.contains(name);
}

void LoadScene(std::string name)
{
    if (!CheckMainThread("LoadScene"))
        return;
    auto& world = detail::TheWorld();
    if (!world.registry.contains(name)) {
        LogSink::Error("[Scene] LoadScene: no scene named " + name);
        return;
    }
    // A later valid call before the switch replaces this name, while an unknown one leaves it
    // pending.
    world.pendingScene = std::move(name);
}

void MarkPersistent(SceneObject& object)
{
    if (!CheckMainThread("MarkPersistent"))
        return;
    if (!object.IsAlive() || detail::Lifecycle::IsDestroying(object))
        return;
    auto& world = detail::TheWorld();
    if (object.parent())
        object.transform().SetParent(nullptr, KeepWorld::Yes);
    // Tested again after SetParent: an object that still has a parent stays where it is, and a
    // root already in the persistent set needs no move.
    if (object.parent() || object.isPersistent())
        return;
    auto owned = detail::Lifecycle::Detach(object);
    detail::Lifecycle::AttachUnder(std::move(owned), nullptr, *world.persistent);
}

void VisitAllObjects(Inactive inactive, const std::function<bool(SceneObject&)>& visit)
{
    auto* world = detail::TryWorld();
    if (!world)
        return;
    for (Scene* scene : { world->current.get(), world->persistent.get() }) {
        for (int32_t index = 0; index < scene->rootCount(); ++index) {
            SceneObject& root = scene->GetRoot(index);
            bool keepGoing = true;
            // Visit through a collector so a visitor that changes the tree cannot break the walk.
            std::vector<detail::Tracked<SceneObject>> nodes;
            for (Transform* transform : root.FindAllInChildren<Transform>(inactive))
                nodes.push_back({ &transform->sceneObject(), transform->sceneObject().Liveness() });
            // The list is fixed before the first visit, so children added under this root
            // meanwhile are not visited, and a node deactivated meanwhile still is.
            for (auto& node : nodes) {
                if (node.live() && !visit(*node.target)) {
                    keepGoing = false;
                    break;
                }
            }
            if (!keepGoing)
                return;
        }
    }
}

CreationBatch::CreationBatch()
{
    ++detail::TheWorld().batchDepth;
}

CreationBatch::~CreationBatch()
{
    auto* world = detail::TryWorld();
    if (!world)
        return;
    // With two nested batches the depth goes 2, 1, 0: the inner close flushes nothing, the outer
    // one flushes for both.
    if (--world->batchDepth == 0)
        detail::Lifecycle::FlushBatch();
}

} // namespace engine
