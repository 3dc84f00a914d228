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

void RunHooks(World& world, Phase phase)
{
    std::vector<std::shared_ptr<detail::HookEntry>> hooks;
    for (const auto& entry : world.hooks) {
        if (entry->phase == phase && !entry->removed)
            hooks.push_back(entry);
    }
    std::stable_sort(
        hooks.begin(), hooks.end(), [](const auto& a, const auto& b) { return a->order < b->order; });
    for (const auto& entry : hooks) {
        if (!entry->removed)
            detail::Guard([phase] { return std::string("phase hook of ") + Name(phase); }, entry->hook);
    }
}

void NotifyPause(World& world, bool paused)
{
    const auto hooks = world.pauseHooks;
    for (const auto& entry : hooks) {
        if (!entry->removed)
            detail::Guard([] { return "pause hook"; }, [&entry, paused] { entry->hook(paused); });
    }
    for (auto& entry : Lifecycle::CreatedSnapshot()) {
        if (entry.live() && entry.target->sceneObject().activeInHierarchy())
            Lifecycle::AppPause(*entry.target, paused);
    }
}

void DeliverInbox(World& world)
{
    std::deque<std::pair<Ref<Object>, std::function<void()>>> items;
    {
        const std::lock_guard guard(detail::InboxLock());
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
    if (resuming)
        dt = FrameLoop::NominalDelta;
    dt = std::clamp(dt, 0.0f, FrameLoop::MaximumDelta);
    ++world.frameCount;
    world.unscaledDelta = dt;
    world.gameDelta = dt * world.timeScale;
    world.unscaledTime += dt;
    world.gameTime += world.gameDelta;
    RunHooks(world, Phase::Begin);
    if (resuming) {
        world.resumePending = false;
        NotifyPause(world, false);
    }
    DeliverInbox(world);
}

void UpdatesPhase(World& world)
{
    world.phase = Phase::Updates;
    RunHooks(world, Phase::Updates);
    const auto snapshot = Lifecycle::CreatedSnapshot();
    for (auto& entry : snapshot) {
        if (entry.live() && !Lifecycle::IsStarted(*entry.target) && entry.target->IsActiveAndEnabled())
            Lifecycle::Start(*entry.target);
    }
    for (auto& entry : snapshot) {
        if (entry.live() && Lifecycle::IsStarted(*entry.target) && entry.target->IsActiveAndEnabled())
            Lifecycle::Update(*entry.target);
    }
}

void LatePhase(World& world)
{
    world.phase = Phase::Late;
    RunHooks(world, Phase::Late);
    for (auto& entry : Lifecycle::CreatedSnapshot()) {
        if (entry.live() && Lifecycle::IsStarted(*entry.target) && entry.target->IsActiveAndEnabled())
            Lifecycle::LateUpdate(*entry.target);
    }
    Lifecycle::FlushDestroys();
}

void FinishPhase(World& world)
{
    world.phase = Phase::Finish;
    RunHooks(world, Phase::Finish);
    Lifecycle::FlushDestroys();
    if (world.pendingScene) {
        const std::string name = std::move(*world.pendingScene);
        world.pendingScene.reset();
        Engine::instance()->LoadSceneNow(name);
    }
    Lifecycle::FreeGraveyard();
}

} // namespace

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

void FrameLoop::RunFrame(float dt)
{
    if (!CheckMainThread("FrameLoop::RunFrame"))
        return;
    auto& world = detail::TheWorld();
    if (world.paused || world.phase)
        return; // No frame while paused, and never one inside another.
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
    world.phase.reset();
}

HookId FrameLoop::AddPhaseHook(Phase phase, std::function<void()> hook, int32_t order)
{
    auto& world = detail::TheWorld();
    auto entry = std::make_shared<detail::HookEntry>();
    entry->id = ++world.lastHookId;
    entry->phase = phase;
    entry->order = order;
    entry->hook = std::move(hook);
    world.hooks.push_back(entry);
    return entry->id;
}

void FrameLoop::RemovePhaseHook(HookId id)
{
    auto* world = detail::TryWorld();
    if (!world)
        return;
    for (auto& entry : world->hooks) {
        if (entry->id == id)
            entry->removed = true;
    }
    std::erase_if(world->hooks, [](const auto& entry) { return entry->removed; });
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
