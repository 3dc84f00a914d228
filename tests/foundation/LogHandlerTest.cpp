/*
 * Tests the file log that LogHandler attaches to the engine's LogSink. Init chooses a file name
 * from a start time, and lines sent to LogSink afterwards are stamped and appended to that file,
 * which the tests read back from disk. The fixture points the data directory at a temporary one
 * through an environment variable and resets the application's static state around each test,
 * because both are shared by the whole process. Concurrent writing and a file that cannot be
 * opened are covered as well.
 */
#include "foundation/LogHandler.h"

#include "LogCapture.h"
#include "engine/core/LogSink.h"
#include "engine/platform/App.h"
#include "support/AppStatics.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace podium {
namespace {

// Binary mode keeps "\r\n" visible to the tests. A file that cannot be opened reads as an empty
// string.
std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The lines of a log file, split at "\r\n".
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // Each pass searches from just after the previous line end. For "a\r\nb\r\n" it collects a and
    // b and leaves start at 6, the size of the text. Anything after the last "\r\n" leaves start
    // short of the size and fails the check below; an empty text passes with no lines.
    for (size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    EXPECT_EQ(start, text.size()) << "the file does not end with a whole line";
    return lines;
}

// A fresh data directory for each test, through the variable that overrides every other choice.
class LogHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv(engine::App::DataDirVariable, _dataDir.c_str(), 1);
        testing::ResetAppStatics();
    }
    void TearDown() override
    {
        // Clears what this test left in static state, such as the chosen log file, before the
        // temporary directory is removed along with the fixture.
        testing::ResetAppStatics();
        ::unsetenv(engine::App::DataDirVariable);
    }

    // Builds a time point from local calendar parts, so expected file names hold in whatever time
    // zone the tests run.
    static std::chrono::system_clock::time_point LocalTime(
        int year, int month, int day, int hour, int minute, int second)
    {
        std::tm parts {};
        // std::tm counts years from 1900 and months from 0, so March 2026 becomes 126 and 2.
        parts.tm_year = year - 1900;
        parts.tm_mon = month - 1;
        parts.tm_mday = day;
        parts.tm_hour = hour;
        parts.tm_min = minute;
        parts.tm_sec = second;
        // A negative value lets mktime work out whether daylight saving applies on that date. Zero
        // would claim standard time and could move a summer time by an hour.
        parts.tm_isdst = -1;
        return std::chrono::system_clock::from_time_t(std::mktime(&parts));
    }

    testing::LogCapture _capture; // keeps the test output clean
    testsupport::TempDir _temp;
    const std::filesystem::path _dataDir = _temp.path();
};

TEST_F(LogHandlerTest, NothingIsWrittenUntilInit)
{
    engine::LogSink::Info("before the file log starts");
    EXPECT_TRUE(LogHandler::file().empty());
    EXPECT_FALSE(std::filesystem::exists(_dataDir / LogHandler::folder));
}

// The date and time parts are zero-padded and joined with dashes. Init creates the folder itself,
// before the first line is logged.
TEST_F(LogHandlerTest, InitNamesTheFileAfterTheLocalStartTimeUnderLogs)
{
    LogHandler::Init(LocalTime(2026, 3, 7, 9, 5, 4));
    EXPECT_EQ(LogHandler::file(), _dataDir / "logs" / "app_2026-03-07_09-05-04.log");
    EXPECT_TRUE(std::filesystem::is_directory(_dataDir / "logs"));
}

TEST_F(LogHandlerTest, EachLineIsStampedWithMillisecondsAndEndsWithCrLf)
{
    LogHandler::Init();
    engine::LogSink::Info("first line");
    engine::LogSink::Warning("second line");
    const auto lines = SplitLines(ReadAll(LogHandler::file()));
    ASSERT_EQ(lines.size(), 2u);
    // The capture group takes the text after the stamp, so the message is compared without
    // depending on the clock.
    const std::regex stamped(R"(\[\d{2}:\d{2}:\d{2}\.\d{3}\] (.*))");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[0], match, stamped)) << lines[0];
    EXPECT_EQ(match[1], "first line");
    ASSERT_TRUE(std::regex_match(lines[1], match, stamped)) << lines[1];
    EXPECT_EQ(match[1], "second line");
}

