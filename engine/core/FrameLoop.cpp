/*
 * Drives a frame through its ten phases on the state held in the world. RunFrame records the
 * running phase in world.phase, runs the hooks of that phase and does the component, routine,
 * timer or destroy work that belongs there. Hooks sit in one list, from which a sorted list per
 * phase is cached and renewed when a generation counter has moved. Pausing is announced at once,
 * while resuming only leaves a flag that the next frame turns into the notice.
 */
#include "engine/core/FrameLoop.h"

#include "engine/core/Engine.h"
#include "engine/core/LogSink.h"
#include "engine/core/Thread.h"
#include "engine/core/detail/World.h"

#include <algorithm>
#include <string>

namespace engine {

namespace {

using detail::Lifecycle;
using detail::World;

// The phase's hooks by (order, registration), rebuilt only after the hooks changed.
std::shared_ptr<std::vector<std::shared_ptr<detail::HookEntry>>> PhaseHooks(World& world, Phase phase)
{
    const auto index = static_cast<size_t>(phase);
    auto& cached = world.phaseHooks[index];
    // Adding or removing a hook makes the lists of all phases stale, but each is rebuilt only when
    // its own phase next runs.
    if (cached && world.phaseHooksGeneration[index] == world.hooksGeneration)
        return cached;
    // A list that someone else still holds stays as it is and a new one replaces it; otherwise the
    // old one is refilled in place, which saves an allocation.
    if (!cached || cached.use_count() > 1)
        cached = std::make_shared<std::vector<std::shared_ptr<detail::HookEntry>>>();
    cached->clear();
    for (const auto& entry : world.hooks) {
        if (entry->phase == phase && !entry->removed)
            cached->push_back(entry);
    }
    // Must be stable, as equal orders keep their registration order: A(5), B(0), C(5) run as B, A,
    // C.
    std::stable_sort(
        cached->begin(), cached->end(), [](const auto& a, const auto& b) { return a->order < b->order; });
    world.phaseHooksGeneration[index] = world.hooksGeneration;
    return cached;
}

void RunHooks(World& world, Phase phase)
{
    // Holding the list keeps it and its entries alive while hooks add or remove others. A hook
    // added to the running phase first runs the next time that phase comes round.
    const auto hooks = PhaseHooks(world, phase);
    if (hooks->empty())
        return;
    for (const auto& entry : *hooks) {
        // A hook removed by an earlier one in this pass is still in the list; the flag skips it.
        if (!entry->removed)
            detail::Guard([phase] { return std::string("phase hook of ") + Name(phase); }, entry->hook);
    }
}

void NotifyPause(World& world, bool paused)
{
    // A copy, so a hook may add or remove pause hooks without upsetting the loop.
    const auto hooks = world.pauseHooks;
    for (const auto& entry : hooks) {
        if (!entry->removed)
            detail::Guard([] { return "pause hook"; }, [&entry, paused] { entry->hook(paused); });
    }
    const auto snapshot = Lifecycle::CreatedSnapshot();
    for (Component* component : snapshot->all) {
        // Enabled is not asked for here: a disabled component on an active object gets the notice
        // too.
        if (component->IsAlive() && component->sceneObject().activeInHierarchy())
            Lifecycle::AppPause(*component, paused);
    }
}

void DeliverInbox(World& world)
{
    {
        // Most frames bring nothing: no queue of their own to make.
        const std::lock_guard guard(detail::InboxLock());
        if (world.inbox.empty())
            return;
    }
    std::deque<std::pair<Ref<Object>, std::function<void()>>> items;
    {
        const std::lock_guard guard(detail::InboxLock());
        // The swap takes everything out in one short lock. The actions then run without it, so
        // they may post again, and what they post lands in the emptied queue for the next frame.
        items.swap(world.inbox);
    }
    for (auto& [target, action] : items) {
        if (!target)
            continue; // Its target died while the item waited.
        detail::Guard([] { return "inbox item"; }, action);
    }
}

void BeginPhase(World& world, float dt)
{
    world.phase = Phase::Begin;
    const bool resuming = world.resumePending;
    // The caller's dt may span the whole pause, so it is replaced rather than clamped.
    if (resuming)
        dt = FrameLoop::NominalDelta;
    // With a dt of 0.5 and a timeScale of 0.5, dt becomes 1/3: unscaledTime moves by 1/3 and
    // gameTime by 1/6.
    dt = std::clamp(dt, 0.0f, FrameLoop::MaximumDelta);
    ++world.frameCount;
    world.unscaledDelta = dt;
    world.gameDelta = dt * world.timeScale;
    world.unscaledTime += dt;
    world.gameTime += world.gameDelta;
    RunHooks(world, Phase::Begin);
    if (resuming) {
        // Cleared before the notice, so a Pause called from a resume hook counts as a new pause
        // and is announced. With the flag still set, Pause would take the resume for unheard and
        // tell nobody.
        world.resumePending = false;
        NotifyPause(world, false);
    }
    DeliverInbox(world);
}

// Calls step(component) for every component of the pass that runs frames. Components live wherever
// the heap put them: asking for one a few places ahead keeps a large scene's pass from waiting on
// memory at every component.
template <typename Step> void ForEachRunning(const std::vector<Component*>& components, Step&& step)
{
    constexpr size_t Ahead = 16;
    const size_t count = components.size();
    for (size_t index = 0; index < count; ++index) {
        // The last 16 components have nothing that far ahead to ask for.
        if (index + Ahead < count) {
            const char* ahead = reinterpret_cast<const char*>(components[index + Ahead]);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64);
        }
        Component& component = *components[index];
        // Tested just before each call, because an earlier component in the same pass may have
        // disabled or destroyed this one.
        if (Lifecycle::IsStarted(component) && Lifecycle::IsActiveAndEnabled(component))
            step(component);
    }
}

void UpdatesPhase(World& world)
{
    world.phase = Phase::Updates;
    RunHooks(world, Phase::Updates);
    const auto snapshot = Lifecycle::CreatedSnapshot();
    // Saves the walk over all components in the usual frame, where none waits for its start.
    // Starting comes before the update pass, so a component started here can be updated in this
    // same frame.
    if (world.unstartedCount > 0) {
        for (Component* component : snapshot->all) {
            if (!Lifecycle::IsStarted(*component) && Lifecycle::IsActiveAndEnabled(*component))
                Lifecycle::Start(*component);
        }
    }
    ForEachRunning(snapshot->updating, [](Component& component) { Lifecycle::Update(component); });
}

void LatePhase(World& world)
{
    world.phase = Phase::Late;
    RunHooks(world, Phase::Late);
    const auto snapshot = Lifecycle::CreatedSnapshot();
    ForEachRunning(snapshot->lateUpdating, [](Component& component) { Lifecycle::LateUpdate(component); });
    // Destroys asked for up to here are carried out before Layout and Render; later ones wait for
    // Finish.
    Lifecycle::FlushDestroys();
}

void FinishPhase(World& world)
{
    world.phase = Phase::Finish;
    RunHooks(world, Phase::Finish);
    Lifecycle::FlushDestroys();
    if (world.pendingScene) {
        const std::string name = std::move(*world.pendingScene);
        // The request is cleared before the load, not after it, so a scene switch asked for during
        // the load is kept for the next frame.
        world.pendingScene.reset();
        Engine::instance()->LoadSceneNow(name);
    }
    // Comes last, when the passes of this frame no longer walk snapshots that may point to
    // destroyed components.
    Lifecycle::FreeGraveyard();
}

} // namespace

