#pragma once

// The engine core's shared internal state and the lifecycle operations the public types forward to.
// Not a public header: only engine/core's own sources include it.

#include "engine/core/Component.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::detail {

// A started top-level routine. The leaf is the innermost coroutine of the routine's chain, the one a
// wait suspended; resuming it continues the chain.
struct RoutineState {
    uint64_t id { 0 };
    Component* host { nullptr };
    std::weak_ptr<const void> hostAlive;
    Routine routine;
    std::coroutine_handle<> leaf;
    WaitKind kind { WaitKind::Frames };
    int64_t frame { 0 }; // the first frame in which the wait may end
    double due { 0.0 };
    std::function<bool()> predicate;
    bool waiting { false };
    bool running { false };
    bool stopped { false };
    bool finished { false };
};

struct TimerState {
    uint64_t sequence { 0 };
    Component* host { nullptr };
    std::weak_ptr<const void> hostAlive;
    std::string name;
    double due { 0.0 };
    double period { 0.0 };
    bool repeating { false };
    int64_t firstFrame { 0 };
    std::function<void()> action;
    bool cancelled { false };
};

struct HookEntry {
    HookId id { 0 };
    Phase phase { Phase::Begin };
    int32_t order { 0 };
    std::function<void()> hook;
    bool removed { false };
};

struct PauseHookEntry {
    HookId id { 0 };
    std::function<void(bool)> hook;
    bool removed { false };
};

// A component or object seen by a pass: the pointer is only followed while the token lives.
template <typename T> struct Tracked {
    T* target;
    std::weak_ptr<const void> alive;
    bool live() const { return !alive.expired(); }
};

class World {
public:
    World();
    ~World();

    // --- Time (main thread)
    double gameTime { 0.0 };
    double unscaledTime { 0.0 };
    float gameDelta { 0.0f };
    float unscaledDelta { 0.0f };
    float timeScale { 1.0f };
    int64_t frameCount { 0 };
    std::chrono::nanoseconds realStart { 0 };

    // --- Loop
    std::optional<Phase> phase;
    bool paused { false };
    bool resumePending { false };
    std::vector<std::shared_ptr<HookEntry>> hooks;
    // Each phase's live hooks in run order, rebuilt only after hooks change (hooksGeneration), so a
    // steady frame copies and allocates nothing; a run holds its list while hooks change under it.
    uint64_t hooksGeneration { 0 };
    std::shared_ptr<std::vector<std::shared_ptr<HookEntry>>> phaseHooks[10];
    uint64_t phaseHooksGeneration[10] {};
    std::vector<std::shared_ptr<PauseHookEntry>> pauseHooks;
    std::vector<std::function<void()>> idleHooks;
    HookId lastHookId { 0 };

    // --- Scenes
    std::unique_ptr<Scene> current;
    std::unique_ptr<Scene> persistent;
    std::map<std::string, Scene::Builder> registry;
    std::optional<std::string> pendingScene;
    bool firstSceneLoaded { false };

    // --- Lifecycle
    // Created components by (ExecutionOrder, instanceId): the order of every ordered pass.
    std::map<std::pair<int32_t, int32_t>, Component*> created;
    // The passes' view of `created`, rebuilt only after it changes (createdGeneration): a pass holds
    // it, so components made or destroyed during the pass leave the pass's list as it was. Plain
    // pointers: storage is freed only outside the phases (FreeGraveyard), so a pass tells a component
    // destroyed under it by IsAlive(), and a destroy changes the generation before the next pass.
    uint64_t createdGeneration { 0 };
    // Created components that have not started yet: with none, a frame skips the start pass.
    int64_t unstartedCount { 0 };
    struct CreatedLists {
        std::vector<Component*> all;
        std::vector<Component*> updating; // without those known to have no OnUpdate of their own
        std::vector<Component*> lateUpdating; // the same for OnLateUpdate
    };
    std::shared_ptr<CreatedLists> createdSnapshot;
    uint64_t createdSnapshotGeneration { ~uint64_t { 0 } };
    int32_t batchDepth { 0 };
    std::vector<Tracked<Component>> batchPending;
    std::vector<Tracked<Object>> pendingDestroys;
    // Destroyed storage, freed only between frame-loop callbacks.
    std::vector<std::unique_ptr<SceneObject>> deadObjects;
    std::vector<std::unique_ptr<Component>> deadComponents;

    // --- Routines and timers
    std::vector<std::shared_ptr<RoutineState>> routines;
    // While a routines pass walks `routines` by index, finished routines stay in place (marked
    // finished) and are swept out when the outermost pass ends.
    int32_t routinePassDepth { 0 };
    bool routinesToSweep { false };
    // Some routine may wait for the end of a frame: without one, the end-of-frame pass has no work.
    bool endOfFrameWaits { false };
    // The timers due in this frame; kept between frames so its storage is reused.
    std::vector<std::shared_ptr<TimerState>> dueTimers;
    uint64_t lastRoutineId { 0 };
    std::vector<std::shared_ptr<TimerState>> timers;
    uint64_t lastTimerSequence { 0 };

    // --- Start-up and shutdown
    std::vector<std::function<void()>> startupHooks[2];
    bool stageDone[2] { false, false };
    std::vector<std::function<void()>> shutdownHooks;

