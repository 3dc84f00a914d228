#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

namespace podium {

// The app's levelled logger. Every line goes to the engine's log at its plain information level as
// "[" + LEVEL + "] " + text, whatever the level: the level word is part of the text, so an error line
// is not an engine error. The writers do not look at the level; a call site tests the matching gate
// first and builds its text only when the gate is open:
//
//     if (Log::canWarning)
//         Log::Warning("[Cache] File [" + path + "] not found");
//
// Any thread: the level is an atomic and the engine's log accepts whole lines from every thread.
class Log {
public:
    enum class Level : int32_t {
        Fatal = 0,
        Error = 1,
        Warning = 2,
        Info = 3,
        Debug = 4,
        Trace = 5,
    };

    // A gate is open while the level is above its threshold. It reads as a bool, `if (Log::canInfo)`,
    // and may be called, `Log::canInfo()`.
    class Gate {
    public:
        constexpr explicit Gate(Level threshold)
            : _threshold(threshold)
        {
        }
        operator bool() const { return Log::level() > _threshold; }
        bool operator()() const { return Log::level() > _threshold; }

    private:
        Level _threshold;
    };

    static const Gate canTrace;
    static const Gate canDebug;
    static const Gate canInfo;
    static const Gate canWarning;
    static const Gate canError;
    // There is deliberately no gate for Fatal.

    static Level level() { return _level.load(std::memory_order_relaxed); }
    static void setLevel(Level level) { _level.store(level, std::memory_order_relaxed); }

    static void Trace(std::string_view text) { LogIt("TRACE", text); }
    static void Debug(std::string_view text) { LogIt("DEBUG", text); }
    static void Info(std::string_view text) { LogIt("INFO", text); }
    static void Warning(std::string_view text) { LogIt("WARNING", text); }
    static void Error(std::string_view text) { LogIt("ERROR", text); }
    static void Fatal(std::string_view text) { LogIt("FATAL", text); }

    // Writes "[" + type + "] " + text as one line.
    static void LogIt(std::string_view type, std::string_view text);

    static void ResetForTesting() { setLevel(Level::Debug); }

private:
    static inline std::atomic<Level> _level { Level::Debug };
};

inline const Log::Gate Log::canTrace { Log::Level::Debug };
inline const Log::Gate Log::canDebug { Log::Level::Info };
inline const Log::Gate Log::canInfo { Log::Level::Warning };
inline const Log::Gate Log::canWarning { Log::Level::Error };
inline const Log::Gate Log::canError { Log::Level::Fatal };

} // namespace podium
