#include "engine/core/LogSink.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

namespace {

// One listener and the calls of it now running. Unsubscribe waits for those calls, so whatever the
// listener captured may be destroyed as soon as Unsubscribe returns.
struct Subscriber {
    LogSink::ListenerId id;
    LogSink::Listener listener;
    // --- Guarded by SinkState::lock.
    int32_t runningCalls { 0 };
    bool removed { false };
};

struct SinkState {
    std::mutex lock;
    std::condition_variable callEnded;
    std::vector<std::shared_ptr<Subscriber>> subscribers;
    LogSink::ListenerId nextId { 1 };
    std::atomic<bool> toStderr { true };
    std::mutex stderrLock;
};

// The listeners this thread is inside, innermost last: a listener may unsubscribe itself (or write
// again) without waiting for its own call to end.
thread_local std::vector<const Subscriber*> callingListeners;

SinkState& State()
{
    // Never destroyed: threads may still log while static destructors run.
    static auto* state = new SinkState;
    return *state;
}

} // namespace

const char* Name(LogKind kind)
{
    switch (kind) {
    case LogKind::Info:
        return "Info";
    case LogKind::Warning:
        return "Warning";
    case LogKind::Error:
        return "Error";
    case LogKind::Exception:
        return "Exception";
    case LogKind::Assert:
        return "Assert";
    }
    return "Unknown";
}

void LogSink::Write(LogKind kind, std::string_view text, std::string_view stack)
{
    auto& state = State();
    const std::string line(text);
    const std::string stackText(stack);
    if (state.toStderr.load(std::memory_order_relaxed)) {
        std::string out;
        out.reserve(line.size() + stackText.size() + 16);
        if (kind != LogKind::Info) {
            out += Name(kind);
            out += ": ";
        }
        out += line;
        out += '\n';
        if (!stackText.empty()) {
            out += stackText;
            if (stackText.back() != '\n')
                out += '\n';
        }
        const std::lock_guard guard(state.stderrLock);
        std::fwrite(out.data(), 1, out.size(), stderr);
    }
    std::vector<std::shared_ptr<Subscriber>> listeners;
    {
        const std::lock_guard guard(state.lock);
        listeners = state.subscribers;
    }
    for (const auto& subscriber : listeners) {
        {
            const std::lock_guard guard(state.lock);
            if (subscriber->removed)
                continue;
            ++subscriber->runningCalls;
        }
        // Ends the call however the listener leaves, a throw included.
        struct CallScope {
            SinkState& state;
            Subscriber& subscriber;
            ~CallScope()
            {
                callingListeners.pop_back();
                {
                    const std::lock_guard guard(state.lock);
                    --subscriber.runningCalls;
                }
                state.callEnded.notify_all();
            }
        };
        callingListeners.push_back(subscriber.get());
        const CallScope scope { state, *subscriber };
        subscriber->listener(line, stackText, kind);
    }
}

LogSink::ListenerId LogSink::Subscribe(Listener listener)
{
    auto& state = State();
    const std::lock_guard guard(state.lock);
    const ListenerId id = state.nextId++;
    auto subscriber = std::make_shared<Subscriber>();
    subscriber->id = id;
    subscriber->listener = std::move(listener);
    state.subscribers.push_back(std::move(subscriber));
    return id;
}

void LogSink::Unsubscribe(ListenerId id)
{
    auto& state = State();
    std::unique_lock guard(state.lock);
    const auto found = std::find_if(state.subscribers.begin(), state.subscribers.end(),
        [id](const auto& subscriber) { return subscriber->id == id; });
    if (found == state.subscribers.end())
        return;
    const std::shared_ptr<Subscriber> subscriber = *found;
    state.subscribers.erase(found);
    subscriber->removed = true;
    // This thread's own call of the listener (it unsubscribes itself) ends after we return.
    const int32_t ownCalls = static_cast<int32_t>(
        std::count(callingListeners.begin(), callingListeners.end(), subscriber.get()));
    state.callEnded.wait(guard, [&] { return subscriber->runningCalls <= ownCalls; });
}

void LogSink::SetStderrEnabled(bool enabled)
{
    State().toStderr.store(enabled, std::memory_order_relaxed);
}

bool LogSink::stderrEnabled()
{
    return State().toStderr.load(std::memory_order_relaxed);
}

} // namespace engine
