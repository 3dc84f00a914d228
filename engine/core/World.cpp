/*
 * Drives component callbacks and the ownership of the scene tree for the running Engine's World.
 * Touch takes a state change: it runs Reconcile at once or queues the component until FlushBatch,
 * and Reconcile sends whichever of OnCreate, OnActivate and OnDeactivate is due. Tree edits go
 * through Detach and AttachUnder, which refresh activity flags silently; ActivityChanged sends the
 * callbacks afterwards. Destruction runs callbacks first, then resets liveness and parks the
 * memory in dead lists that FreeGraveyard empties. Callbacks can change the tree, so loops around
 * them work on Tracked copies and recheck liveness.
 */
#include "engine/core/detail/World.h"

#include "engine/core/Engine.h"
#include "engine/core/LogSink.h"
#include "engine/core/Thread.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <stdexcept>

namespace engine::detail {

World::World() = default;
World::~World() = default;

double World::realTime() const
{
    auto* engine = Engine::instance();
    if (!engine)
        return 0.0;
    return std::chrono::duration<double>(engine->clock().SteadyNow() - realStart).count();
}

World* TryWorld()
{
    auto* engine = Engine::instance();
    return engine ? &engine->world() : nullptr;
}

World& TheWorld()
{
    auto* world = TryWorld();
    if (!world)
        throw std::logic_error("no Engine is running");
    return *world;
}

// --- Passes

Lifecycle::Snapshot Lifecycle::CreatedSnapshot()
{
    auto& world = TheWorld();
    // The lists are rebuilt only after CreatedChanged has moved the generation on, so passes with
    // no creation or destruction between them share one snapshot.
    if (world.createdSnapshot && world.createdSnapshotGeneration == world.createdGeneration)
        return world.createdSnapshot;
    // Refill in place when no pass holds the old list any more; its storage is reused.
    if (!world.createdSnapshot || world.createdSnapshot.use_count() > 1)
        world.createdSnapshot = std::make_shared<World::CreatedLists>();
    auto& lists = *world.createdSnapshot;
    lists.all.clear();
    lists.updating.clear();
    lists.lateUpdating.clear();
    lists.all.reserve(world.created.size());
    for (const auto& [key, component] : world.created) {
        lists.all.push_back(component);
        if (!component->_noUpdate)
            lists.updating.push_back(component);
        if (!component->_noLateUpdate)
            lists.lateUpdating.push_back(component);
    }
    world.createdSnapshotGeneration = world.createdGeneration;
    return world.createdSnapshot;
}

void Lifecycle::CreatedChanged()
{
    // Must accompany a change to `created`; otherwise CreatedSnapshot would keep returning lists
    // that miss new components or still name removed ones.
    ++TheWorld().createdGeneration;
}

void Lifecycle::Start(Component& component)
{
    component._started = true; // A throwing OnStart is not retried.
    // Balances the increment in Reconcile; done before the call so that the count holds even if
    // OnStart throws.
    --TheWorld().unstartedCount;
    CallGuarded(component, "OnStart", [&component] { component.OnStart(); });
}

void Lifecycle::Update(Component& component)
{
    CallGuarded(component, "OnUpdate", [&component] { component.OnUpdate(); });
}

void Lifecycle::LateUpdate(Component& component)
{
    CallGuarded(component, "OnLateUpdate", [&component] { component.OnLateUpdate(); });
}

void Lifecycle::AppPause(Component& component, bool paused)
{
    CallGuarded(component, "OnAppPause", [&component, paused] { component.OnAppPause(paused); });
}

void Lifecycle::Send(Component& component, Notice notice)
{
    switch (notice) {
    case Notice::RectSizeChanged:
        CallGuarded(component, "OnRectSizeChanged", [&component] { component.OnRectSizeChanged(); });
        break;
    case Notice::BeforeParentChange:
        CallGuarded(component, "OnBeforeParentChange", [&component] { component.OnBeforeParentChange(); });
        break;
    case Notice::ParentChanged:
        CallGuarded(component, "OnParentChanged", [&component] { component.OnParentChanged(); });
        break;
    }
}

// --- Creation and activation

void Lifecycle::Reconcile(Component& component)
{
    if (!component.IsAlive() || component._destroying || !component._object)
        return;
    SceneObject& object = *component._object;
    // A component on an inactive object waits here uncreated until its object becomes active; one
    // already created goes on, as it may need OnDeactivate.
    if (!object.activeInHierarchy() && !component._created)
        return;
    if (!component._created) {
        component._created = true; // A throwing OnCreate still counts as created.
        // The order is stored because it is half of the key in `created`: the later erase must
        // find the same key even if ExecutionOrder() would then answer differently.
        component._order = component.ExecutionOrder();
        TheWorld().created[{ component._order, component.instanceId() }] = &component;
        ++TheWorld().unstartedCount;
        CreatedChanged();
        CallGuarded(component, "OnCreate", [&component] { component.OnCreate(); });
        // OnCreate may have destroyed the component.
        if (!component.IsAlive() || component._destroying)
            return;
    }
    // Read after OnCreate, which may have changed either flag. A disabled component on an active
    // object is thus created but not activated.
    const bool wanted = component._enabled && object.activeInHierarchy();
    if (wanted && !component._activated) {
        // The flag changes before the callback, so a nested Reconcile from inside it sees the new
        // state and does not send it twice.
        component._activated = true;
        CallGuarded(component, "OnActivate", [&component] { component.OnActivate(); });
    } else if (!wanted && component._activated) {
        component._activated = false;
        CallGuarded(component, "OnDeactivate", [&component] { component.OnDeactivate(); });
    }
}

void Lifecycle::Touch(Component& component)
{
    auto& world = TheWorld();
    if (world.batchDepth > 0) {
        // The flag keeps a component to one queue entry however often it is touched. The flush
        // looks at the final state, so switching off and on again within a batch sends no
        // callback.
        if (!component._inBatch) {
            component._inBatch = true;
            world.batchPending.push_back({ &component, component.Liveness() });
        }
        return;
    }
    Reconcile(component);
}

void Lifecycle::FlushBatch()
{
    auto& world = TheWorld();
    auto pending = std::move(world.batchPending);
    world.batchPending.clear();
    std::vector<Tracked<Component>> live;
    for (auto& entry : pending) {
        if (!entry.live())
            continue;
        entry.target->_inBatch = false;
        live.push_back(entry);
    }
    std::vector<std::pair<std::pair<int32_t, int32_t>, Tracked<Component>>> ordered;
    ordered.reserve(live.size());
    for (auto& entry : live) {
        const int32_t order = entry.target->_created ? entry.target->_order : entry.target->ExecutionOrder();
        ordered.push_back({ { order, entry.target->instanceId() }, entry });
    }
    // Execution order decides first, then instance id: keys (0, 12), (-5, 20) and (0, 7) run as
    // 20, 7, 12.
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [key, entry] : ordered) {
        if (entry.live())
            Reconcile(*entry.target);
    }
}

