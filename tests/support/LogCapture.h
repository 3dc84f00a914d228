#pragma once

#include "engine/core/LogSink.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

// Records every log line written while it lives, and keeps stderr quiet meanwhile.
class LogCapture {
public:
    struct Line {
        engine::LogKind kind;
        std::string text;
    };

    LogCapture()
        : _stderrWas(engine::LogSink::stderrEnabled())
    {
        engine::LogSink::SetStderrEnabled(false);
        _id = engine::LogSink::Subscribe(
            [this](const std::string& text, const std::string&, engine::LogKind kind) {
                std::lock_guard lock(_lock);
                _lines.push_back({ kind, text });
            });
    }
    ~LogCapture()
    {
        engine::LogSink::Unsubscribe(_id);
        engine::LogSink::SetStderrEnabled(_stderrWas);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> Lines() const
    {
        std::lock_guard lock(_lock);
        return _lines;
    }
    int Count(engine::LogKind kind) const
    {
        auto lines = Lines();
        return static_cast<int>(
            std::count_if(lines.begin(), lines.end(), [kind](auto& l) { return l.kind == kind; }));
    }
    bool Contains(const std::string& fragment) const
    {
        auto lines = Lines();
        return std::any_of(
            lines.begin(), lines.end(), [&](auto& l) { return l.text.find(fragment) != std::string::npos; });
    }
    bool Contains(engine::LogKind kind, const std::string& fragment) const
    {
        auto lines = Lines();
        return std::any_of(lines.begin(), lines.end(),
            [&](auto& l) { return l.kind == kind && l.text.find(fragment) != std::string::npos; });
    }
    void Clear()
    {
        std::lock_guard lock(_lock);
        _lines.clear();
    }

private:
    mutable std::mutex _lock;
    std::vector<Line> _lines;
    engine::LogSink::ListenerId _id {};
    bool _stderrWas;
};

} // namespace testsupport
