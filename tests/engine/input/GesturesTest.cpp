/*
 * Feeds touches, wheel steps and mouse events into a headless app and checks the pinch factor, the
 * pan delta and the finger list they produce. Injected events count from the next stepped frame,
 * and each value describes that one frame against the one before it. When nothing comparable
 * happened, the values are neutral: a factor of 1 and a delta of zero. The mouse goes through the
 * same finger list as touches, so both are checked in the same way.
 */
#include "engine/input/Gestures.h"

#include "engine/input/Input.h"
#include "engine/testing/HeadlessApp.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

using testing::HeadlessApp;
using testing::PointerAction;

// Allows for the rounding in square roots and powers; factors that must be neutral are mostly
// checked more strictly.
constexpr float Tolerance = 1e-4f;

// The factor is the new distance between the fingers over the old one. In the diagonal case the
// distance grows from 50 to 100, which gives 2; in the third case both fingers move alike, the
// distance stays 100 and the factor is 1.
TEST(GesturesPinch, IsTheRatioOfSpreadsWhileTheSameFingersStayDown)
{
    struct Case {
        const char* name;
        // Finger 1 goes from a0 to a1 and finger 2 from b0 to b1.
        Vec2 a0, b0, a1, b1;
        float factor;
    };
    const Case cases[] = {
        { "apart to twice", { 100, 100 }, { 200, 100 }, { 50, 100 }, { 250, 100 }, 2.0f },
        { "together to half", { 100, 100 }, { 300, 100 }, { 150, 100 }, { 250, 100 }, 0.5f },
        { "moved together, same spread", { 100, 100 }, { 200, 100 }, { 150, 300 }, { 250, 300 }, 1.0f },
        { "diagonal", { 0, 0 }, { 30, 40 }, { 0, 0 }, { 60, 80 }, 2.0f },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        HeadlessApp app;
        app.InjectTouch(1, TouchPhase::Down, test.a0);
        app.InjectTouch(2, TouchPhase::Down, test.b0);
        app.StepFrame();
        EXPECT_EQ(Gestures::FingerCount(), 2);
        EXPECT_FLOAT_EQ(Gestures::PinchFactor(), 1.0f); // the set just changed
        app.InjectTouch(1, TouchPhase::Moved, test.a1);
        app.InjectTouch(2, TouchPhase::Moved, test.b1);
        app.StepFrame();
        EXPECT_NEAR(Gestures::PinchFactor(), test.factor, Tolerance);
        // The factor covers one frame and does not build up, so a frame without movement brings it
        // back to 1.
        app.StepFrame(); // held still
        EXPECT_NEAR(Gestures::PinchFactor(), 1.0f, Tolerance);
    }
}

// A single finger has no distance to compare, however far it moves.
TEST(GesturesPinch, IsOneWhenTheFingerSetChangesOrHasOneFinger)
{
    HeadlessApp app;
    app.InjectTouch(1, TouchPhase::Down, { 100, 100 });
    app.StepFrame();
    app.InjectTouch(1, TouchPhase::Moved, { 300, 100 });
    app.StepFrame();
    EXPECT_FLOAT_EQ(Gestures::PinchFactor(), 1.0f);
    // A second finger lands while the first moves: the spread jumps but the set changed.
    app.InjectTouch(1, TouchPhase::Moved, { 100, 100 });
    app.InjectTouch(2, TouchPhase::Down, { 500, 100 });
    app.StepFrame();
    EXPECT_FLOAT_EQ(Gestures::PinchFactor(), 1.0f);
    // One lifts: its Up frame no longer counts it.
    app.InjectTouch(2, TouchPhase::Up, { 500, 100 });
    app.StepFrame();
    EXPECT_EQ(Gestures::FingerCount(), 1);
    EXPECT_FLOAT_EQ(Gestures::PinchFactor(), 1.0f);
}

// The factor is 1.1 to the power of steps times sensitivity: 3 steps at 1 give 1.331, -4 steps at
// 0.5 give about 0.826, and a sensitivity of 0 switches the wheel off with a factor of 1.
TEST(GesturesPinch, WheelStepsScaleByOnePointOnePerWeightedStep)
{
    struct Case {
        float steps;
        float sensitivity;
    };
    const Case cases[] = { { 1, 1 }, { -1, 1 }, { 3, 1 }, { 2, 0.5f }, { -4, 0.5f }, { 1, 0 } };
    HeadlessApp app;
    for (const auto& test : cases) {
        SCOPED_TRACE(::testing::Message() << test.steps << " steps at " << test.sensitivity);
        app.InjectWheel(test.steps);
        app.StepFrame();
        EXPECT_NEAR(Gestures::PinchFactor(test.sensitivity), std::pow(1.1f, test.steps * test.sensitivity),
            Tolerance);
        // The app is shared by all cases, so the steps must be used up within one frame or they
        // would spill into the next case.
        app.StepFrame();
        EXPECT_FLOAT_EQ(Gestures::PinchFactor(test.sensitivity), 1.0f);
    }
}

