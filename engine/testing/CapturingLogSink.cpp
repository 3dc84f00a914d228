/*
 * Collects log lines through a listener subscribed for the object's lifetime and answers queries
 * on them. The listener and the queries share one mutex, so lines may arrive while a test reads.
 * The Contains and Count overloads all go through CountMatching, which takes the lock itself.
 */
#include "engine/testing/CapturingLogSink.h"

namespace engine::testing {

// The subscription is declared after the lock and the lines, so both exist before the first line
// can arrive.
CapturingLogSink::CapturingLogSink()
    : _subscription(
        LogSink::Subscribe([this](const std::string& text, const std::string& stack, LogKind kind) {
            const std::lock_guard guard(_lock);
            _lines.push_back({ kind, text, stack });
        }))
{
}

CapturingLogSink::~CapturingLogSink()
{
    // The listener captures this, so it must be removed before the members are destroyed.
    LogSink::Unsubscribe(_subscription);
}

bool CapturingLogSink::Contains(std::string_view fragment) const
{
    return CountMatching(std::nullopt, fragment) > 0;
}

bool CapturingLogSink::Contains(LogKind kind, std::string_view fragment) const
{
    return CountMatching(kind, fragment) > 0;
}

int32_t CapturingLogSink::Count(std::string_view fragment) const
{
    return CountMatching(std::nullopt, fragment);
}

int32_t CapturingLogSink::Count(LogKind kind, std::string_view fragment) const
{
    return CountMatching(kind, fragment);
}

std::vector<CapturingLogSink::Line> CapturingLogSink::Lines() const
{
    // Returns a copy, which the caller can walk while new lines come in.
    const std::lock_guard guard(_lock);
    return _lines;
}

std::vector<std::string> CapturingLogSink::Texts(std::optional<LogKind> kind) const
{
    const std::lock_guard guard(_lock);
    std::vector<std::string> texts;
    for (const auto& line : _lines) {
        if (!kind || line.kind == *kind)
            texts.push_back(line.text);
    }
    return texts;
}

void CapturingLogSink::Clear()
{
    const std::lock_guard guard(_lock);
    _lines.clear();
}

int32_t CapturingLogSink::CountMatching(std::optional<LogKind> kind, std::string_view fragment) const
{
    const std::lock_guard guard(_lock);
    int32_t count = 0;
    for (const auto& line : _lines) {
        if (kind && line.kind != *kind)
            continue;
        // A line counts once, however often the fragment occurs in it.
        if (line.text.find(fragment) != std::string::npos)
            ++count;
    }
    return count;
}

} // namespace engine::testing