// A value outside the enum gives "Unknown".
const char* Name(Phase phase)
{
    switch (phase) {
    case Phase::Begin:
        return "Begin";
    case Phase::Updates:
        return "Updates";
    case Phase::UiDispatch:
        return "UiDispatch";
    case Phase::Routines:
        return "Routines";
    case Phase::Tweens:
        return "Tweens";
    case Phase::Late:
        return "Late";
    case Phase::Layout:
        return "Layout";
    case Phase::Render:
        return "Render";
    case Phase::EndOfFrame:
        return "EndOfFrame";
    case Phase::Finish:
        return "Finish";
    }
    return "Unknown";
}

// Pausing is tested only on entry, so a Pause from inside a frame lets that frame run to its end.
void FrameLoop::RunFrame(float dt)
{
    if (!CheckMainThread("FrameLoop::RunFrame"))
        return;
    auto& world = detail::TheWorld();
    if (world.paused || world.phase)
        return; // No frame while paused, and never one inside another.
    // Frees what was destroyed between frames, before this frame takes its first snapshot.
    Lifecycle::FreeGraveyard();
    BeginPhase(world, dt);
    UpdatesPhase(world);
    world.phase = Phase::UiDispatch;
    RunHooks(world, Phase::UiDispatch);
    world.phase = Phase::Routines;
    RunHooks(world, Phase::Routines);
    Lifecycle::RunRoutinesPhase();
    Lifecycle::RunTimers();
    world.phase = Phase::Tweens;
    RunHooks(world, Phase::Tweens);
    LatePhase(world);
    world.phase = Phase::Layout;
    RunHooks(world, Phase::Layout);
    world.phase = Phase::Render;
    RunHooks(world, Phase::Render);
    world.phase = Phase::EndOfFrame;
    RunHooks(world, Phase::EndOfFrame);
    Lifecycle::RunEndOfFramePhase();
    FinishPhase(world);
    // Without this, the next RunFrame would take itself for a nested call and return.
    world.phase.reset();
}

