#pragma once

#include "engine/core/LogSink.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace engine::testsupport {

using ::testsupport::ScopedEnv;
using ::testsupport::TempDir;

// Records every log line written while it lives, and keeps stderr quiet meanwhile.
class LogCapture {
public:
    struct Line {
        LogKind kind;
        std::string text;
    };

    LogCapture()
        : _stderrWas(LogSink::stderrEnabled())
    {
        LogSink::SetStderrEnabled(false);
        _id = LogSink::Subscribe([this](const std::string& text, const std::string&, LogKind kind) {
            std::lock_guard lock(_lock);
            _lines.push_back({ kind, text });
        });
    }
    ~LogCapture()
    {
        LogSink::Unsubscribe(_id);
        LogSink::SetStderrEnabled(_stderrWas);
    }

    std::vector<Line> Lines() const
    {
        std::lock_guard lock(_lock);
        return _lines;
    }
    int Count(LogKind kind) const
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
    bool Contains(LogKind kind, const std::string& fragment) const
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
    LogSink::ListenerId _id {};
    bool _stderrWas;
};

} // namespace engine::testsupport
