/*
 * Owns the world and drives it from construction through scene loads and the frame loop to an
 * ordered teardown. The constructor claims the single process-wide instance slot before it touches
 * the world, and the destructor gives it up only after hooks, objects, routines and timers are
 * gone. Startup hooks run in two stages, the first from Start and the second from the first scene
 * load, which calls Start itself if needed. Run then alternates between timed frames and idle
 * polling until Quit is seen.
 */
#include "engine/core/Engine.h"

#include "engine/core/FrameLoop.h"
#include "engine/core/LogSink.h"
#include "engine/core/Thread.h"
#include "engine/core/detail/World.h"

#include <atomic>
#include <stdexcept>
#include <thread>

namespace engine {

namespace {

// Bounds the destroy loops of a scene switch and of shutdown against OnDestroy handlers that keep
// making new objects.
constexpr int32_t MaximumShutdownPasses = 100000;

// A function-local static is initialised on first use, so the slot is ready even for calls made
// during static initialisation of other translation units.
std::atomic<Engine*>& Instance()
{
    static std::atomic<Engine*> instance { nullptr };
    return instance;
}

void RunHookList(std::vector<std::function<void()>>& hooks, const char* what)
{
    // Hooks may add hooks; run until none are left.
    while (!hooks.empty()) {
        // The list is emptied before its hooks run, so a hook that appends to it cannot invalidate
        // this iteration; its addition forms the next batch.
        auto batch = std::move(hooks);
        hooks.clear();
        for (auto& hook : batch)
            detail::Guard([what] { return what; }, hook);
    }
}

} // namespace

Engine::Engine(EngineConfig config, std::shared_ptr<Clock> clock)
    : _config(std::move(config))
    , _clock(clock ? std::move(clock) : std::make_shared<SystemClock>())
    , _world(std::make_unique<detail::World>())
{
    Engine* expected = nullptr;
    // When the slot is taken, the throw leaves the constructor unfinished, so ~Engine does not run
    // and the existing engine's slot stays intact.
    if (!Instance().compare_exchange_strong(expected, this))
        throw std::logic_error("only one Engine may exist at a time");
    detail::ClaimMainThread();
    _world->realStart = _clock->SteadyNow();
    _world->current = detail::Lifecycle::MakeScene("", false);
    _world->persistent = detail::Lifecycle::MakeScene("(persistent)", true);
}

Engine::~Engine()
{
    auto& world = *_world;
    // Latest first: what started last depends on what started before it.
    auto shutdown = std::move(world.shutdownHooks);
    for (auto hook = shutdown.rbegin(); hook != shutdown.rend(); ++hook)
        detail::Guard([] { return "shutdown hook"; }, *hook);
    // The current scene goes before the persistent set, so persistent objects still exist while
    // scene objects are being destroyed. Roots are taken from the back, last in the list first.
    for (Scene* scene : { world.current.get(), world.persistent.get() }) {
        auto& roots = detail::Lifecycle::RootsOf(*scene);
        // An OnDestroy that makes new objects must not keep shutdown going for ever.
        for (int32_t pass = 0; pass < MaximumShutdownPasses && !roots.empty(); ++pass)
            detail::Lifecycle::DestroyObjectNow(*roots.back());
    }
    detail::Lifecycle::FreeGraveyard();
    // Stopping works on a copy because it may change the world's own list.
    for (const auto& state : std::vector(world.routines))
        detail::Lifecycle::StopRoutine(state);
    world.timers.clear();
    world.hooks.clear();
    ++world.hooksGeneration;
    world.pauseHooks.clear();
    // From here a thread that posts finds no engine. The queued items are destroyed outside the lock:
    // what they captured may post again on its way out.
    decltype(world.inbox) dropped;
    {
        const std::lock_guard guard(detail::InboxLock());
        dropped.swap(world.inbox);
        Instance().store(nullptr);
    }
    dropped.clear();
    _world.reset();
}

Engine* Engine::instance()
{
    return Instance().load();
}

void Engine::AddStartupHook(Stage stage, std::function<void()> hook)
{
    const auto index = static_cast<size_t>(stage);
    if (_world->stageDone[index]) {
        detail::Guard([] { return "startup hook"; }, hook);
        return;
    }
    _world->startupHooks[index].push_back(std::move(hook));
}

void Engine::AddShutdownHook(std::function<void()> hook)
{
    _world->shutdownHooks.push_back(std::move(hook));
}

void Engine::AddIdleHook(std::function<void()> hook)
{
    _world->idleHooks.push_back(std::move(hook));
}

void Engine::Start()
{
    auto& world = *_world;
    if (world.stageDone[0])
        return;
    // Set before the hooks run: a hook that calls Start again returns at once, and one that adds
    // another Earliest hook has it executed immediately by AddStartupHook.
    world.stageDone[0] = true;
    RunHookList(world.startupHooks[0], "startup hook");
}

bool Engine::LoadSceneNow(const std::string& name)
{
    auto found = _world->registry.find(name);
    // An unknown name is rejected before anything is destroyed, so the current scene stays loaded.
    if (found == _world->registry.end()) {
        LogSink::Error("[Scene] no scene named " + name);
        return false;
    }
    LoadSceneNow(found->second, name);
    return true;
}

void Engine::LoadSceneNow(Scene::Builder builder, std::string name)
{
    if (!CheckMainThread("LoadScene"))
        return;
    auto& world = *_world;
    Start();
    if (!world.stageDone[1]) {
        world.stageDone[1] = true;
        RunHookList(world.startupHooks[1], "startup hook");
    }
    auto& oldRoots = detail::Lifecycle::RootsOf(*world.current);
    // The front root is read afresh on each pass, because a destroy callback may add or remove
    // roots. Roots still present after the pass limit go to the graveyard below.
    for (int32_t pass = 0; pass < MaximumShutdownPasses && !oldRoots.empty(); ++pass)
        detail::Lifecycle::DestroyObjectNow(*oldRoots.front());
    // The old scene's storage joins the graveyard, so nothing of it is freed inside a callback.
    for (auto& leftover : oldRoots)
        world.deadObjects.push_back(std::move(leftover));
    oldRoots.clear();
    world.current = detail::Lifecycle::MakeScene(std::move(name), false);
    Scene& scene = *world.current;
    {
        // The inner scope ends the batch before the graveyard is considered. The guard sits inside
        // it, so a builder that throws still leaves the batch in the normal way.
        CreationBatch batch;
        if (builder)
            detail::Guard([&scene] { return "builder of scene " + scene.name(); },
                [&builder, &scene] { builder(scene); });
    }
    // A load made from within a frame phase skips this, since objects whose callbacks are still on
    // the stack may be in the graveyard.
    if (!world.phase)
        detail::Lifecycle::FreeGraveyard();
}

void Engine::Run()
{
    using namespace std::chrono;
    auto last = _clock->SteadyNow();
    while (!_quit) {
        if (FrameLoop::isPaused()) {
            for (auto& hook : std::vector(_world->idleHooks))
                detail::Guard([] { return "idle hook"; }, hook);
            std::this_thread::sleep_for(milliseconds(10));
            // Moving the reference time along during a pause keeps the paused time out of the next
            // delta: after a ten-second pause the first frame sees only the short time since this
            // line.
            last = _clock->SteadyNow();
            continue;
        }
        // Pacing uses the real steady clock while the delta comes from the injected clock, so a
        // substitute clock changes game time but not the sleeping.
        const auto frameStart = steady_clock::now();
        const auto now = _clock->SteadyNow();
        const float dt = duration<float>(now - last).count();
        last = now;
        FrameLoop::RunFrame(dt);
        const auto frameLength
            = duration_cast<steady_clock::duration>(duration<double>(1.0 / _targetFrameRate));
        // At 60 frames per second the slot is about 16.7 ms, so a 5 ms frame sleeps for about 11.7
        // ms. A frame that overruns does not sleep, and the next slot is measured from its own
        // start, so lost time is not caught up.
        std::this_thread::sleep_until(frameStart + frameLength);
    }
}

void AddStartupHook(Stage stage, std::function<void()> hook)
{
    auto* engine = Engine::instance();
    if (!engine) {
        LogSink::Error("[Engine] AddStartupHook without an Engine");
        return;
    }
    engine->AddStartupHook(stage, std::move(hook));
}

} // namespace engine
