#include "engine/core/LogSink.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

namespace {

struct Subscriber {
    LogSink::ListenerId id;
    std::shared_ptr<LogSink::Listener> listener;
};

struct SinkState {
    std::mutex lock;
    std::vector<Subscriber> subscribers;
    LogSink::ListenerId nextId { 1 };
    std::atomic<bool> toStderr { true };
    std::mutex stderrLock;
};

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
    std::vector<std::shared_ptr<Listener>> listeners;
    {
        const std::lock_guard guard(state.lock);
        listeners.reserve(state.subscribers.size());
        for (const auto& subscriber : state.subscribers)
            listeners.push_back(subscriber.listener);
    }
    for (const auto& listener : listeners)
        (*listener)(line, stackText, kind);
}

LogSink::ListenerId LogSink::Subscribe(Listener listener)
{
    auto& state = State();
    const std::lock_guard guard(state.lock);
    const ListenerId id = state.nextId++;
    state.subscribers.push_back({ id, std::make_shared<Listener>(std::move(listener)) });
    return id;
}

void LogSink::Unsubscribe(ListenerId id)
{
    auto& state = State();
    const std::lock_guard guard(state.lock);
    std::erase_if(state.subscribers, [id](const Subscriber& subscriber) { return subscriber.id == id; });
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
