/*
 * Collects platform events in a queue and turns them, once per frame, into a snapshot of keys,
 * mouse, touches, wheel and text that the getters read. The Queue calls only append; BeginFrame,
 * hooked into the frame loop by Install, clears the last frame's changes and then applies the
 * queue in arrival order. Touch events that would hide a finger's earlier transition are put back
 * for the next frame. Everything shares one static state, so a queued event is invisible to the
 * getters until the next BeginFrame.
 */
#include "engine/input/Input.h"

#include "engine/core/Engine.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/LogSink.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <optional>
#include <set>

namespace engine {

namespace {

// Sizes the key bitsets; an index at or past it is ignored when applied and reads as false.
constexpr size_t KeyCount = static_cast<size_t>(Key::Count);
constexpr size_t ButtonCount = 3;

// One queued platform event; `kind` says which fields mean something.
struct RawEvent {
    enum class Kind { Key, Button, Move, Touch, Wheel, Text };
    Kind kind { Kind::Key };
    Key key { Key::Unknown };
    MouseButton button { MouseButton::Left };
    ButtonAction action { ButtonAction::Down };
    int32_t fingerId { 0 };
    TouchPhase phase { TouchPhase::Down };
    Vec2 position {}; // mouse or touch position; wheel steps
    std::string text {};

