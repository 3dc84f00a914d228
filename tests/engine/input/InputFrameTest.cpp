/*
 * Checks what code in the updates phase reads from Input when frames are run on a real engine
 * instead of the headless app. A hook in that phase writes down the state of one key in every
 * frame, and the tests compare those records with the events they queued. Input is static and
 * outlives a single test, so it is reset before and after each one.
 */
#include "engine/core/Engine.h"
#include "engine/core/FrameLoop.h"
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include <memory>

namespace engine {
namespace {

// Input installed in a real engine: what a component's update reads in each frame.
class InputFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Input::ResetForTesting();
        _engine = std::make_unique<Engine>();
        Input::Install();
        Input::Install(); // a second call adds nothing
        // Each frame adds three characters for held, pressed and released, with a dash for no:
        // "HP-" is a key that went down in this frame.
        FrameLoop::AddPhaseHook(Phase::Updates, [this] {
            _seen.push_back(std::string(Input::keyHeld(Key::Escape) ? "H" : "-")
                + (Input::keyPressed(Key::Escape) ? "P" : "-")
                + (Input::keyReleased(Key::Escape) ? "R" : "-"));
        });
    }
    void TearDown() override
    {
        _engine.reset();
        Input::ResetForTesting();
    }
    void Frame() { FrameLoop::RunFrame(FrameLoop::NominalDelta); }

    std::unique_ptr<Engine> _engine;
    std::vector<std::string> _seen;
};

// Pressed and released last one frame each, while held stays on from the press up to the release.
TEST_F(InputFrameTest, UpdatesReadWhatPhaseZeroTookIn)
{
    Input::QueueKey(Key::Escape, ButtonAction::Down);
    Frame();
    Frame();
    Input::QueueKey(Key::Escape, ButtonAction::Up);
    Frame();
    EXPECT_EQ(_seen, (std::vector<std::string> { "HP-", "H--", "--R" }));
}

// After the resume, key, button and touch each report a release although no up event was queued.
// It lasts one frame, and then the touch is gone from the list.
TEST_F(InputFrameTest, APauseLetsGoOfEverythingHeld)
{
    Input::QueueKey(Key::Escape, ButtonAction::Down);
    Input::QueueMouseButton(MouseButton::Left, ButtonAction::Down);
    Input::QueueTouch(1, TouchPhase::Down, { 5, 5 });
    Frame();
    FrameLoop::Pause();
    FrameLoop::Resume();
    Frame();
    EXPECT_EQ(_seen.back(), "--R");
    EXPECT_TRUE(Input::mouseReleased(MouseButton::Left));
    ASSERT_EQ(Input::touches().size(), 1u);
    EXPECT_EQ(Input::touches()[0].phase, TouchPhase::Up);
    Frame();
    EXPECT_EQ(_seen.back(), "---");
    EXPECT_TRUE(Input::touches().empty());
}

// Input has to be installed again for the new engine. The recording hook from SetUp is not added
// again, so the key is read directly.
TEST_F(InputFrameTest, ANewEngineGetsTheHookAgain)
{
    _engine.reset();
    _engine = std::make_unique<Engine>();
    Input::Install();
    Input::QueueKey(Key::Escape, ButtonAction::Down);
    FrameLoop::RunFrame(FrameLoop::NominalDelta);
    EXPECT_TRUE(Input::keyHeld(Key::Escape));
}

} // namespace
} // namespace engine
