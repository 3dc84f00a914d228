/*
 * Runs callbacks after a delay by starting coroutines on the one registered component. A static
 * request made off the main thread posts itself there and returns; on the main thread it looks up
 * the component and starts the routine. OnCreate must have registered a component before a request
 * gets that far.
 */
#include "foundation/DelayedCall.h"

#include "foundation/ThreadDispatcher.h"

#include <cassert>
#include <stdexcept>
#include <string>

namespace podium {

void DelayedCall::SkipFrame(std::function<void()> callback, int32_t num)
{
    if (!ThreadDispatcher::IsMainThread()) {
        // Routines live on the main thread; counting starts from the frame that takes the call over.
        ThreadDispatcher::RunOnMainThread(
            [callback = std::move(callback), num]() mutable { SkipFrame(std::move(callback), num); },
            /*addIfAppPaused=*/true);
        return;
    }
    RequireInstance("SkipFrame")._SkipFrame(num, std::move(callback));
}

void DelayedCall::SkipSeconds(float seconds, std::function<void()> callback)
{
    if (!ThreadDispatcher::IsMainThread()) {
        // The delay starts when the main thread runs this lambda, and a missing component throws
        // there, not at the original caller. Without mutable the captured callback would be const
        // and would be copied, not moved.
        ThreadDispatcher::RunOnMainThread(
            [callback = std::move(callback), seconds]() mutable {
                SkipSeconds(seconds, std::move(callback));
            },
            /*addIfAppPaused=*/true);
        return;
    }
    RequireInstance("SkipSeconds")._SkipSeconds(seconds, std::move(callback));
}

engine::RoutineHandle DelayedCall::_SkipFrame(int32_t num, std::function<void()> callback)
{
    assert(ThreadDispatcher::IsMainThread());
    return StartRoutine(FrameRoutine(num, std::move(callback)));
}

engine::RoutineHandle DelayedCall::_SkipSeconds(float seconds, std::function<void()> callback)
{
    assert(ThreadDispatcher::IsMainThread());
    return StartRoutine(SecondsRoutine(seconds, std::move(callback)));
}

void DelayedCall::OnCreate()
{
    _instance = engine::Ref<DelayedCall>(*this);
}

void DelayedCall::OnDestroy()
{
    // A newer component may have taken over the registration, and destroying the older one must
    // not clear it.
    if (_instance.get() == this)
        _instance.Reset();
}

// The parameters are taken by value because they must live in the coroutine's frame across
// suspensions; a reference to the caller's callback would dangle after the first wait.
engine::Routine DelayedCall::FrameRoutine(int32_t num, std::function<void()> callback)
{
    for (int32_t count = 0; count < num; ++count)
        co_await engine::WaitFrames(1);
    callback();
}

engine::Routine DelayedCall::SecondsRoutine(float seconds, std::function<void()> callback)
{
    co_await engine::WaitSeconds(seconds);
    callback();
}

DelayedCall& DelayedCall::RequireInstance(const char* operation)
{
    DelayedCall* host = _instance.get();
    if (!host)
        throw std::logic_error(
            std::string("[DelayedCall] ") + operation + " needs a DelayedCall in the scene");
    return *host;
}

} // namespace podium
