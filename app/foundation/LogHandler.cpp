/*
 * Appends lines from the engine's log sink to a file named after the start time, each stamped with
 * local time. Init picks the file and subscribes HandleLog once; HandleLog opens the stream at the
 * first line and again after a failure. Both share one FileLog, whose mutex is not recursive, so
 * calls into the sink are made with the lock released.
 */
#include "foundation/LogHandler.h"

#include "engine/platform/App.h"

#include <cstdio>
#include <ctime>
#include <fmt/format.h>
#include <mutex>
#include <optional>
#include <system_error>

namespace podium {

namespace {

struct LocalTime {
    std::tm parts {};
    int32_t milliseconds { 0 };
};

LocalTime ToLocal(std::chrono::system_clock::time_point time)
{
    LocalTime local;
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    localtime_r(&seconds, &local.parts);
    const auto sinceEpoch = time.time_since_epoch();
    local.milliseconds = static_cast<int32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000);
    // The remainder of a negative count is negative: -250 becomes 750, keeping the field within 0
    // to 999.
    if (local.milliseconds < 0)
        local.milliseconds += 1000;
    return local;
}

// The file and the subscription. Everything here is guarded by `lock`; the stream stays open between
// lines and is flushed after each one, so a crash loses nothing that was logged before it.
struct FileLog {
    std::mutex lock;
    std::filesystem::path file;
    std::FILE* stream { nullptr };
    int64_t dropped { 0 };
    bool dropReported { false };
    std::optional<engine::LogSink::ListenerId> subscription;

    void CloseStream()
    {
        if (stream)
            std::fclose(stream);
        // A null stream makes HandleLog open whatever path is current, which is how a new file
        // takes effect.
        stream = nullptr;
    }
};

FileLog& TheLog()
{
    static FileLog log;
    return log;
}

// Called with the lock held. The failure cannot go to the engine's log (this is its listener), so it is
// counted, and told once on stderr.
void NoteDroppedLine(FileLog& log)
{
    ++log.dropped;
    log.CloseStream(); // the next line tries a fresh open
    if (log.dropReported)
        return;
    log.dropReported = true;
    std::fprintf(stderr, "[LogHandler] Cannot append to %s; lines are being lost\n", log.file.c_str());
}

} // namespace

std::string LogHandler::FileNameFor(std::chrono::system_clock::time_point startTime)
{
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 0 print as 2026-01.
    const auto local = ToLocal(startTime).parts;
    return fmt::format("{}_{:04}-{:02}-{:02}_{:02}-{:02}-{:02}.log", prefix, local.tm_year + 1900,
        local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

void LogHandler::Init()
{
    Init(std::chrono::system_clock::now());
}

void LogHandler::Init(std::chrono::system_clock::time_point startTime)
{
    const auto directory = engine::App::dataDir() / folder;
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    // A failure here does not stop Init: the path is still set, and lines that cannot be written
    // are counted as dropped. It is reported before the lock is taken because the sink may call
    // HandleLog, which locks too.
    if (error)
        engine::LogSink::Error(
            "[LogHandler] Cannot create " + directory.string() + " [" + error.message() + "]");

    auto& log = TheLog();
    {
        std::lock_guard guard(log.lock);
        log.CloseStream();
        log.file = directory / FileNameFor(startTime);
        log.dropped = 0;
        log.dropReported = false;
        // A repeated Init only switches the file and clears the counters; a second subscription
        // would write each line twice.
        if (log.subscription)
            return;
    }
    // Subscribed outside the lock: the sink may deliver a line at once on another thread.
    const auto id = engine::LogSink::Subscribe([](const std::string& text, const std::string& stack,
                                                   engine::LogKind kind) { HandleLog(text, stack, kind); });
    std::lock_guard guard(log.lock);
    log.subscription = id;
}

void LogHandler::HandleLog(const std::string& logString, const std::string& stackTrace, engine::LogKind type)
{
    // The entry is built before locking, so threads wait only for the file work; stamps of
    // neighbouring lines can therefore be slightly out of order.
    const auto local = ToLocal(std::chrono::system_clock::now());
    std::string entry = fmt::format("[{:02}:{:02}:{:02}.{:03}] ", local.parts.tm_hour, local.parts.tm_min,
        local.parts.tm_sec, local.milliseconds);
    entry += logString;
    entry += "\r\n";
    if (type == engine::LogKind::Exception) {
        entry += stackTrace;
        entry += "\r\n\r\n";
    }

    auto& log = TheLog();
    std::lock_guard guard(log.lock);
    // Before Init and after a reset there is no path, and the line is ignored without being
    // counted.
    if (log.file.empty())
        return;
    if (!log.stream)
        log.stream = std::fopen(log.file.c_str(), "ab");
    if (!log.stream) {
        NoteDroppedLine(log);
        return;
    }
    // A short write or failed flush counts as one dropped line, even if part of it reached the
    // file.
    const bool written = std::fwrite(entry.data(), 1, entry.size(), log.stream) == entry.size();
    if (!written || std::fflush(log.stream) != 0)
        NoteDroppedLine(log);
}

std::filesystem::path LogHandler::file()
{
    auto& log = TheLog();
    std::lock_guard guard(log.lock);
    return log.file;
}

int64_t LogHandler::droppedLines()
{
    auto& log = TheLog();
    std::lock_guard guard(log.lock);
    return log.dropped;
}

void LogHandler::ResetForTesting()
{
    auto& log = TheLog();
    std::optional<engine::LogSink::ListenerId> subscription;
    {
        // The path is cleared before unsubscribing, so a line delivered in between finds it empty
        // and does not reopen the file.
        std::lock_guard guard(log.lock);
        subscription = log.subscription;
        log.subscription.reset();
        log.CloseStream();
        log.file.clear();
        log.dropped = 0;
        log.dropReported = false;
    }
    if (subscription)
        engine::LogSink::Unsubscribe(*subscription);
}

} // namespace podium