TEST_F(LogHandlerTest, AnExceptionIsFollowedByItsStackTraceAndABlankLine)
{
    LogHandler::Init();
    engine::LogSink::Write(engine::LogKind::Exception, "it broke", "at Frame()\nat Main()");
    engine::LogSink::Error("an error carries no trace");
    const std::string text = ReadAll(LogHandler::file());
    // The message ends with "\r\n", the trace keeps its own "\n" breaks, and two more "\r\n" close
    // it and add the blank line. The final bracket belongs to the stamp of the next entry.
    EXPECT_NE(text.find("] it broke\r\nat Frame()\nat Main()\r\n\r\n["), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - std::string("] an error carries no trace\r\n").size()),
        "] an error carries no trace\r\n");
}

TEST_F(LogHandlerTest, TwoRunsStartedInDifferentSecondsWriteTwoFiles)
{
    LogHandler::Init(LocalTime(2026, 3, 7, 9, 5, 4));
    engine::LogSink::Info("run one");
    const auto first = LogHandler::file();
    // A second Init in one process plays the part of a second run. The times differ by one second,
    // the finest unit in the name, which is enough for a separate file.
    LogHandler::Init(LocalTime(2026, 3, 7, 9, 5, 5));
    engine::LogSink::Info("run two");
    const auto second = LogHandler::file();

    ASSERT_NE(first, second);
    const auto firstText = ReadAll(first);
    const auto secondText = ReadAll(second);
    EXPECT_NE(firstText.find("run one"), std::string::npos);
    EXPECT_EQ(firstText.find("run two"), std::string::npos);
    EXPECT_NE(secondText.find("run two"), std::string::npos);
    // The second Init did not add a second listener.
    EXPECT_EQ(SplitLines(secondText).size(), 1u);
}

TEST_F(LogHandlerTest, LinesFromManyThreadsAreAllPresentAndWhole)
{
    LogHandler::Init();
    constexpr int Threads = 8;
    constexpr int LinesPerThread = 500;
    // Long lines, so that appends that were not serialised would tear them.
    const std::string padding(300, 'x');
    {
        // The inner scope matters: each jthread joins when the vector is destroyed, so the file is
        // read only after the last line was written. It also keeps the reference to padding valid
        // for as long as the threads use it.
        std::vector<std::jthread> writers;
        for (int thread = 0; thread < Threads; ++thread) {
            writers.emplace_back([thread, &padding] {
                for (int line = 0; line < LinesPerThread; ++line)
                    engine::LogSink::Info(
                        "t" + std::to_string(thread) + " l" + std::to_string(line) + " " + padding);
            });
        }
    }
    const auto lines = SplitLines(ReadAll(LogHandler::file()));
    ASSERT_EQ(lines.size(), static_cast<size_t>(Threads * LinesPerThread));
    // Exactly 300 padding characters are required, so a line cut short or mixed with another fails
    // to match.
    const std::regex whole(R"(\[\d{2}:\d{2}:\d{2}\.\d{3}\] (t\d+ l\d+) x{300})");
    std::set<std::string> seen;
    for (const auto& line : lines) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, whole)) << line;
        seen.insert(match[1]);
    }
    // Each thread and line number pair occurs once, so 8 * 500 = 4000 distinct pairs show that
    // nothing was lost or written twice.
    EXPECT_EQ(seen.size(), static_cast<size_t>(Threads * LinesPerThread));
    EXPECT_EQ(LogHandler::droppedLines(), 0);
}

TEST_F(LogHandlerTest, AFileThatCannotBeWrittenLosesItsLinesAndNothingElse)
{
    LogHandler::Init();
    // A directory where the file should be: every append fails.
    std::filesystem::create_directories(LogHandler::file());
    engine::LogSink::Info("lost");
    engine::LogSink::Info("lost too");
    // Each failed append is counted, and logging carries on without an exception reaching the
    // caller.
    EXPECT_EQ(LogHandler::droppedLines(), 2);
    EXPECT_TRUE(_capture.Contains("lost too")); // the engine's own log still has it
}

} // namespace
} // namespace podium
