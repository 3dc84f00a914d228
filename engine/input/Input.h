#pragma once

#include "engine/input/Key.h"
#include "engine/math/Vector.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class TouchPhase : int32_t {
    Down, // touched this frame
    Moved, // moved this frame
    Held, // down, still
    Up, // lifted this frame; gone next frame
};

const char* Name(TouchPhase phase);

struct Touch {
    int32_t fingerId { 0 };
    Vec2 position; // screen pixels, origin bottom-left
    Vec2 delta; // movement since the last frame
    TouchPhase phase { TouchPhase::Down };
    bool operator==(const Touch&) const = default;
};

// The input state of one frame. Back ends and the headless app queue raw events at any moment (main
// thread); BeginFrame, at phase 0, takes in everything queued and fixes the state that the whole frame
// reads. Pressed and released flags hold for exactly the frame that took the event in; a press and a
// release within one frame set both and leave the key up. A touch shows at most one transition per
// frame (down, up), so a tap that fits in one frame is still seen going down before it goes up.
// Positions are screen pixels with the origin bottom-left. Main thread only.
class Input {
public:
    // --- Reading the frame's state.
    static bool touchEnabled();
    static void setTouchEnabled(bool enabled);
    // In order of first contact.
    static const std::vector<Touch>& touches();
    static int32_t touchCount() { return static_cast<int32_t>(touches().size()); }

    static Vec2 mousePosition();
    static Vec2 mouseDelta();
    static bool mouseHeld(MouseButton button);
    static bool mousePressed(MouseButton button);
    static bool mouseReleased(MouseButton button);
    // Wheel steps this frame; y > 0 is away from the user, x > 0 to the right.
    static Vec2 wheelDelta();

    static bool keyHeld(Key key);
    static bool keyPressed(Key key);
    static bool keyReleased(Key key);
    // True once per press: later readers in the same frame see the key as not pressed.
    static bool ConsumeKeyPress(Key key);

    // UTF-8 text typed this frame.
    static const std::string& text();
    static void StartTextInput();
    static void StopTextInput();
    static bool textInputActive();

    // The first touch, else the mouse.
    static Vec2 pointerPosition();

    // --- Feeding (back ends, the headless app); taken in at the next phase 0.
    static void QueueKey(Key key, ButtonAction action);
    static void QueueMouseButton(MouseButton button, ButtonAction action);
    static void QueueMouseMove(Vec2 position);
    // Down, Moved or Up; Held adds nothing.
    static void QueueTouch(int32_t fingerId, TouchPhase phase, Vec2 position);
    static void QueueWheel(Vec2 steps);
    static void QueueText(std::string_view utf8);

    // Registers BeginFrame at phase 0 of the running Engine, and a pause notice that lets go of
    // everything held. Idempotent while that engine lives.
    static void Install();
    static void BeginFrame();

    static void ResetForTesting();
};

} // namespace engine
