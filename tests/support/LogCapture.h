#pragma once

#include "engine/core/LogSink.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// Records every line written to the engine's log while it lives, from any thread. Unless told to keep
// it, stderr stays quiet meanwhile.
class LogCapture {
public:
    struct Line {
        engine::LogKind kind;
        std::string text;
        std::string stack;
    };
    enum class Stderr {
        Quiet,
        Keep,
    };

    explicit LogCapture(Stderr stderrOutput = Stderr::Quiet)
        : _stderrWas(engine::LogSink::stderrEnabled())
        , _quiets(stderrOutput == Stderr::Quiet)
    {
        if (_quiets)
            engine::LogSink::SetStderrEnabled(false);
        _id = engine::LogSink::Subscribe(
            [this](const std::string& text, const std::string& stack, engine::LogKind kind) {
                const std::lock_guard guard(_lock);
                _lines.push_back({ kind, text, stack });
            });
    }
    ~LogCapture()
    {
        engine::LogSink::Unsubscribe(_id);
        if (_quiets)
            engine::LogSink::SetStderrEnabled(_stderrWas);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> Lines() const
    {
        const std::lock_guard guard(_lock);
        return _lines;
    }
    // The texts alone, in order, optionally of one kind.
    std::vector<std::string> Texts(std::optional<engine::LogKind> kind = std::nullopt) const
    {
        const std::lock_guard guard(_lock);
        std::vector<std::string> texts;
        for (const auto& line : _lines) {
            if (!kind || line.kind == *kind)
                texts.push_back(line.text);
        }
        return texts;
    }

    // Whether some line (of that kind) contains the fragment.
    bool Contains(std::string_view fragment) const { return CountMatching(std::nullopt, fragment) > 0; }
    bool Contains(engine::LogKind kind, std::string_view fragment) const
    {
        return CountMatching(kind, fragment) > 0;
    }
    // How many lines (of that kind) contain the fragment; an empty fragment counts every line.
    int32_t Count(std::string_view fragment) const { return CountMatching(std::nullopt, fragment); }
    int32_t Count(engine::LogKind kind, std::string_view fragment = {}) const
    {
        return CountMatching(kind, fragment);
    }
    // How many lines are exactly this text.
    int32_t CountLine(std::string_view text) const
    {
        const std::lock_guard guard(_lock);
        return static_cast<int32_t>(std::count_if(
            _lines.begin(), _lines.end(), [text](const Line& line) { return line.text == text; }));
    }

    void Clear()
    {
        const std::lock_guard guard(_lock);
        _lines.clear();
    }

private:
    int32_t CountMatching(std::optional<engine::LogKind> kind, std::string_view fragment) const
    {
        const std::lock_guard guard(_lock);
        return static_cast<int32_t>(std::count_if(_lines.begin(), _lines.end(), [&](const Line& line) {
            return (!kind || line.kind == *kind) && line.text.find(fragment) != std::string::npos;
        }));
    }

    mutable std::mutex _lock;
    std::vector<Line> _lines;
    engine::LogSink::ListenerId _id {};
    bool _stderrWas;
    bool _quiets;
};

} // namespace testsupport
