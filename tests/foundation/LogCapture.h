#pragma once

#include "engine/core/LogSink.h"

#include <mutex>
#include <string>
#include <vector>

namespace podium::testing {

// Records the engine log's lines for the life of a test, with the copy to stderr off.
class LogCapture {
public:
    struct Line {
        engine::LogKind kind;
        std::string text;
    };

    LogCapture()
    {
        _wasOnStderr = engine::LogSink::stderrEnabled();
        engine::LogSink::SetStderrEnabled(false);
        _id = engine::LogSink::Subscribe(
            [this](const std::string& text, const std::string&, engine::LogKind kind) {
                std::lock_guard lock(_mutex);
                _lines.push_back({ kind, text });
            });
    }
    ~LogCapture()
    {
        engine::LogSink::Unsubscribe(_id);
        engine::LogSink::SetStderrEnabled(_wasOnStderr);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> Lines() const
    {
        std::lock_guard lock(_mutex);
        return _lines;
    }
    bool Contains(const std::string& fragment) const
    {
        std::lock_guard lock(_mutex);
        for (const auto& line : _lines) {
            if (line.text.find(fragment) != std::string::npos)
                return true;
        }
        return false;
    }

private:
    mutable std::mutex _mutex;
    std::vector<Line> _lines;
    engine::LogSink::ListenerId _id {};
    bool _wasOnStderr { true };
};

} // namespace podium::testing
