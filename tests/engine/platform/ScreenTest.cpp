/*
 * Pins down when Screen's size changes and who hears of it. SetSize and setOrientation leave the
 * size alone until BeginFrame applies them, while SetSizeNow takes effect at once and serves to
 * set a starting size. Screen is static state, so the fixture resets it around each test, and the
 * table test resets it again for each row.
 */
#include "engine/platform/Screen.h"

#include "engine/core/Engine.h"
#include "engine/core/FrameLoop.h"

#include <gtest/gtest.h>

#include <memory>

namespace engine {
namespace {

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override { Screen::ResetForTesting(); }
    void TearDown() override { Screen::ResetForTesting(); }
};

TEST_F(ScreenTest, OrientationRequestsSwapTheSizeOnlyWhenTheAspectDisagrees)
{
    using O = ScreenOrientation;
    // The last field is the orientation derived from the resulting size, not the request. A
    // 1000x1000 screen asked for Portrait keeps its size, since swapping equal sides changes
    // nothing, and still reports LandscapeLeft.
    struct Case {
        const char* name;
        ScreenSize start;
        O request;
        ScreenSize expected;
        O current;
    };
    const Case cases[] = {
        { "portrait to landscape", { 1080, 1920 }, O::LandscapeLeft, { 1920, 1080 }, O::LandscapeLeft },
        { "portrait to landscape right", { 1080, 1920 }, O::LandscapeRight, { 1920, 1080 },
            O::LandscapeRight },
        { "landscape to portrait", { 1920, 1080 }, O::Portrait, { 1080, 1920 }, O::Portrait },
        { "landscape to upside down", { 1920, 1080 }, O::PortraitUpsideDown, { 1080, 1920 },
            O::PortraitUpsideDown },
        { "portrait stays portrait", { 1080, 1920 }, O::Portrait, { 1080, 1920 }, O::Portrait },
        { "landscape stays landscape", { 1920, 1080 }, O::LandscapeLeft, { 1920, 1080 }, O::LandscapeLeft },
        { "auto leaves portrait", { 1080, 1920 }, O::Auto, { 1080, 1920 }, O::Portrait },
        { "auto leaves landscape", { 1920, 1080 }, O::Auto, { 1920, 1080 }, O::LandscapeLeft },
        { "a square counts as landscape", { 1000, 1000 }, O::Portrait, { 1000, 1000 }, O::LandscapeLeft },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Screen::ResetForTesting();
        Screen::SetSizeNow(test.start.width, test.start.height);
        Screen::setOrientation(test.request);
        // The request itself can be read back at once, before the size follows it.
        EXPECT_EQ(Screen::orientation(), test.request);
        // Nothing changes before the frame's begin phase.
        EXPECT_EQ(Screen::width(), test.start.width);
        EXPECT_EQ(Screen::height(), test.start.height);
        Screen::BeginFrame();
        EXPECT_EQ(Screen::width(), test.expected.width);
        EXPECT_EQ(Screen::height(), test.expected.height);
        EXPECT_EQ(Screen::currentOrientation(), test.current);
        const auto request = Screen::TakeWindowRequest();
        // The window is asked to resize only when the sides were swapped: 1080x1920 to 1920x1080
        // leaves a request, portrait to portrait leaves none. Taking the request also clears it,
        // so a second take finds nothing.
        EXPECT_EQ(request.has_value(), test.start != test.expected);
        EXPECT_FALSE(Screen::TakeWindowRequest().has_value());
    }
}

TEST_F(ScreenTest, RequestsWithinOneFrameCompose)
{
    Screen::SetSizeNow(1080, 1920);
    // The later request cancels the earlier one. If Portrait were ignored because the current size
    // is already portrait, the frame would end at 1920x1080.
    Screen::setOrientation(ScreenOrientation::LandscapeLeft);
    Screen::setOrientation(ScreenOrientation::Portrait);
    Screen::BeginFrame();
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::height(), 1920);
}

TEST_F(ScreenTest, SizeChangesApplyAtTheNextBeginAndAreAnnouncedOnce)
{
    int announcements = 0;
    Screen::sizeChanged().Subscribe([&] { ++announcements; });
    Screen::SetSizeNow(1080, 1920);
    Screen::SetSize(800, 600);
    Screen::SetSize(1024, 768); // the last report wins
    EXPECT_EQ(Screen::width(), 1080);
    Screen::BeginFrame();
    EXPECT_EQ(Screen::width(), 1024);
    EXPECT_EQ(Screen::height(), 768);
    EXPECT_EQ(announcements, 1);
    Screen::BeginFrame();
    // Neither a frame with nothing pending nor a report that repeats the size in force counts as a
    // change, so the total stays at one.
    Screen::SetSize(1024, 768);
    Screen::BeginFrame();
    EXPECT_EQ(announcements, 1);
    // A zero size is dropped rather than applied, so 1024 stays.
    Screen::SetSize(0, 0); // a minimised window
    Screen::BeginFrame();
    EXPECT_EQ(Screen::width(), 1024);
}

TEST_F(ScreenTest, KeepAwakeIsTheNeverSleepTimeout)
{
    // There is one setting behind both pairs of accessors: keepAwake writes the timeout, and
    // writing the timeout changes what keepAwake returns.
    EXPECT_EQ(Screen::sleepTimeout(), Screen::SystemSetting);
    Screen::setKeepAwake(true);
    EXPECT_EQ(Screen::sleepTimeout(), Screen::NeverSleep);
    EXPECT_TRUE(Screen::keepAwake());
    Screen::setSleepTimeout(Screen::SystemSetting);
    EXPECT_FALSE(Screen::keepAwake());
    Screen::setFullScreen(true);
    EXPECT_TRUE(Screen::fullScreen());
}

TEST_F(ScreenTest, InAnEngineTheNewSizeIsInPlaceBeforeTheUpdates)
{
    auto engine = std::make_unique<Engine>();
    Screen::SetSizeNow(1080, 1920);
    // After Install, RunFrame applies pending sizes by itself; the test makes no BeginFrame call.
    Screen::Install();
    std::vector<int32_t> widths;
    FrameLoop::AddPhaseHook(Phase::Updates, [&] { widths.push_back(Screen::width()); });
    Screen::setOrientation(ScreenOrientation::LandscapeLeft);
    FrameLoop::RunFrame(FrameLoop::NominalDelta);
    Screen::SetSize(1000, 1500);
    FrameLoop::RunFrame(FrameLoop::NominalDelta);
    // The first frame turns 1080x1920 into 1920x1080. The second takes the reported 1000x1500 as
    // it is: the earlier landscape request does not turn it again.
    EXPECT_EQ(widths, (std::vector<int32_t> { 1920, 1000 }));
    // Locals are destroyed in reverse order, so without this widths would go while the engine was
    // still alive.
    engine.reset();
}

} // namespace
} // namespace engine
