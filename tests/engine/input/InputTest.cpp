/*
 * Drives the static input state the way a frame loop would: events are queued, BeginFrame turns
 * them into the state of that frame, and the getters are read back. Button behaviour is described
 * once as a table of event strings and run through both the key and the mouse button calls. Touch
 * behaviour has its own table, whose result is flattened into text so that a whole frame compares
 * as one string. The remaining tests cover consuming a press, codes outside the enums, the
 * pointer, per-frame deltas and the two switches. Because the state is shared by the whole
 * process, it is reset around each test and again before each table row.
 */
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include <sstream>

namespace engine {
namespace {

// Input is used through static calls, so a key left held or a finger left down would leak into the
// next test. Resetting in SetUp as well as TearDown also covers state left behind by code outside
// this fixture.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override { Input::ResetForTesting(); }
    void TearDown() override { Input::ResetForTesting(); }
};

// Frames of events for one button ('D' down, 'U' up), and after each frame the state read back as
// held / pressed / released ("HPR", '-' for a flag that is off).
struct LatchCase {
    const char* name;
    // One string per frame. Its letters are queued from left to right, and an empty string is a
    // frame in which nothing happens.
    std::vector<const char*> frames;
    // Needs at least as many entries as frames, since RunLatchCases indexes both with the same
    // counter.
    std::vector<const char*> expected;
};

// Held is the state after the last event of the frame, while pressed and released record that a
// change happened during it. "DU" from rest therefore reads "-PR": the button ends up, yet both
// changes are seen. "UD" on a held button reads "HPR". A down while down or an up while up changes
// nothing and sets no flag.
const LatchCase LatchCases[] = {
    { "press, then hold", { "D", "" }, { "HP-", "H--" } },
    { "press and release in one frame", { "DU", "" }, { "-PR", "---" } },
    { "release a frame later", { "D", "U", "" }, { "HP-", "--R", "---" } },
    { "repeated downs are not presses", { "D", "D", "DD" }, { "HP-", "H--", "H--" } },
    { "a release without a press", { "U" }, { "---" } },
    { "release and press again while held", { "D", "UD" }, { "HP-", "HPR" } },
    { "press, release, press in one frame", { "DUD", "" }, { "HPR", "H--" } },
};

// The caller supplies how to queue an action and how to read the three flags, so keys and mouse
// buttons are held to the same table. Read has to give a std::string, as Flags does, for the
// comparison with the expected C string to be by content.
template <typename Queue, typename Read> void RunLatchCases(Queue queue, Read read)
{
    for (const auto& test : LatchCases) {
        SCOPED_TRACE(test.name);
        // Some rows end with the button still held, such as "press, then hold". Without a reset,
        // the first "D" of the next row would count as a repeat and not as a press.
        Input::ResetForTesting();
        for (size_t frame = 0; frame < test.frames.size(); ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            for (const char* event = test.frames[frame]; *event; ++event)
                queue(*event == 'D' ? ButtonAction::Down : ButtonAction::Up);
            // Runs for empty frames too. That is what clears pressed and released while held stays
            // on.
            Input::BeginFrame();
            EXPECT_EQ(read(), test.expected[frame]);
        }
    }
}

// The letter order must match the expected strings in LatchCases. Wrapping the first literal in
// std::string makes each + a concatenation; two plain literals cannot be added.
std::string Flags(bool held, bool pressed, bool released)
{
    return std::string(held ? "H" : "-") + (pressed ? "P" : "-") + (released ? "R" : "-");
}

TEST_F(InputTest, KeysLatchOncePerFrame)
{
    RunLatchCases([](ButtonAction action) { Input::QueueKey(Key::Escape, action); },
        [] {
            return Flags(
                Input::keyHeld(Key::Escape), Input::keyPressed(Key::Escape), Input::keyReleased(Key::Escape));
        });
}

TEST_F(InputTest, MouseButtonsLatchOncePerFrame)
{
    RunLatchCases([](ButtonAction action) { Input::QueueMouseButton(MouseButton::Right, action); },
        [] {
            return Flags(Input::mouseHeld(MouseButton::Right), Input::mousePressed(MouseButton::Right),
                Input::mouseReleased(MouseButton::Right));
        });
}

// Queues one event of each of five kinds and reads them on both sides of a single BeginFrame. The
// getters must still show the reset state before it, so code running during a frame sees one
// unchanging picture.
TEST_F(InputTest, NothingChangesUntilTheFrameBegins)
{
    Input::QueueKey(Key::A, ButtonAction::Down);
    Input::QueueMouseButton(MouseButton::Left, ButtonAction::Down);
    Input::QueueMouseMove({ 5, 6 });
    Input::QueueText("x");
    Input::QueueTouch(1, TouchPhase::Down, { 1, 1 });
    EXPECT_FALSE(Input::keyHeld(Key::A));
    EXPECT_FALSE(Input::mouseHeld(MouseButton::Left));
    EXPECT_EQ(Input::mousePosition(), Vec2(0, 0));
    EXPECT_EQ(Input::text(), "");
    EXPECT_TRUE(Input::touches().empty());
    Input::BeginFrame();
    EXPECT_TRUE(Input::keyHeld(Key::A));
    // A neighbouring key and another mouse button stay off, which shows that the event reached
    // only its own slot.
    EXPECT_FALSE(Input::keyHeld(Key::B));
    EXPECT_TRUE(Input::mouseHeld(MouseButton::Left));
    EXPECT_FALSE(Input::mouseHeld(MouseButton::Middle));
    EXPECT_EQ(Input::mousePosition(), Vec2(5, 6));
    EXPECT_EQ(Input::text(), "x");
    EXPECT_EQ(Input::touches().size(), 1u);
}

TEST_F(InputTest, AConsumedPressIsGoneForLaterReadersOfThatFrameOnly)
{
    Input::QueueKey(Key::Escape, ButtonAction::Down);
    Input::BeginFrame();
    // The first call reports the press and clears it, so a second reader gets false. Held is a
    // separate flag and survives.
    EXPECT_TRUE(Input::ConsumeKeyPress(Key::Escape));
    EXPECT_FALSE(Input::ConsumeKeyPress(Key::Escape));
    EXPECT_FALSE(Input::keyPressed(Key::Escape));
    EXPECT_TRUE(Input::keyHeld(Key::Escape));
    EXPECT_FALSE(Input::ConsumeKeyPress(Key::Enter)); // never pressed

    // The key is still held here, so it has to go up before a down counts as a new press. The
    // earlier consumption must not swallow this one.
    Input::QueueKey(Key::Escape, ButtonAction::Up);
    Input::QueueKey(Key::Escape, ButtonAction::Down);
    Input::BeginFrame();
    EXPECT_TRUE(Input::keyPressed(Key::Escape));
    EXPECT_TRUE(Input::ConsumeKeyPress(Key::Escape));
}

TEST_F(InputTest, OutOfRangeCodesAreIgnored)
{
    // Casting an arbitrary number gives an enum value with no matching name. Queueing, applying
    // and reading it must each tolerate the value, not just the first step.
    Input::QueueKey(static_cast<Key>(100000), ButtonAction::Down);
    Input::QueueMouseButton(static_cast<MouseButton>(7), ButtonAction::Down);
    Input::BeginFrame();
    EXPECT_FALSE(Input::keyHeld(static_cast<Key>(100000)));
    EXPECT_FALSE(Input::mouseHeld(static_cast<MouseButton>(7)));
    EXPECT_STREQ(Name(static_cast<Key>(100000)), "Unknown");
    EXPECT_STREQ(Name(Key::Escape), "Escape");
    EXPECT_STREQ(Name(Key::KeypadEnter), "KeypadEnter");
}

// Writes each touch as finger:Phase@x,y in list order, separated by spaces. A move of finger 1 by
// (5, 2) to (15, 12) gives "1:Moved@15,12+5,2". An empty list gives an empty string.
std::string Describe(const std::vector<Touch>& touches)
{
    std::ostringstream out;
    for (const auto& touch : touches) {
        // The write position is 0 until something has been written, so the first touch gets no
        // leading space.
        if (out.tellp() > 0)
            out << ' ';
        out << touch.fingerId << ':' << Name(touch.phase) << '@' << touch.position.x << ','
            << touch.position.y;
        // A zero delta is left out, so an expected string without "+" also asserts that the finger
        // did not move in that frame.
        if (touch.delta != Vec2::Zero())
            out << "+" << touch.delta.x << ',' << touch.delta.y;
    }
    return out.str();
}

// A finger shows at most one phase per frame, and changes that do not fit wait for a later one.
// When finger 1 is lifted at (1,1), put down at (9,9) and moved to (9,8) in one frame, that frame
// reads "1:Up@1,1" and the next, with no new events, "1:Down@9,8".
TEST_F(InputTest, TouchesShowOneTransitionPerFrame)
{
    struct Event {
        int32_t finger;
        TouchPhase phase;
        Vec2 position;
    };
    using P = TouchPhase;
    struct Case {
        const char* name;
        std::vector<std::vector<Event>> frames;
        std::vector<const char*> expected;
    };
    const Case cases[] = {
        { "down, move, rest, up",
            { { { 1, P::Down, { 10, 10 } } }, { { 1, P::Moved, { 15, 12 } } }, {},
                { { 1, P::Up, { 15, 12 } } }, {} },
            { "1:Down@10,10", "1:Moved@15,12+5,2", "1:Held@15,12", "1:Up@15,12", "" } },
        { "moves within a frame add up",
            { { { 1, P::Down, { 0, 0 } } }, { { 1, P::Moved, { 3, 0 } }, { 1, P::Moved, { 5, 1 } } } },
            { "1:Down@0,0", "1:Moved@5,1+5,1" } },
        { "a move in the frame of the down only moves it",
            { { { 1, P::Down, { 0, 0 } }, { 1, P::Moved, { 4, 4 } } } }, { "1:Down@4,4" } },
        { "the last move before an up counts", { { { 1, P::Down, { 0, 0 } } }, { { 1, P::Up, { 2, 0 } } } },
            { "1:Down@0,0", "1:Up@2,0+2,0" } },
        { "a tap within one frame is seen down, then up",
            { { { 1, P::Down, { 7, 7 } }, { 1, P::Up, { 7, 7 } } }, {}, {} },
            { "1:Down@7,7", "1:Up@7,7", "" } },
        { "a finger lifted and put down again in one frame",
            { { { 1, P::Down, { 1, 1 } } },
                { { 1, P::Up, { 1, 1 } }, { 1, P::Down, { 9, 9 } }, { 1, P::Moved, { 9, 8 } } }, {} },
            { "1:Down@1,1", "1:Up@1,1", "1:Down@9,8" } },
        { "fingers keep the order of first contact",
            { { { 2, P::Down, { 1, 1 } }, { 5, P::Down, { 2, 2 } } }, { { 2, P::Up, { 1, 1 } } },
                { { 2, P::Down, { 3, 3 } } } },
            { "2:Down@1,1 5:Down@2,2", "2:Up@1,1 5:Held@2,2", "5:Held@2,2 2:Down@3,3" } },
        { "events of unknown fingers are dropped",
            { { { 4, P::Moved, { 1, 1 } }, { 4, P::Up, { 1, 1 } }, { 4, P::Held, { 1, 1 } } } }, { "" } },
        { "a second down of a finger that is down moves it",
            { { { 1, P::Down, { 0, 0 } } }, { { 1, P::Down, { 2, 2 } } } },
            { "1:Down@0,0", "1:Moved@2,2+2,2" } },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Several rows end with finger 1 still down. Without a reset, the opening down of the next
        // row would be taken as a move of that finger.
        Input::ResetForTesting();
        for (size_t frame = 0; frame < test.frames.size(); ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            for (const auto& event : test.frames[frame])
                Input::QueueTouch(event.finger, event.phase, event.position);
            Input::BeginFrame();
            EXPECT_EQ(Describe(Input::touches()), test.expected[frame]);
        }
    }
}

TEST_F(InputTest, PointerIsTheFirstTouchElseTheMouse)
{
    Input::QueueMouseMove({ 100, 200 });
    Input::BeginFrame();
    EXPECT_EQ(Input::pointerPosition(), Vec2(100, 200));
    // Finger 3 touches first, so it becomes the pointer and hides the mouse position set above.
    Input::QueueTouch(3, TouchPhase::Down, { 30, 40 });
    Input::QueueTouch(4, TouchPhase::Down, { 50, 60 });
    Input::BeginFrame();
    EXPECT_EQ(Input::pointerPosition(), Vec2(30, 40));
    Input::QueueTouch(3, TouchPhase::Up, { 30, 40 });
    Input::BeginFrame();
    EXPECT_EQ(Input::pointerPosition(), Vec2(30, 40)); // still listed in the frame it lifts
    // Finger 3 has now left the list and finger 4 moves up to first place, so the pointer jumps to
    // it and does not fall back to the mouse.
    Input::BeginFrame();
    EXPECT_EQ(Input::pointerPosition(), Vec2(50, 60));
}

TEST_F(InputTest, WheelMouseMotionAndTextBelongToTheirFrame)
{
    Input::QueueMouseMove({ 10, 10 });
    // Wheel steps within a frame add up per axis: 0 + 0.5 and 1 + 2 give (0.5, 3). Text pieces are
    // likewise joined in the order queued.
    Input::QueueWheel({ 0, 1 });
    Input::QueueWheel({ 0.5f, 2 });
    Input::QueueText("При");
    Input::QueueText("вет");
    Input::BeginFrame();
    EXPECT_EQ(Input::wheelDelta(), Vec2(0.5f, 3));
    EXPECT_EQ(Input::text(), "Привет");
    // The position starts at (0, 0) after a reset, so the first move counts in full.
    EXPECT_EQ(Input::mouseDelta(), Vec2(10, 10));

    Input::QueueMouseMove({ 12, 7 });
    Input::BeginFrame();
    EXPECT_EQ(Input::wheelDelta(), Vec2(0, 0));
    EXPECT_EQ(Input::text(), "");
    // Measured from the position of the previous frame: 12 - 10 and 7 - 10.
    EXPECT_EQ(Input::mouseDelta(), Vec2(2, -3));
    // With no move queued the delta drops to zero, but the position is kept.
    Input::BeginFrame();
    EXPECT_EQ(Input::mouseDelta(), Vec2(0, 0));
    EXPECT_EQ(Input::mousePosition(), Vec2(12, 7));
}

// Unlike queued events, setTouchEnabled and StopTextInput show in the getters without a
// BeginFrame, and a new frame does not turn text input off again.
TEST_F(InputTest, SwitchesAreKept)
{
    EXPECT_FALSE(Input::touchEnabled());
    Input::setTouchEnabled(true);
    EXPECT_TRUE(Input::touchEnabled());
    EXPECT_FALSE(Input::textInputActive());
    Input::StartTextInput();
    Input::BeginFrame();
    EXPECT_TRUE(Input::textInputActive());
    Input::StopTextInput();
    EXPECT_FALSE(Input::textInputActive());
}

} // namespace
} // namespace engine
