/*
 * Checks how command-line arguments are split into the desktop's own options and a remainder for
 * the program. The tests go through a helper that builds an argument array as main would receive
 * it, then look at the parsed values or the error.
 */
#include "engine/backend/sdl/Desktop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::desktop::DesktopOptions;

DesktopOptions Parse(std::vector<std::string> arguments)
{
    // Stands in for the program's name in argv[0]. It is inserted before the pointers are taken,
    // because the insertion may move the strings.
    arguments.insert(arguments.begin(), "program");
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    return DesktopOptions::Parse(static_cast<int>(argv.size()), argv.data());
}

TEST(DesktopOptionsParse, TakesItsOwnOptionsAndLeavesTheRestInOrder)
{
    const auto options
        = Parse({ "--video", "clip.mp4", "--screenshot", "out.png", "--frames", "12", "--frame-stats", "x" });
    ASSERT_FALSE(options.error);
    ASSERT_TRUE(options.screenshot);
    EXPECT_EQ(options.screenshot->string(), "out.png");
    EXPECT_EQ(options.frames, 12);
    EXPECT_TRUE(options.frameStats);
    // What isn't recognised keeps its order, and the program's name is not part of it.
    EXPECT_EQ(options.rest, (std::vector<std::string> { "--video", "clip.mp4", "x" }));

    const auto none = Parse({});
    EXPECT_FALSE(none.error);
    EXPECT_FALSE(none.screenshot);
    EXPECT_FALSE(none.frames);
    EXPECT_FALSE(none.frameStats);
}

TEST(DesktopOptionsParse, RefusesMissingAndMalformedValues)
{
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        { "screenshot without a file", { "--screenshot" } },
        { "frames without a number", { "--frames" } },
        { "frames not a number", { "--frames", "ten" } },
        { "frames zero", { "--frames", "0" } },
        { "frames negative", { "--frames", "-3" } },
        { "frames with trailing text", { "--frames", "5x" } },
        { "frames past int32", { "--frames", "99999999999" } },
    };
    // The last case, 99999999999, is all digits but exceeds the int32 maximum of 2147483647.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_TRUE(Parse(test.arguments).error);
    }
}

} // namespace
