#pragma once

#include "engine/core/Component.h"
#include "engine/core/Fwd.h"
#include "engine/core/Ref.h"

#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace podium {

// The one road from other threads back to the main thread. Workers hand their results to
// RunOnMainThread as actions; the dispatcher runs the queued ones once per frame, in the order they
// entered the queue. Its component sits on a persistent object created before the first scene, so it
// also hosts per-frame routines that must outlive the screens (hostComponent()).
//
// Threads: RunOnMainThread and IsMainThread from any thread; everything else on the main thread.
class ThreadDispatcher : public engine::Component {
public:
    using Action = std::function<void()>;

    // Records the main thread and creates the persistent object "ThreadDispatcher" with the dispatcher
    // component, once. Runs before the first scene loads (RegisterStartupHook).
    static void Initialize();
    // Makes the engine run Initialize just before the first scene's builder.
    static void RegisterStartupHook(engine::Engine& engine);

    // On the main thread, runs the action before returning (ahead of anything queued); elsewhere queues
    // it for the next frame. While the app is paused the action is dropped, wherever it is posted
    // from, unless addIfAppPaused is set; a queued action then waits for the first frame after resume.
    static void RunOnMainThread(Action action, bool addIfAppPaused);

    // Runs the action on a small pool of background threads; a failure is logged.
    static void RunAsync(Action action);
    static void RunAsync(std::function<void(std::any)> action, std::any state);

    // True on the thread Initialize recorded (before that, on the engine's main thread).
    static bool IsMainThread();
    static bool isPaused() { return _paused.load(std::memory_order_acquire); }
    // The dispatcher component, a host for routines that must outlive every screen; empty before
    // Initialize and after the engine is gone.
    static engine::Ref<ThreadDispatcher> hostComponent() { return _hostComponent; }

    // Empties the queues and forgets the instance and the pause state (tests; main thread).
    static void ResetForTesting();
    // How often the queue lock was taken since the last reset, so tests can prove an idle frame takes none.
    static uint64_t lockCountForTesting() { return _lockCount.load(std::memory_order_relaxed); }

    ThreadDispatcher() = default;
    ThreadDispatcher(const ThreadDispatcher&) = delete;
    ThreadDispatcher& operator=(const ThreadDispatcher&) = delete;

    // Runs before the other components' updates, so work from the last frame is in place when they look.
    int32_t ExecutionOrder() const override { return -10000; }

protected:
    void OnCreate() override;
    void OnUpdate() override;
    void OnAppPause(bool paused) override;

private:
    // Runs the actions queued since the last frame (main thread).
    static void RunQueued();

    // --- Main thread only.
    static inline engine::Ref<ThreadDispatcher> _instance;
    static inline engine::Ref<ThreadDispatcher> _hostComponent;
    static inline std::vector<Action> _actions; // the batch being run; swapped with the backlog
    // --- Written by the main thread, read anywhere.
    static inline std::atomic<bool> _paused { false };
    // Each engine's start-up records it again while pool threads may be asking: hence atomic. An empty
    // id means not recorded yet.
    static inline std::atomic<std::thread::id> _mainThread {};
    // --- Guarded by _lock (_queued is written under it and read without it at each frame's start).
    static inline std::mutex _lock;
    static inline std::vector<Action> _backlog;
    static inline std::atomic<bool> _queued { false };
    static inline std::atomic<uint64_t> _lockCount { 0 };
};

} // namespace podium
