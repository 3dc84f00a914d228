/*
 * Moves work between threads. Actions for the main thread collect in _backlog under _lock, and
 * OnUpdate runs them as one batch through RunQueued; actions for the background go to a small pool
 * with its own queue and lock. _queued tells the frame update whether anything waits, without
 * taking the lock. Initialize records the main thread and creates the component that receives the
 * updates, so actions queued before then wait for it.
 */
#include "foundation/ThreadDispatcher.h"

#include "engine/core/Engine.h"
#include "engine/core/ExceptionText.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Scene.h"
#include "engine/core/Thread.h"
#include "foundation/Log.h"

#include <cassert>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <stop_token>

namespace podium {

namespace {

// The background threads behind RunAsync, started on first use and joined when the process ends.
class AsyncPool {
public:
    static constexpr int ThreadCount = 2;

    static AsyncPool& Get()
    {
        static AsyncPool pool;
        return pool;
    }

    void Post(ThreadDispatcher::Action action)
    {
        {
            std::lock_guard lock(_mutex);
            _tasks.push_back(std::move(action));
        }
        // Notified after the lock is released, so the woken thread does not block on it at once.
        _wake.notify_one();
    }

    ~AsyncPool()
    {
        for (auto& thread : _threads)
            thread.request_stop();
        _wake.notify_all();
    }

private:
    AsyncPool()
    {
        for (int index = 0; index < ThreadCount; ++index)
            _threads.emplace_back([this](std::stop_token stop) { Work(stop); });
    }

    void Work(std::stop_token stop)
    {
        while (true) {
            // Declared inside the loop, so whatever the action captured is released before the
            // thread waits for the next one.
            ThreadDispatcher::Action task;
            {
                std::unique_lock lock(_mutex);
                _wake.wait(lock, [&] { return stop.stop_requested() || !_tasks.empty(); });
                // Stop is tested before the queue: actions still waiting at shutdown are dropped,
                // not run.
                if (stop.stop_requested())
                    return;
                task = std::move(_tasks.front());
                _tasks.pop_front();
            }
            // An exception that left the thread's function would end the whole process.
            try {
                task();
            } catch (...) {
                if (Log::canError)
                    Log::Error("[ThreadDispatcher] Async action failed [" + engine::ExceptionText() + "]");
            }
        }
    }

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<ThreadDispatcher::Action> _tasks;
    std::vector<std::jthread> _threads; // last: the threads stop before the queue goes
};

} // namespace

void ThreadDispatcher::Initialize()
{
    assert(engine::IsMainThread());
    // Stored before the early return, so a repeated call still records the calling thread but
    // creates no second object.
    _mainThread.store(std::this_thread::get_id(), std::memory_order_release);
    if (_instance)
        return;
    auto& object = engine::Scene::Current().CreateObject("ThreadDispatcher");
    _instance = engine::Ref<ThreadDispatcher>(object.AddComponent<ThreadDispatcher>());
    engine::MarkPersistent(object);
}

void ThreadDispatcher::RegisterStartupHook(engine::Engine& engine)
{
    engine.AddStartupHook(engine::Stage::BeforeFirstScene, &ThreadDispatcher::Initialize);
}

void ThreadDispatcher::RunOnMainThread(Action action, bool addIfAppPaused)
{
    // Tested before the thread check, so while paused an action without the flag is dropped even
    // on the main thread.
    if (!addIfAppPaused && isPaused())
        return;
    if (IsMainThread()) {
        action();
        return;
    }
    std::lock_guard lock(_lock);
    _lockCount.fetch_add(1, std::memory_order_relaxed);
    _backlog.push_back(std::move(action));
    _queued.store(true, std::memory_order_release);
}

void ThreadDispatcher::RunAsync(Action action)
{
    AsyncPool::Get().Post(std::move(action));
}

void ThreadDispatcher::RunAsync(std::function<void(std::any)> action, std::any state)
{
    // The lambda is mutable so that it can move the state out of its capture; it therefore suits a
    // single run.
    AsyncPool::Get().Post(
        [action = std::move(action), state = std::move(state)]() mutable { action(std::move(state)); });
}

bool ThreadDispatcher::IsMainThread()
{
    // A default id matches no running thread; it means Initialize has not run yet, and the engine
    // is asked instead.
    const std::thread::id mainThread = _mainThread.load(std::memory_order_acquire);
    if (mainThread != std::thread::id())
        return std::this_thread::get_id() == mainThread;
    return engine::IsMainThread();
}

void ThreadDispatcher::ResetForTesting()
{
    {
        std::lock_guard lock(_lock);
        _backlog.clear();
        _queued.store(false, std::memory_order_release);
    }
    _actions.clear();
    _instance.Reset();
    _hostComponent.Reset();
    _paused.store(false, std::memory_order_release);
    _lockCount.store(0, std::memory_order_relaxed);
}

void ThreadDispatcher::OnCreate()
{
    _hostComponent = engine::Ref<ThreadDispatcher>(*this);
}

void ThreadDispatcher::OnUpdate()
{
    RunQueued();
}

void ThreadDispatcher::OnAppPause(bool paused)
{
    _paused.store(paused, std::memory_order_release);
}

void ThreadDispatcher::RunQueued()
{
    // The common case, nothing posted, costs one flag read and no lock.
    if (!_queued.load(std::memory_order_acquire))
        return;
    {
        std::lock_guard lock(_lock);
        _lockCount.fetch_add(1, std::memory_order_relaxed);
        // The emptied batch of the last run becomes the new backlog: both lists keep their capacity.
        _backlog.swap(_actions);
        // Cleared under the same lock as the swap. If it were cleared later, a post arriving in
        // between would lose its flag, and its action would wait until another post set it again.
        _queued.store(false, std::memory_order_release);
    }
    // Outside the lock, so an action may post again; what it posts from here runs next frame. A failing
    // action is logged like any frame-loop failure and the rest of the batch still runs.
    for (const auto& action : _actions)
        engine::FrameLoop::RunGuarded("ThreadDispatcher action", action);
    // The batch must be empty before the next swap, or its finished actions would return to the
    // backlog and run again.
    _actions.clear();
}

} // namespace podium
