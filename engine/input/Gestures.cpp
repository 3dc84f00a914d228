/*
 * Turns the input state into a list of fingers each frame and derives a pan and a pinch by
 * comparing that list with the previous one. One static state holds both lists and the results.
 * The getters reach it through State(), which on first use under an engine hooks Update into the
 * frame loop, while Update and the test reset use Raw() directly.
 */
#include "engine/input/Gestures.h"

#include "engine/core/Engine.h"
#include "engine/core/FrameLoop.h"
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

struct GestureState {
    Engine* engine { nullptr };
    std::vector<Finger> fingers;
    std::vector<Finger> previous;
    Vec2 pressPoint;
    Vec2 pan;
    float pinch { 1.0f };
};

GestureState& Raw()
{
    static GestureState state;
    return state;
}

// Binds the gesture state to the live engine: when the instance differs from the stored one,
// everything is cleared and, if there is an engine, hooked afresh.
GestureState& State()
{
    GestureState& state = Raw();
    auto* engine = Engine::instance();
    if (state.engine == engine)
        return state;
    state = GestureState {};
    state.engine = engine;
    if (engine) {
        // After Input's own phase 0 step (order 0), so the fingers read this frame's input.
        FrameLoop::AddPhaseHook(
            Phase::Begin, [] { Gestures::Update(); }, 10);
        // The comparison leaves the state alone if it has been bound to another engine by then.
        engine->AddShutdownHook([engine] {
            if (Raw().engine == engine)
                Raw() = GestureState {};
        });
        // First used after this frame's phase 0 (or between frames): take the fingers of the input
        // state as it stands now; from the next frame on the hook keeps them.
        Gestures::Update();
    }
    return Raw();
}

const Finger* FindFinger(const std::vector<Finger>& fingers, int32_t id)
{
    auto found = std::find_if(
        fingers.begin(), fingers.end(), [id](const Finger& finger) { return finger.id == id; });
    return found == fingers.end() ? nullptr : &*found;
}

// Equal sizes and a one-way lookup are enough because an id occurs once per list.
bool SameSet(const std::vector<Finger>& a, const std::vector<Finger>& b)
{
    if (a.size() != b.size())
        return false;
    return std::all_of(a.begin(), a.end(), [&b](const Finger& finger) { return FindFinger(b, finger.id); });
}

// The list must not be empty, as its size is the divisor. Fingers at (0,0) and (10,0) have their
// centroid at (5,0) and a spread of 5.
float Spread(const std::vector<Finger>& fingers)
{
    Vec2 centroid;
    for (const auto& finger : fingers)
        centroid += finger.position;
    centroid = centroid / static_cast<float>(fingers.size());
    float total = 0.0f;
    for (const auto& finger : fingers)
        total += Distance(finger.position, centroid);
    return total / static_cast<float>(fingers.size());
}

std::vector<Finger> CurrentFingers(GestureState& state)
{
    std::vector<Finger> fingers;
    for (const auto& touch : Input::touches()) {
        if (touch.phase != TouchPhase::Up)
            fingers.push_back(Finger { touch.fingerId, touch.position, touch.delta });
    }
    if (!fingers.empty())
        return fingers;
    // Kept for the whole drag, as the centre the mirrored finger is reflected through.
    if (Input::mousePressed(MouseButton::Left))
        state.pressPoint = Input::mousePosition();
    if (!Input::mouseHeld(MouseButton::Left))
        return fingers;
    const Vec2 position = Input::mousePosition();
    const Vec2 delta = Input::mouseDelta();
    fingers.push_back(Finger { Gestures::MouseFingerId, position, delta });
    // Pressed at (100,100) and dragged to (130,100), the mouse puts the mirrored finger at
    // (70,100). The negated delta cancels the mouse's own in the mean, so a steady Ctrl drag
    // pinches without panning.
    if (Input::keyHeld(Key::LeftControl) || Input::keyHeld(Key::RightControl))
        fingers.push_back(Finger { Gestures::MirroredFingerId, state.pressPoint * 2.0f - position, -delta });
    return fingers;
}

} // namespace

void Gestures::Update()
{
    GestureState& state = Raw();
    state.previous = std::move(state.fingers);
    state.fingers = CurrentFingers(state);
    Vec2 pan;
    int32_t panCount = 0;
    for (const auto& finger : state.fingers) {
        // A finger that has just appeared does not count; two kept fingers with deltas (4,0) and
        // (2,0) give a pan of (3,0).
        if (FindFinger(state.previous, finger.id)) {
            pan += finger.delta;
            ++panCount;
        }
    }
    state.pan = panCount > 0 ? pan / static_cast<float>(panCount) : Vec2 {};
    state.pinch = 1.0f;
    if (state.fingers.size() >= 2 && SameSet(state.fingers, state.previous)) {
        const float before = Spread(state.previous);
        // Fingers that all sat on one spot had spread 0 and leave the pinch at 1. A spread growing
        // from 5 to 10 gives 2.
        if (before > 0.0f)
            state.pinch = Spread(state.fingers) / before;
    }
}

// The reference is to the state's own list, which the next Update replaces.
const std::vector<Finger>& Gestures::Fingers()
{
    return State().fingers;
}

int32_t Gestures::FingerCount()
{
    return static_cast<int32_t>(State().fingers.size());
}

Vec2 Gestures::PanDelta()
{
    return State().pan;
}

// The wheel is read at the call, not stored by Update. With sensitivity 1, two steps multiply the
// pinch by 1.21 and one step back by about 0.91.
float Gestures::PinchFactor(float wheelSensitivity)
{
    const float pinch = State().pinch;
    const float steps = Input::wheelDelta().y;
    if (steps == 0.0f)
        return pinch;
    return pinch * std::pow(WheelStepFactor, steps * wheelSensitivity);
}

void Gestures::ResetForTesting()
{
    GestureState& state = Raw();
    state.fingers.clear();
    state.previous.clear();
    state.pan = {};
    state.pinch = 1.0f;
}

} // namespace engine
