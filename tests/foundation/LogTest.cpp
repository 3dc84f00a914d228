/*
 * Checks the level gates and the writers of Log, which work independently. Setting a level changes
 * what the gates report, while a writer always puts its line into the engine log, where LogCapture
 * picks it up. Code that logs is therefore expected to test a gate before it calls the matching
 * writer.
 */
#include "foundation/Log.h"

#include "LogCapture.h"
#include "support/AppStatics.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace podium {
namespace {

class LogTest : public ::testing::Test {
protected:
    // The level is static, so one left behind here would change the gates seen by later tests.
    void TearDown() override { testing::ResetAppStatics(); }
};

TEST_F(LogTest, DefaultLevelIsDebug)
{
    Log::ResetForTesting();
    EXPECT_EQ(Log::level(), Log::Level::Debug);
    EXPECT_FALSE(Log::canTrace);
    EXPECT_TRUE(Log::canDebug);
    EXPECT_TRUE(Log::canInfo);
    EXPECT_TRUE(Log::canWarning);
    EXPECT_TRUE(Log::canError);
}

// A gate is open when the level is at or beyond its own, so Error opens only the error gate and
// Trace opens all five. At Fatal they are all closed.
TEST_F(LogTest, EachGateOpensOnlyAboveItsThreshold)
{
    struct Case {
        Log::Level level;
        bool trace, debug, info, warning, error;
    };
    const Case cases[] = {
        { Log::Level::Fatal, false, false, false, false, false },
        { Log::Level::Error, false, false, false, false, true },
        { Log::Level::Warning, false, false, false, true, true },
        { Log::Level::Info, false, false, true, true, true },
        { Log::Level::Debug, false, true, true, true, true },
        { Log::Level::Trace, true, true, true, true, true },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(static_cast<int>(test.level));
        Log::setLevel(test.level);
        EXPECT_EQ(static_cast<bool>(Log::canTrace), test.trace);
        // A gate can be called as well as converted to bool; this line covers the call form.
        EXPECT_EQ(Log::canDebug(), test.debug);
        EXPECT_EQ(static_cast<bool>(Log::canInfo), test.info);
        EXPECT_EQ(static_cast<bool>(Log::canWarning), test.warning);
        EXPECT_EQ(static_cast<bool>(Log::canError), test.error);
    }
}

TEST_F(LogTest, EveryWriterWritesItsWordAtTheEnginesInfoLevel)
{
    struct Case {
        void (*writer)(std::string_view);
        const char* line;
    };
    const Case cases[] = {
        { &Log::Trace, "[TRACE] [Cache] File [a]" },
        { &Log::Debug, "[DEBUG] [Cache] File [a]" },
        { &Log::Info, "[INFO] [Cache] File [a]" },
        { &Log::Warning, "[WARNING] [Cache] File [a]" },
        { &Log::Error, "[ERROR] [Cache] File [a]" },
        { &Log::Fatal, "[FATAL] [Cache] File [a]" },
    };
    // The writers do not look at the level: the call sites test the gates.
    Log::setLevel(Log::Level::Fatal);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.line);
        // A fresh capture for each case, so exactly one line is expected each time.
        testing::LogCapture capture;
        test.writer("[Cache] File [a]");
        const auto lines = capture.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text, test.line);
        // Even Error and Fatal arrive as Info, so the severity is carried only by the word in the
        // text.
        EXPECT_EQ(lines[0].kind, engine::LogKind::Info);
    }
}

TEST_F(LogTest, AnEmptyTextStillWritesALine)
{
    testing::LogCapture capture;
    Log::Error("");
    const auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 1u);
    // The prefix and its trailing space are written even with nothing after them.
    EXPECT_EQ(lines[0].text, "[ERROR] ");
}

} // namespace
} // namespace podium