void Lifecycle::RefreshActivity(SceneObject& object)
{
    const bool active = object._activeSelf && (!object._parent || object._parent->_activeInHierarchy);
    // An unchanged flag means nothing below can change either, so the walk stops. A child with
    // _activeSelf false stays inactive when its parent turns on, and its subtree is left alone.
    if (active == object._activeInHierarchy)
        return;
    // Set before the recursion, as children read their parent's flag.
    object._activeInHierarchy = active;
    for (auto& component : object._components)
        component->_objectActive = active;
    for (auto& child : object._children)
        RefreshActivity(*child);
}

void Lifecycle::ActivityChanged(SceneObject& root, bool wasActive)
{
    const bool nowActive = root.activeInHierarchy();
    if (nowActive == wasActive)
        return;
    // Only the part of the subtree whose own flags allow it changes with the root.
    std::vector<Tracked<Component>> affected;
    // Include is needed: after a deactivation the whole subtree is already flagged inactive and
    // Skip would find nothing.
    root.VisitSubtree(Inactive::Include, [&affected](SceneObject& object) {
        for (auto& component : object._components)
            affected.push_back({ component.get(), component->Liveness() });
        return true;
    });
    // VisitSubtree walks everything; components under an inactive descendant are unaffected but
    // reconcile to no change, except that their routines must not be stopped twice: harmless.
    for (auto& entry : affected) {
        if (!entry.live())
            continue;
        if (!nowActive)
            StopRoutinesOf(*entry.target);
        Touch(*entry.target);
    }
}