HookId FrameLoop::AddPhaseHook(Phase phase, std::function<void()> hook, int32_t order)
{
    auto& world = detail::TheWorld();
    auto entry = std::make_shared<detail::HookEntry>();
    // Phase hooks and pause hooks draw from one counter, so an id of one kind never matches an
    // entry of the other.
    entry->id = ++world.lastHookId;
    entry->phase = phase;
    entry->order = order;
    entry->hook = std::move(hook);
    world.hooks.push_back(entry);
    ++world.hooksGeneration;
    return entry->id;
}

void FrameLoop::RemovePhaseHook(HookId id)
{
    auto* world = detail::TryWorld();
    if (!world)
        return;
    for (auto& entry : world->hooks) {
        // The flag is for a pass that is running now: it holds the entry in its own list, which
        // the erase below does not reach.
        if (entry->id == id)
            entry->removed = true;
    }
    std::erase_if(world->hooks, [](const auto& entry) { return entry->removed; });
    ++world->hooksGeneration;
}

HookId FrameLoop::AddPauseHook(std::function<void(bool paused)> hook)
{
    auto& world = detail::TheWorld();
    auto entry = std::make_shared<detail::PauseHookEntry>();
    entry->id = ++world.lastHookId;
    entry->hook = std::move(hook);
    world.pauseHooks.push_back(entry);
    return entry->id;
}

void FrameLoop::RemovePauseHook(HookId id)
{
    auto* world = detail::TryWorld();
    if (!world)
        return;
    for (auto& entry : world->pauseHooks) {
        if (entry->id == id)
            entry->removed = true;
    }
    std::erase_if(world->pauseHooks, [](const auto& entry) { return entry->removed; });
}

void FrameLoop::Pause()
{
    if (!CheckMainThread("FrameLoop::Pause"))
        return;
    auto& world = detail::TheWorld();
    if (world.paused)
        return;
    // Set before the notice, so hooks and components that ask isPaused() during it get true.
    world.paused = true;
    if (world.resumePending) {
        // Paused again before the resume notice went out: the components never heard of the resume.
        world.resumePending = false;
        return;
    }
    NotifyPause(world, true);
}

void FrameLoop::Resume()
{
    if (!CheckMainThread("FrameLoop::Resume"))
        return;
    auto& world = detail::TheWorld();
    if (!world.paused)
        return;
    world.paused = false;
    // Nothing is told yet: the notice waits for Begin of the next frame, after its time has
    // advanced and its hooks have run.
    world.resumePending = true;
}

bool FrameLoop::isPaused()
{
    auto* world = detail::TryWorld();
    return world && world->paused;
}

std::optional<Phase> FrameLoop::currentPhase()
{
    auto* world = detail::TryWorld();
    return world ? world->phase : std::nullopt;
}

bool FrameLoop::RunGuarded(std::string_view what, const std::function<void()>& fn)
{
    return detail::Guard([what] { return what; }, fn);
}

namespace detail {

void LogFailure(std::string_view what, std::string_view message)
{
    LogSink::Write(
        LogKind::Exception, "[FrameLoop] " + std::string(what) + " failed [" + std::string(message) + "]");
}

std::string DescribeCallback(const Component& component, const char* callback)
{
    return component.TypeName() + "." + callback;
}

} // namespace detail

} // namespace engine
