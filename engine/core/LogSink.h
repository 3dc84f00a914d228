#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogKind : int32_t {
    Info,
    Warning,
    Error,
    Exception,
    Assert,
};

const char* Name(LogKind kind);

// The engine's log: whole lines from any thread. Listeners run on the writing thread, outside the
// sink's lock, and must be thread-safe themselves. By default every line also goes to stderr.
class LogSink {
public:
    using Listener = std::function<void(const std::string& text, const std::string& stack, LogKind kind)>;
    using ListenerId = int64_t;

    static void Write(LogKind kind, std::string_view text, std::string_view stack = {});
    static void Info(std::string_view text) { Write(LogKind::Info, text); }
    static void Warning(std::string_view text) { Write(LogKind::Warning, text); }
    static void Error(std::string_view text) { Write(LogKind::Error, text); }

    static ListenerId Subscribe(Listener listener);
    // Once this returns the listener is not running on any other thread and is never called again, so
    // what it captured may go. A listener may unsubscribe itself; it must not wait for a thread that is
    // unsubscribing it.
    static void Unsubscribe(ListenerId id);

    // Tests turn the stderr copy off so their output stays readable.
    static void SetStderrEnabled(bool enabled);
    static bool stderrEnabled();
};

} // namespace engine
