#pragma once

#include "engine/core/LogSink.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::testing {

// Records every line written to the engine's LogSink while it lives, from any thread.
class CapturingLogSink {
public:
    struct Line {
        LogKind kind;
        std::string text;
        std::string stack;
    };

    CapturingLogSink();
    ~CapturingLogSink();
    CapturingLogSink(const CapturingLogSink&) = delete;
    CapturingLogSink& operator=(const CapturingLogSink&) = delete;

    // Whether some line (of that kind) contains the fragment.
    bool Contains(std::string_view fragment) const;
    bool Contains(LogKind kind, std::string_view fragment) const;
    // How many lines (of that kind) contain the fragment; an empty fragment counts every line.
    int32_t Count(std::string_view fragment) const;
    int32_t Count(LogKind kind, std::string_view fragment = {}) const;
    std::vector<Line> Lines() const;
    // The texts alone, in order, optionally of one kind.
    std::vector<std::string> Texts(std::optional<LogKind> kind = std::nullopt) const;
    void Clear();

private:
    int32_t CountMatching(std::optional<LogKind> kind, std::string_view fragment) const;

    mutable std::mutex _lock;
    std::vector<Line> _lines;
    LogSink::ListenerId _subscription;
};

} // namespace engine::testing