    // --- Inbox: the only part touched by other threads, under InboxLock().
    std::deque<std::pair<Ref<Object>, std::function<void()>>> inbox;

    double realTime() const;
};

std::string Demangle(const char* mangled);
void ClaimMainThread();

// The live engine's world; throws std::logic_error without an Engine.
World& TheWorld();
World* TryWorld();
// Guards every world's inbox and the engine's going: a thread that posts holds it from finding the
// world to queueing, and the engine clears its instance under it, so no post reaches a world being freed.
// Never destroyed, as threads may post during process exit.
std::mutex& InboxLock();

// Writes a failure caught by a guard: "[FrameLoop] <what> failed [<message>]", kind Exception.
void LogFailure(std::string_view what, std::string_view message);

// The guard around every callback the loop runs; describe() names it, only when something failed, so
// the hot path builds no strings. Returns false when the call threw.
template <typename Describe, typename Call> bool Guard(Describe&& describe, Call&& call)
{
    try {
        call();
        return true;
    } catch (const std::exception& error) {
        LogFailure(describe(), error.what());
    } catch (...) {
        LogFailure(describe(), "unknown exception");
    }
    return false;
}

std::string DescribeCallback(const Component& component, const char* callback);

template <typename Call> void CallGuarded(Component& component, const char* callback, Call&& call)
{
    Guard([&component, callback] { return DescribeCallback(component, callback); }, std::forward<Call>(call));
}

struct Lifecycle {
    // Brings a component's created/activated state in line with its object and flags: OnCreate the
    // first time it is on an active object, then OnActivate or OnDeactivate as needed.
    static void Reconcile(Component& component);
    // A component was added, enabled or disabled, or its object's activity changed.
    static void Touch(Component& component);
    static void FlushBatch();

    // Recomputes the cached active-in-hierarchy of the object and, where it changed, of its subtree,
    // after its own flag or its parent changed.
    static void RefreshActivity(SceneObject& object);
    // After an object's active-in-hierarchy changed: the subtree's components in pre-order.
    static void ActivityChanged(SceneObject& root, bool wasActive);

    static void DestroyObjectNow(SceneObject& object);
    static void DestroyComponentNow(Component& component);
    static void FlushDestroys();
    static void FreeGraveyard();

    // Lifecycle calls for the loop.
    static void Start(Component& component);
    static void Update(Component& component);
    static void LateUpdate(Component& component);
    static void AppPause(Component& component, bool paused);
    enum class Notice { RectSizeChanged, BeforeParentChange, ParentChanged };
    static void Send(Component& component, Notice notice);
    static void SetObject(Component& component, SceneObject* object)
    {
        component._object = object;
        component._objectActive = object && object->_activeInHierarchy;
    }

    static bool IsStarted(const Component& component) { return component._started; }
    static bool IsObjectActive(const Component& component) { return component._objectActive; }
    // IsActiveAndEnabled, inline for the per-component passes, from the component's own flags alone: a
    // destroyed component is marked destroying before its liveness goes.
    static bool IsActiveAndEnabled(const Component& component)
    {
        return component._created && component._enabled && component._objectActive && !component._destroying;
    }
    static bool IsCreated(const Component& component) { return component._created; }
    using Snapshot = std::shared_ptr<const World::CreatedLists>;
    static Snapshot CreatedSnapshot();
    static void CreatedChanged();

    // Storage surgery on the tree.
    static std::unique_ptr<SceneObject> Detach(SceneObject& object);
    static void AttachUnder(
        std::unique_ptr<SceneObject> object, SceneObject* parent, Scene& scene, int32_t index = -1);
    static std::vector<std::unique_ptr<SceneObject>>& SiblingsOf(SceneObject& object);
    static void NotifyChildrenChanged(SceneObject* parent);
    static void SetSceneOfRoot(SceneObject& object, Scene* scene) { object._scene = scene; }
    static Scene* SceneOfRoot(const SceneObject& object) { return object._scene; }
    static SceneObject* MakeObject(std::string name, std::unique_ptr<Transform> transform);
    static std::vector<std::unique_ptr<SceneObject>>& RootsOf(Scene& scene) { return scene._roots; }
    static std::unique_ptr<Scene> MakeScene(std::string name, bool persistent);
    static bool IsDestroying(const SceneObject& object) { return object._destroying; }
    static bool IsDestroyPending(const SceneObject& object) { return object._destroyPending; }
    static bool IsDestroyPending(const Component& component) { return component._destroyPending; }
    static void MarkDestroyPending(SceneObject& object) { object._destroyPending = true; }
    static void MarkDestroyPending(Component& component) { component._destroyPending = true; }
    static bool IsDestroying(const Component& component) { return component._destroying; }

    // Instantiate's copy of a subtree, without lifecycle calls.
    static std::unique_ptr<SceneObject> CopyTree(
        const SceneObject& source, RefRemap& remap, std::vector<Tracked<Component>>& copiedComponents);

    // Routines and timers bound to a host.
    static void StopRoutinesOf(const Component& host);
    static void CancelTimersOf(const Component& host);
    static void StopRoutine(const std::shared_ptr<RoutineState>& state);
    static void StepRoutine(const std::shared_ptr<RoutineState>& state);
    static void RunRoutinesPhase();
    static void RunEndOfFramePhase();
    static void RunTimers();
};

} // namespace engine::detail