// --- Destruction

namespace {

// A created component has left `created`.
void Forget(World& world, const Component& component)
{
    // Reconcile counted it as unstarted on creation; Start has already taken off those that
    // started.
    if (!Lifecycle::IsStarted(component))
        --world.unstartedCount;
    Lifecycle::CreatedChanged();
}

void CollectSubtree(SceneObject& root, std::vector<Tracked<SceneObject>>& objects)
{
    objects.push_back({ &root, root.Liveness() });
    for (int32_t index = 0; index < root.childCount(); ++index)
        CollectSubtree(root.GetChild(index), objects);
}

} // namespace

// Works in phases over the whole subtree: mark the objects, send the OnDeactivate calls, then the
// OnDestroy calls, then unregister and detach. An OnDestroy handler therefore runs after the
// collected components have been deactivated.
void Lifecycle::DestroyObjectNow(SceneObject& object)
{
    if (!object.IsAlive() || object._destroying)
        return;
    std::vector<Tracked<SceneObject>> objects;
    CollectSubtree(object, objects);
    std::vector<Tracked<Component>> components;
    for (auto& entry : objects) {
        // Marks the objects before any callback, so a nested destroy returns early and SetParent
        // refuses them.
        entry.target->_destroying = true;
        for (auto& component : entry.target->_components)
            components.push_back({ component.get(), component->Liveness() });
    }
    for (auto& entry : components) {
        Component& component = *entry.target;
        if (!entry.live() || !component._activated)
            continue;
        component._activated = false;
        CallGuarded(component, "OnDeactivate", [&component] { component.OnDeactivate(); });
    }
    for (auto& entry : components) {
        Component& component = *entry.target;
        if (!entry.live() || component._destroying)
            continue;
        component._destroying = true;
        if (component._created)
            CallGuarded(component, "OnDestroy", [&component] { component.OnDestroy(); });
    }

    // Everything the subtree holds now, including what its callbacks added, dies at once.
    auto& world = TheWorld();
    std::vector<Tracked<SceneObject>> finalObjects;
    CollectSubtree(object, finalObjects);
    for (auto& entry : finalObjects) {
        SceneObject& node = *entry.target;
        node._destroying = true;
        for (auto& component : node._components) {
            component->_destroying = true;
            StopRoutinesOf(*component);
            CancelTimersOf(*component);
            if (component->_created) {
                world.created.erase({ component->_order, component->instanceId() });
                Forget(world, *component);
            }
            // From here on Tracked entries for it read as dead, so pending queues and loops skip
            // it.
            component->_liveness.reset();
        }
        node._transform->_liveness.reset();
        node._liveness.reset();
    }
    SceneObject* parent = object._parent;
    // The memory stays until FreeGraveyard, because callers further up the stack may still be
    // using these objects.
    world.deadObjects.push_back(Detach(object));
    NotifyChildrenChanged(parent);
}

void Lifecycle::DestroyComponentNow(Component& component)
{
    if (!component.IsAlive() || component._destroying)
        return;
    component._destroying = true;
    if (component._activated) {
        component._activated = false;
        CallGuarded(component, "OnDeactivate", [&component] { component.OnDeactivate(); });
    }
    if (component._created)
        CallGuarded(component, "OnDestroy", [&component] { component.OnDestroy(); });
    if (!component.IsAlive())
        return; // Its object was destroyed meanwhile and took it along.
    auto& world = TheWorld();
    StopRoutinesOf(component);
    CancelTimersOf(component);
    if (component._created) {
        world.created.erase({ component._order, component.instanceId() });
        Forget(world, component);
    }
    component._liveness.reset();
    auto& list = component._object->_components;
    auto found = std::find_if(
        list.begin(), list.end(), [&component](const auto& item) { return item.get() == &component; });
    if (found != list.end()) {
        // Parked, not freed, as this may run inside one of the component's own methods. The
        // moved-from slot is null and is erased at once.
        world.deadComponents.push_back(std::move(*found));
        list.erase(found);
    }
}

