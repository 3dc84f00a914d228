/*
 * Runs the headless app harness against itself: a test builds a HeadlessApp, queues input or loads
 * a scene through it, steps frames, then reads results back through the engine's static Time,
 * Input and Screen calls or the app's own log, UI and draw list. Input and screen size changes are
 * queued and show up only after the next step, so checks placed before a StepFrame expect the old
 * state. The tests build the app as a local, and its destruction removes the data directory.
 */
#include "engine/testing/HeadlessApp.h"

#include "engine/core/FrameLoop.h"
#include "engine/core/LogSink.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Factory.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using engine::testing::HeadlessApp;
using engine::testing::PointerAction;

TEST(HeadlessAppStepping, RunForRunsCeilOfSecondsOverTheFrameTime)
{
    struct Case {
        const char* name;
        float frameTime;
        double seconds;
        int64_t frames;
    };
    // The count is seconds over frame time, rounded up: 0.02 s at 60 fps is 1.2 frames and runs 2,
    // and 1.1 s at 0.25 s per frame is 4.4 and runs 5. Zero seconds must run no frame at all.
    const Case cases[] = {
        { "one second at 60 fps", 1.0f / 60.0f, 1.0, 60 },
        { "half a second", 1.0f / 60.0f, 0.5, 30 },
        { "a little over a frame", 1.0f / 60.0f, 0.02, 2 },
        { "coarse frames", 0.25f, 1.1, 5 },
        { "nothing", 1.0f / 60.0f, 0.0, 0 },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // The app is built inside the loop because the check below compares the total frame count,
        // which has to start from zero for each case.
        HeadlessApp app;
        app.setFrameTime(test.frameTime);
        app.RunFor(test.seconds);
        EXPECT_EQ(engine::Time::frameCount(), test.frames);
    }
}

TEST(HeadlessAppStepping, FakeClockMovesOneFrameTimePerFrame)
{
    HeadlessApp app;
    app.setFrameTime(0.125f); // Exact in binary, so the clock can be compared exactly.
    const auto start = app.clock().UtcNow();
    // Six frames of 0.125 s make 0.75 s, which both the UTC clock and the real time must show.
    app.RunFrames(6);
    EXPECT_EQ(app.clock().UtcNow() - start, std::chrono::milliseconds(750));
    EXPECT_DOUBLE_EQ(engine::Time::realTime(), 0.75);
    // Moves the clock without running a frame, so real time becomes 0.75 + 2.0 although no step
    // has refreshed it.
    app.clock().AdvanceReal(2.0);
    EXPECT_DOUBLE_EQ(engine::Time::realTime(), 2.75); // Read live, between frames too.
}

TEST(HeadlessAppStepping, RunUntilStopsWhenThePredicateHoldsAndFailsTheTestAtTheBound)
{
    HeadlessApp app;
    // The bound of 100 is only a limit: the run ends as soon as the frame count reaches 7.
    EXPECT_TRUE(app.RunUntil([] { return engine::Time::frameCount() == 7; }, 100));
    EXPECT_EQ(engine::Time::frameCount(), 7);
    bool result = true;
    // The macro catches the failure that RunUntil reports, so this test still passes, and it
    // checks the message for the given fragment. The result starts as true so that the false
    // checked below can only come from the call. The 5 frames used up take the count from 7 to 12.
    EXPECT_NONFATAL_FAILURE(result = app.RunUntil([] { return false; }, 5), "within 5 frames");
    EXPECT_FALSE(result);
    EXPECT_EQ(engine::Time::frameCount(), 12);
}

TEST(HeadlessAppStepping, PumpUntilStepsWhileAnotherThreadWorksAndNamesWhatItWaitedForWhenItGivesUp)
{
    HeadlessApp app;
    std::atomic<bool> done { false };
    // The flag is atomic because the worker writes it while the main thread polls it. The worker
    // refers to the flag by reference and must be joined before the test returns, since destroying
    // a joinable std::thread ends the process.
    std::thread worker([&] { done = true; });
    EXPECT_TRUE(app.PumpUntil("the worker's flag", [&] { return done.load(); }));
    worker.join();
    bool result = true;
    // Taken just before the wait, so the later comparison counts only frames run during those 20
    // ms. How many run depends on the machine, hence a check for "more" and not for a number.
    const int32_t before = app.frameCount();
    EXPECT_NONFATAL_FAILURE(result = app.PumpUntil(
                                "a marker nobody sends", [] { return false; }, std::chrono::milliseconds(20)),
        "waiting for a marker nobody sends");
    EXPECT_FALSE(result);
    EXPECT_GT(app.frameCount(), before) << "frames run while it waits";
}

TEST(HeadlessAppDataDir, IsATemporaryDirectoryRemovedAtTheEnd)
{
    // Declared outside the block so that the path is still at hand once the app is gone.
    std::filesystem::path dir;
    {
        HeadlessApp app;
        dir = app.dataDir();
        ASSERT_TRUE(std::filesystem::is_directory(dir));
        // The temporary stream closes at the end of the statement. It leaves a file behind, so the
        // removal has to cope with a directory that is not empty.
        std::ofstream(dir / "file.txt") << "data";
    }
    EXPECT_FALSE(std::filesystem::exists(dir));
}