    static RawEvent OfKey(Key key, ButtonAction action)
    {
        return { .kind = Kind::Key, .key = key, .action = action };
    }
    static RawEvent OfButton(MouseButton button, ButtonAction action)
    {
        return { .kind = Kind::Button, .button = button, .action = action };
    }
    // Serves both Move and Wheel, which share the position field: a place for the one, a number of
    // steps for the other.
    static RawEvent OfPosition(Kind kind, Vec2 position) { return { .kind = kind, .position = position }; }
    static RawEvent OfTouch(int32_t fingerId, TouchPhase phase, Vec2 position)
    {
        return { .kind = Kind::Touch, .fingerId = fingerId, .phase = phase, .position = position };
    }
    static RawEvent OfText(std::string_view text)
    {
        // The text is copied, so the caller's buffer need not last until the next BeginFrame.
        return { .kind = Kind::Text, .text = std::string(text) };
    }
};

// Held, pressed and released flags of a set of buttons, with the latch rule in one place.
template <size_t Size> struct ButtonSet {
    // Only held carries over between frames; the other three sets describe the current frame and
    // are emptied by BeginFrame.
    std::bitset<Size> held;
    std::bitset<Size> pressed;
    std::bitset<Size> released;
    std::bitset<Size> consumed;

    void BeginFrame()
    {
        pressed.reset();
        released.reset();
        consumed.reset();
    }
    void Apply(size_t index, ButtonAction action)
    {
        if (index >= Size)
            return;
        const bool down = action == ButtonAction::Down;
        if (held[index] == down)
            return; // auto-repeat, or a release whose press we never saw
        // Neither flag clears the other, so a down and an up within one frame leave held false but
        // both pressed and released true, and a quick tap is not lost.
        held[index] = down;
        (down ? pressed : released)[index] = true;
    }
    // The bound is tested first because the bitset's operator[] does not check its index.
    bool Test(const std::bitset<Size>& set, size_t index) const { return index < Size && set[index]; }
    void Clear() { *this = {}; }
};

struct InputState {
    std::vector<RawEvent> queue;
    ButtonSet<KeyCount> keys;
    ButtonSet<ButtonCount> buttons;
    Vec2 mousePosition;
    Vec2 mouseDelta;
    Vec2 wheel;
    std::string text {};
    std::vector<Touch> touches;
    bool touchEnabled { false };
    bool textInputActive { false };
    // Set while the hooks are installed; Install uses frameHook to tell whether it has work to do.
    std::optional<HookId> frameHook;
    std::optional<HookId> pauseHook;
};

InputState& State()
{
    static InputState state;
    return state;
}

size_t IndexOf(Key key)
{
    return static_cast<size_t>(key);
}
size_t IndexOf(MouseButton button)
{
    return static_cast<size_t>(button);
}

// The pointer goes into the vector, so adding or erasing touches can invalidate it.
Touch* FindTouch(std::vector<Touch>& touches, int32_t fingerId)
{
    const auto found
        = std::find_if(touches.begin(), touches.end(), [&](auto& t) { return t.fingerId == fingerId; });
    return found == touches.end() ? nullptr : &*found;
}

// Applies one touch event; false when it would be the finger's second transition this frame and so
// must wait for the next one.
bool ApplyTouch(std::vector<Touch>& touches, const RawEvent& event)
{
    Touch* touch = FindTouch(touches, event.fingerId);
    switch (event.phase) {
    case TouchPhase::Down:
        if (!touch) {
            // A new contact starts with no delta, as there is no earlier position to measure from.
            touches.push_back({ event.fingerId, event.position, Vec2::Zero(), TouchPhase::Down });
            return true;
        }
        if (touch->phase == TouchPhase::Up)
            return false; // lifted this frame: the new contact shows next frame
        [[fallthrough]]; // a repeated down of a finger that is down is a move
    case TouchPhase::Moved:
        // True here means the event is used up, not that it changed something; a stray move is
        // dropped rather than deferred.
        if (!touch || touch->phase == TouchPhase::Up)
            return true; // no contact to move
        // A touch that went down this frame keeps phase Down and a zero delta, so the frame still
        // sees the contact begin; only its position follows. Otherwise moves add up: from x 10 to
        // 14 to 20 gives a delta of 4 + 6 = 10.
        if (touch->phase != TouchPhase::Down) {
            touch->delta += event.position - touch->position;
            touch->phase = TouchPhase::Moved;
        }
        touch->position = event.position;
        return true;
    case TouchPhase::Up:
        if (!touch || touch->phase == TouchPhase::Up)
            return true;
        if (touch->phase == TouchPhase::Down)
            return false; // it went down this frame: let the frame see it down first
        // The last stretch up to the lift counts as movement too. The touch stays listed as Up for
        // this frame, and the next BeginFrame removes it.
        touch->delta += event.position - touch->position;
        touch->position = event.position;
        touch->phase = TouchPhase::Up;
        return true;
    case TouchPhase::Held:
        return true;
    }
    return true;
}

// Queues releases instead of clearing the flags, so the next BeginFrame applies them like real
// ones and the frame reports the keys and buttons as released and the touches as Up.
void LetGoOfEverything(InputState& state)
{
    for (size_t index = 0; index < KeyCount; ++index) {
        if (state.keys.held[index])
            state.queue.push_back(RawEvent::OfKey(static_cast<Key>(index), ButtonAction::Up));
    }
    for (size_t index = 0; index < ButtonCount; ++index) {
        if (state.buttons.held[index])
            state.queue.push_back(RawEvent::OfButton(static_cast<MouseButton>(index), ButtonAction::Up));
    }
    for (const auto& touch : state.touches) {
        // A touch already Up has had its release and will be dropped by itself.
        if (touch.phase != TouchPhase::Up)
            state.queue.push_back(RawEvent::OfTouch(touch.fingerId, TouchPhase::Up, touch.position));
    }
}

} // namespace

const char* Name(TouchPhase phase)
{
    switch (phase) {
    case TouchPhase::Down:
        return "Down";
    case TouchPhase::Moved:
        return "Moved";
    case TouchPhase::Held:
        return "Held";
    case TouchPhase::Up:
        return "Up";
    }
    return "Unknown";
}

bool Input::touchEnabled()
{
    return State().touchEnabled;
}
void Input::setTouchEnabled(bool enabled)
{
    State().touchEnabled = enabled;
}
const std::vector<Touch>& Input::touches()
{
    return State().touches;
}

Vec2 Input::mousePosition()
{
    return State().mousePosition;
}
Vec2 Input::mouseDelta()
{
    return State().mouseDelta;
}
bool Input::mouseHeld(MouseButton button)
{
    return State().buttons.Test(State().buttons.held, IndexOf(button));
}
bool Input::mousePressed(MouseButton button)
{
    return State().buttons.Test(State().buttons.pressed, IndexOf(button));
}
bool Input::mouseReleased(MouseButton button)
{
    return State().buttons.Test(State().buttons.released, IndexOf(button));
}
Vec2 Input::wheelDelta()
{
    return State().wheel;
}

bool Input::keyHeld(Key key)
{
    return State().keys.Test(State().keys.held, IndexOf(key));
}
// A consumed press reads as not pressed for the rest of the frame, while keyHeld and keyReleased
// take no notice of consumption.
bool Input::keyPressed(Key key)
{
    const auto& keys = State().keys;
    return keys.Test(keys.pressed, IndexOf(key)) && !keys.Test(keys.consumed, IndexOf(key));
}
bool Input::keyReleased(Key key)
{
    return State().keys.Test(State().keys.released, IndexOf(key));
}

// The first caller in a frame gets true and later ones false, so one press triggers one handler
// even when several ask for the same key.
bool Input::ConsumeKeyPress(Key key)
{
    if (!keyPressed(key))
        return false;
    State().keys.consumed[IndexOf(key)] = true;
    return true;
}

// Holds the frame's text events joined in order; BeginFrame empties it.
const std::string& Input::text()
{
    return State().text;
}
void Input::StartTextInput()
{
    State().textInputActive = true;
}
void Input::StopTextInput()
{
    State().textInputActive = false;
}
bool Input::textInputActive()
{
    return State().textInputActive;
}

// New touches are appended, so the front one is the oldest still listed. A touch lifted this frame
// still counts, which keeps the pointer at the lift position for that frame.
Vec2 Input::pointerPosition()
{
    const auto& state = State();
    return state.touches.empty() ? state.mousePosition : state.touches.front().position;
}

void Input::QueueKey(Key key, ButtonAction action)
{
    State().queue.push_back(RawEvent::OfKey(key, action));
}
void Input::QueueMouseButton(MouseButton button, ButtonAction action)
{
    State().queue.push_back(RawEvent::OfButton(button, action));
}
void Input::QueueMouseMove(Vec2 position)
{
    State().queue.push_back(RawEvent::OfPosition(RawEvent::Kind::Move, position));
}
void Input::QueueTouch(int32_t fingerId, TouchPhase phase, Vec2 position)
{
    // Held is not an event: BeginFrame gives that phase to each touch that stays down.
    if (phase != TouchPhase::Held)
        State().queue.push_back(RawEvent::OfTouch(fingerId, phase, position));
}
void Input::QueueWheel(Vec2 steps)
{
    State().queue.push_back(RawEvent::OfPosition(RawEvent::Kind::Wheel, steps));
}
void Input::QueueText(std::string_view utf8)
{
    if (!utf8.empty())
        State().queue.push_back(RawEvent::OfText(utf8));
}

// Repeated calls do nothing while the hooks are in place. Without an engine nothing is registered,
// so a later call can still succeed.
void Input::Install()
{
    auto& state = State();
    if (state.frameHook)
        return;
    auto* engine = Engine::instance();
    if (!engine) {
        LogSink::Error("[Input] Install needs a running Engine");
        return;
    }
    state.frameHook = FrameLoop::AddPhaseHook(Phase::Begin, [] { Input::BeginFrame(); });
    state.pauseHook = FrameLoop::AddPauseHook([](bool paused) {
        // Keys and fingers lifted while the window was away send nothing: let go of them, so
        // nothing stays stuck down after the resume.
        if (paused)
            LetGoOfEverything(State());
    });
    // The hooks live in the engine; the next engine needs them again.
    engine->AddShutdownHook([] {
        State().frameHook.reset();
        State().pauseHook.reset();
    });
}

void Input::BeginFrame()
{
    auto& state = State();
    state.keys.BeginFrame();
    state.buttons.BeginFrame();
    state.wheel = Vec2::Zero();
    state.text.clear();
    // Lifted touches have been visible for one frame and go before the new events, which lets the
    // same finger id go down again.
    std::erase_if(state.touches, [](const Touch& touch) { return touch.phase == TouchPhase::Up; });
    for (auto& touch : state.touches) {
        touch.phase = TouchPhase::Held;
        touch.delta = Vec2::Zero();
    }
    // Taken before the events, so the delta is the net movement: moves from x 100 to 110 to 105
    // give 5.
    const Vec2 lastMouse = state.mousePosition;

    std::vector<RawEvent> events;
    // The swap leaves the state's queue empty, so the loop works on a fixed list.
    events.swap(state.queue);
    std::vector<RawEvent> deferred;
    // Once one event of a finger waits, the later ones wait behind it to keep their order.
    std::set<int32_t> waitingFingers;
    for (auto& event : events) {
        switch (event.kind) {
        case RawEvent::Kind::Key:
            state.keys.Apply(IndexOf(event.key), event.action);
            break;
        case RawEvent::Kind::Button:
            state.buttons.Apply(IndexOf(event.button), event.action);
            break;
        case RawEvent::Kind::Move:
            state.mousePosition = event.position;
            break;
        case RawEvent::Kind::Wheel:
            state.wheel += event.position;
            break;
        case RawEvent::Kind::Text:
            state.text += event.text;
            break;
        case RawEvent::Kind::Touch:
            // For a finger sending down, up, down at once, the first down applies and the rest
            // wait. The next frame applies the up and defers the second down, which lands in the
            // third. The waiting test comes first so that a later event cannot overtake; other
            // fingers are not held back.
            if (waitingFingers.contains(event.fingerId) || !ApplyTouch(state.touches, event)) {
                waitingFingers.insert(event.fingerId);
                deferred.push_back(std::move(event));
            }
            break;
        }
    }
    state.mouseDelta = state.mousePosition - lastMouse;
    // Whatever was queued while this ran (nothing today) goes after the deferred events.
    deferred.insert(deferred.end(), std::make_move_iterator(state.queue.begin()),
        std::make_move_iterator(state.queue.end()));
    state.queue = std::move(deferred);
}

void Input::ResetForTesting()
{
    // The hooks are removed before the state is replaced, because their ids are stored in it.
    // Install has to be called again afterwards.
    auto& state = State();
    if (state.frameHook)
        FrameLoop::RemovePhaseHook(*state.frameHook);
    if (state.pauseHook)
        FrameLoop::RemovePauseHook(*state.pauseHook);
    state = InputState {};
}

} // namespace engine
