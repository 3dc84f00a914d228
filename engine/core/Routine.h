#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

namespace detail {
struct RoutineState;

enum class WaitKind : int32_t {
    Frames,
    GameSeconds,
    RealSeconds,
    EndOfFrame,
    Predicate,
};

struct WaitRequest {
    WaitKind kind;
    int32_t frames { 0 };
    double seconds { 0.0 };
    std::function<bool()> predicate;
};

// Records where the running routine waits and what it waits for (Routine.cpp).
void Suspend(RoutineState* state, std::coroutine_handle<> waiting, WaitRequest request);
} // namespace detail

// A coroutine hosted on a component (Component::StartRoutine). Write routines as member functions or
// free functions taking their parameters by value, never as capturing lambdas: the lambda object is
// gone before the routine resumes. Awaiting another Routine runs it inline to its end; what it throws
// comes out of the co_await.
//
//     engine::Routine Blinker::Blink(int32_t times)
//     {
//         for (int32_t i = 0; i < times; ++i) {
//             co_await engine::WaitSeconds(0.5f);
//             _image->setEnabled(!_image->enabled());
//         }
//     }
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle finished) noexcept
        {
            auto continuation = finished.promise().continuation;
            return continuation ? continuation : std::noop_coroutine();
        }
        void await_resume() const noexcept { }
    };

    struct promise_type {
        detail::RoutineState* state { nullptr };
        std::coroutine_handle<> continuation;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept { }
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept
        : _handle(std::exchange(other._handle, {}))
    {
    }
    Routine& operator=(Routine&& other) noexcept
    {
        if (this != &other) {
            Reset();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool valid() const { return static_cast<bool>(_handle); }
    Handle handle() const { return _handle; }

    struct InlineAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept
        {
            child.promise().state = parent.promise().state;
            child.promise().continuation = parent;
            return child;
        }
        void await_resume() const
        {
            if (child && child.promise().error)
                std::rethrow_exception(child.promise().error);
        }
    };
    InlineAwaiter operator co_await() && noexcept { return InlineAwaiter { _handle }; }

private:
    explicit Routine(Handle handle)
        : _handle(handle)
    {
    }
    void Reset()
    {
        if (_handle)
            _handle.destroy();
        _handle = {};
    }

    Handle _handle;
};

// Resumes in the routines phase of the n-th next frame, whichever phase it was awaited in;
// WaitFrames(0) does not suspend.
struct WaitFrames {
    explicit WaitFrames(int32_t frames)
        : frames(frames)
    {
    }
    bool await_ready() const noexcept { return frames <= 0; }
    void await_suspend(Routine::Handle waiting)
    {
        detail::Suspend(waiting.promise().state, waiting, { detail::WaitKind::Frames, frames, 0.0, {} });
    }
    void await_resume() const noexcept { }
    int32_t frames;
};

// Resumes in the first routines phase, from the next frame on, at which game time >= the time of the
// await + seconds.
struct WaitSeconds {
    explicit WaitSeconds(double seconds)
        : seconds(seconds)
    {
    }
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle waiting)
    {
        detail::Suspend(waiting.promise().state, waiting, { detail::WaitKind::GameSeconds, 0, seconds, {} });
    }
    void await_resume() const noexcept { }
    double seconds;
};

// As WaitSeconds, on real time.
struct WaitRealSeconds {
    explicit WaitRealSeconds(double seconds)
        : seconds(seconds)
    {
    }
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle waiting)
    {
        detail::Suspend(waiting.promise().state, waiting, { detail::WaitKind::RealSeconds, 0, seconds, {} });
    }
    void await_resume() const noexcept { }
    double seconds;
};

// Resumes in the end-of-frame phase of this frame (of the next one when awaited during or after it).
struct WaitEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle waiting)
    {
        detail::Suspend(waiting.promise().state, waiting, { detail::WaitKind::EndOfFrame, 0, 0.0, {} });
    }
    void await_resume() const noexcept { }
};

// Tests the predicate in each routines phase from the next frame on and resumes once it holds.
struct WaitFor {
    explicit WaitFor(std::function<bool()> predicate)
        : predicate(std::move(predicate))
    {
    }
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle waiting)
    {
        detail::Suspend(waiting.promise().state, waiting, { detail::WaitKind::Predicate, 0, 0.0, predicate });
    }
    void await_resume() const noexcept { }
    std::function<bool()> predicate;
};

} // namespace engine