void Lifecycle::FlushDestroys()
{
    auto& world = TheWorld();
    // Destroys requested by OnDestroy handlers are carried out at the same point.
    while (!world.pendingDestroys.empty()) {
        // Taken out of the World so that requests made by callbacks go to a fresh list instead of
        // the one being walked.
        auto pending = std::move(world.pendingDestroys);
        world.pendingDestroys.clear();
        for (auto& entry : pending) {
            // An entry may have died with an earlier one, such as a child queued after its parent.
            if (!entry.live())
                continue;
            if (auto* object = dynamic_cast<SceneObject*>(entry.target))
                DestroyObjectNow(*object);
            else if (auto* component = dynamic_cast<Component*>(entry.target))
                DestroyComponentNow(*component);
        }
    }
}

void Lifecycle::FreeGraveyard()
{
    auto& world = TheWorld();
    // Freeing may run destructors that destroy more; loop until quiet.
    while (!world.deadObjects.empty() || !world.deadComponents.empty()) {
        // Moved to locals first, so a destructor that adds to the dead lists does not touch a
        // vector being cleared; the outer loop picks up the additions.
        auto objects = std::move(world.deadObjects);
        auto components = std::move(world.deadComponents);
        world.deadObjects.clear();
        world.deadComponents.clear();
        components.clear();
        objects.clear();
    }
}

// --- Tree storage

std::vector<std::unique_ptr<SceneObject>>& Lifecycle::SiblingsOf(SceneObject& object)
{
    // Only roots have _scene set, so a child must resolve through its parent.
    if (object._parent)
        return object._parent->_children;
    return object._scene->_roots;
}

std::unique_ptr<SceneObject> Lifecycle::Detach(SceneObject& object)
{
    auto& siblings = SiblingsOf(object);
    auto found = std::find_if(
        siblings.begin(), siblings.end(), [&object](const auto& item) { return item.get() == &object; });
    if (found == siblings.end())
        throw std::logic_error("scene tree is inconsistent");
    auto owned = std::move(*found);
    siblings.erase(found);
    // Between Detach and AttachUnder the object has neither parent nor scene, so SiblingsOf must
    // not be called on it.
    object._parent = nullptr;
    object._scene = nullptr;
    // With no parent the object counts as active by its own flag alone. Only flags change here;
    // SetParent sends the callbacks later through ActivityChanged.
    RefreshActivity(object);
    return owned;
}

void Lifecycle::AttachUnder(
    std::unique_ptr<SceneObject> object, SceneObject* parent, Scene& scene, int32_t index)
{
    SceneObject& node = *object;
    auto& siblings = parent ? parent->_children : scene._roots;
    node._parent = parent;
    // A placed node has exactly one of _parent and _scene set.
    node._scene = parent ? nullptr : &scene;
    // Among three siblings, index 1 inserts before the second, while -1 or 3 appends.
    if (index < 0 || index >= static_cast<int32_t>(siblings.size()))
        siblings.push_back(std::move(object));
    else
        siblings.insert(siblings.begin() + index, std::move(object));
    RefreshActivity(node);
}

void Lifecycle::NotifyChildrenChanged(SceneObject* parent)
{
    if (parent && parent->IsAlive())
        parent->_transform->ChildrenChanged();
}

SceneObject* Lifecycle::MakeObject(std::string name, std::unique_ptr<Transform> transform)
{
    // The raw pointer returned owns the object, so the caller must take it over.
    auto* object = new SceneObject(std::move(name), std::move(transform));
    object->_transform->_object = object;
    return object;
}

std::unique_ptr<Scene> Lifecycle::MakeScene(std::string name, bool persistent)
{
    return std::unique_ptr<Scene>(new Scene(std::move(name), persistent));
}

} // namespace engine::detail