TEST(HeadlessAppLog, CapturesLinesWithTheirKind)
{
    HeadlessApp app;
    engine::LogSink::Info("[Test] hello");
    engine::LogSink::Error("[Test] broken");
    EXPECT_TRUE(app.log().Contains("hello"));
    EXPECT_FALSE(app.log().Contains(engine::LogKind::Error, "hello"));
    EXPECT_EQ(app.log().Count(engine::LogKind::Error), 1);
    EXPECT_EQ(app.log().Count("[Test]"), 2);
    // An ASSERT, because the next check indexes the second line and must not run on a shorter
    // list.
    ASSERT_EQ(app.log().Lines().size(), 2u);
    EXPECT_EQ(app.log().Lines()[1].kind, engine::LogKind::Error);
    // Count finds fragments; CountLine only whole lines.
    engine::LogSink::Info("[Test] hello again");
    EXPECT_EQ(app.log().Count("[Test] hello"), 2);
    EXPECT_EQ(app.log().CountLine("[Test] hello"), 1);
    EXPECT_EQ(app.log().Texts(engine::LogKind::Error), std::vector<std::string> { "[Test] broken" });
}

TEST(HeadlessAppInput, TapPressesInTheNextFrameAndReleasesInTheFrameAfter)
{
    HeadlessApp app;
    app.InjectTap({ 100.0f, 200.0f });
    app.StepFrame();
    // Pressed and released are true for one frame each, while held lasts from the press up to the
    // release.
    EXPECT_TRUE(engine::Input::mousePressed(engine::MouseButton::Left));
    EXPECT_TRUE(engine::Input::mouseHeld(engine::MouseButton::Left));
    EXPECT_EQ(engine::Input::mousePosition(), (engine::Vec2 { 100.0f, 200.0f }));
    app.StepFrame();
    EXPECT_TRUE(engine::Input::mouseReleased(engine::MouseButton::Left));
    EXPECT_FALSE(engine::Input::mouseHeld(engine::MouseButton::Left));
    app.StepFrame();
    EXPECT_FALSE(engine::Input::mouseReleased(engine::MouseButton::Left));
}

TEST(HeadlessAppInput, KeysTextAndWheelArriveAtTheNextPhaseZero)
{
    HeadlessApp app;
    app.InjectKey(engine::Key::Escape, engine::ButtonAction::Down);
    app.InjectText("ab");
    app.InjectWheel(2.0f);
    // Nothing is visible yet: injected input waits in the queue until a frame starts.
    EXPECT_FALSE(engine::Input::keyHeld(engine::Key::Escape));
    app.StepFrame();
    EXPECT_TRUE(engine::Input::keyPressed(engine::Key::Escape));
    EXPECT_EQ(engine::Input::text(), "ab");
    EXPECT_EQ(engine::Input::wheelDelta().y, 2.0f);
}

TEST(HeadlessAppScreen, StartsAt1080By1920AndSizeChangesApplyAtTheNextFrame)
{
    HeadlessApp app;
    EXPECT_EQ(engine::Screen::width(), 1080);
    EXPECT_EQ(engine::Screen::height(), 1920);
    app.SetScreenSize(1920, 1080);
    // The request alone changes nothing; the old width holds until the step.
    EXPECT_EQ(engine::Screen::width(), 1080);
    app.StepFrame();
    EXPECT_EQ(engine::Screen::width(), 1920);
    EXPECT_EQ(engine::Screen::height(), 1080);
}

TEST(HeadlessAppUi, RaycastListsTopmostFirstAndTheDrawListFollowsTheLastFrame)
{
    HeadlessApp app;
    // Front is created after Back under the same canvas, so it lies on top. The group sits on Back
    // alone and must not fade its sibling.
    app.LoadScene([](engine::Scene&) {
        engine::Canvas& canvas = engine::Factory::CreateCanvas("Canvas");
        engine::Image& back = engine::Factory::CreateImage(canvas.transform(), "Back", { 400.0f, 400.0f });
        back.sceneObject().AddComponent<engine::CanvasGroup>().setAlpha(0.5f);
        engine::Factory::CreateImage(canvas.transform(), "Front", { 100.0f, 100.0f });
    });
    // The middle of the 1080 by 1920 screen, where both images are centred.
    const engine::Vec2 centre { 540.0f, 960.0f };
    const auto hits = app.ui().Raycast(centre);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].object->name(), "Front");
    EXPECT_EQ(hits[1].object->name(), "Back");
    // 150 px right of the centre is outside Front, which reaches 50 px, but inside Back, which
    // reaches 200 px.
    EXPECT_EQ(app.ui().Raycast({ 540.0f + 150.0f, 960.0f }).size(), 1u);

    EXPECT_TRUE(app.drawList().empty()); // nothing drawn before the first frame
    app.StepFrame();
    ASSERT_EQ(app.drawList().size(), 2u);
    // The draw list runs from back to front, the reverse of the raycast order.
    EXPECT_EQ(app.drawList()[0].object->name(), "Back");
    EXPECT_FLOAT_EQ(app.drawList()[0].alpha, 0.5f);
    EXPECT_EQ(app.drawList()[1].object->name(), "Front");
    EXPECT_FLOAT_EQ(app.drawList()[1].alpha, 1.0f);
}