// The fingers go from 100 to 200 apart, a factor of 2, and one wheel step at sensitivity 2 adds
// 1.1 squared, about 2.42 together. The sensitivity applies to the wheel only, not to the touches.
TEST(GesturesPinch, WheelMultipliesATouchPinch)
{
    HeadlessApp app;
    Gestures::FingerCount(); // the first use starts the tracking, as a per-frame poller's would
    app.InjectTouch(1, TouchPhase::Down, { 100, 100 });
    app.InjectTouch(2, TouchPhase::Down, { 200, 100 });
    app.StepFrame();
    app.InjectTouch(2, TouchPhase::Moved, { 300, 100 });
    app.InjectWheel(1);
    app.StepFrame();
    EXPECT_NEAR(Gestures::PinchFactor(2.0f), 2.0f * std::pow(1.1f, 2.0f), Tolerance);
}

// A finger that has just landed has no earlier position. If finger 2 were counted in its first
// frame, the delta (10, 20) would be halved to (5, 10).
TEST(GesturesPan, AveragesTheDeltasOfFingersDownInBothFrames)
{
    HeadlessApp app;
    app.InjectTouch(1, TouchPhase::Down, { 100, 100 });
    app.StepFrame();
    EXPECT_EQ(Gestures::PanDelta(), Vec2 {}); // new finger: nothing to pan yet
    app.InjectTouch(1, TouchPhase::Moved, { 110, 120 });
    app.InjectTouch(2, TouchPhase::Down, { 400, 400 });
    app.StepFrame();
    EXPECT_EQ(Gestures::PanDelta(), (Vec2 { 10, 20 })); // finger 2 is new this frame
    app.InjectTouch(1, TouchPhase::Moved, { 120, 120 });
    app.InjectTouch(2, TouchPhase::Moved, { 400, 430 });
    app.StepFrame();
    // Finger 1 moved by (10, 0) and finger 2 by (0, 30); the average is (5, 15).
    EXPECT_EQ(Gestures::PanDelta(), (Vec2 { 5, 15 }));
}

TEST(GesturesMouse, LeftButtonIsOneFingerAndCtrlAddsAMirroredOne)
{
    HeadlessApp app;
    app.InjectPointer(PointerAction::Move, { 500, 500 });
    app.StepFrame();
    EXPECT_EQ(Gestures::FingerCount(), 0); // hovering is no finger
    app.InjectPointer(PointerAction::Down, { 500, 500 });
    app.StepFrame();
    // Stops the test here if the count is wrong, because the next line indexes the list.
    ASSERT_EQ(Gestures::FingerCount(), 1);
    EXPECT_EQ(Gestures::Fingers()[0].id, Gestures::MouseFingerId);
    app.InjectPointer(PointerAction::Move, { 520, 510 });
    app.StepFrame();
    EXPECT_EQ(Gestures::PanDelta(), (Vec2 { 20, 10 }));

    app.InjectKey(Key::LeftControl, ButtonAction::Down);
    app.StepFrame();
    ASSERT_EQ(Gestures::FingerCount(), 2);
    EXPECT_EQ(Gestures::Fingers()[1].id, Gestures::MirroredFingerId);
    // Each coordinate is twice the press point minus the mouse: 2 * 500 - 520 = 480 and 2 * 500 -
    // 510 = 490.
    EXPECT_EQ(Gestures::Fingers()[1].position, (Vec2 { 480, 490 })); // mirrored about the press point
    EXPECT_FLOAT_EQ(Gestures::PinchFactor(), 1.0f); // the second finger just came

    // Dragging away from the press point doubles the distance: a pinch of 2.
    app.InjectPointer(PointerAction::Move, { 540, 520 });
    app.StepFrame();
    // The mouse goes from (20, 10) to (40, 20) away from the press point, and its mirror image
    // does the same on the other side.
    EXPECT_NEAR(Gestures::PinchFactor(), 2.0f, Tolerance);
    EXPECT_EQ(Gestures::PanDelta(), Vec2 {}); // the mirrored deltas cancel

    app.InjectPointer(PointerAction::Up, { 540, 520 });
    app.StepFrame();
    EXPECT_EQ(Gestures::FingerCount(), 0);
}

// The mouse button is held at the same time, yet only the touch is listed, under its own id.
TEST(GesturesMouse, TouchesWinOverTheMouse)
{
    HeadlessApp app;
    app.InjectPointer(PointerAction::Down, { 10, 10 });
    app.InjectTouch(3, TouchPhase::Down, { 700, 700 });
    app.StepFrame();
    ASSERT_EQ(Gestures::FingerCount(), 1);
    EXPECT_EQ(Gestures::Fingers()[0].id, 3);
}

} // namespace
} // namespace engine
