#pragma once

#include "engine/core/LogSink.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace podium {

// Copies every line of the engine's log into a text file per run, "logs/app_<start time>.log" under the
// data directory. Off until Init is called; nothing in the app's own flow calls it, a build that wants a
// file log does so at start-up.
//
// Threads: HandleLog runs on whichever thread wrote the line and appends under one lock, so lines from
// several threads never interleave; Init and ResetForTesting on the main thread.
class LogHandler {
public:
    static constexpr const char* folder = "logs";
    static constexpr const char* prefix = "app";

    // Chooses the file for a run started now and starts copying the engine's log into it.
    static void Init();
    // The same for a run started at startTime (tests prove two runs make two files).
    static void Init(std::chrono::system_clock::time_point startTime);

    // Appends "[HH:mm:ss.fff] " + logString + "\r\n"; an exception's stack trace follows it with a
    // blank line. A failed append loses that line only (see droppedLines()).
    static void HandleLog(const std::string& logString, const std::string& stackTrace, engine::LogKind type);

    // The current log file; empty before Init.
    static std::filesystem::path file();
    // Lines that could not be appended since Init.
    static int64_t droppedLines();

    // "app_yyyy-MM-dd_HH-mm-ss.log" in local time.
    static std::string FileNameFor(std::chrono::system_clock::time_point startTime);

    // Stops copying and forgets the file.
    static void ResetForTesting();
};

} // namespace podium
