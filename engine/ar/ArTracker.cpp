/*
 * Simulates an AR session as a state machine driven by a frame hook, with one tracker state for
 * the whole process. Public calls mostly set flags; the hook then moves the session at most one
 * state per frame and emits each change. Access goes through State(), which starts afresh when the
 * live engine is not the one the state was made for. Enabling from None on a supported engine
 * gives Checking, Ready, Starting and Tracking on four successive frames.
 */
#include "engine/ar/ArTracker.h"

#include "engine/core/Engine.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Thread.h"

#include <deque>
#include <optional>

namespace engine {

namespace {

struct TrackerState {
    Engine* engine { nullptr };
    ArState state { ArState::None };
    bool enabled { false };
    std::optional<bool> supportedOverride;
    std::deque<ArState> script;
    Event<ArState> changed;
};

TrackerState& Raw()
{
    static TrackerState state;
    return state;
}

void Step();

// The state of the live engine; a new engine starts from None with the step hooked into its phase 0.
TrackerState& State()
{
    TrackerState& state = Raw();
    auto* engine = Engine::instance();
    // Also holds with no engine on both sides: the state is then kept, but no hook steps it.
    if (state.engine == engine)
        return state;
    state = TrackerState {};
    state.engine = engine;
    if (engine) {
        FrameLoop::AddPhaseHook(
            Phase::Begin, [] { Step(); }, 50);
        // The engine is compared again at shutdown, so a state that already belongs to another
        // engine is left alone.
        engine->AddShutdownHook([engine] {
            if (Raw().engine == engine)
                Raw() = TrackerState {};
        });
    }
    return state;
}

// Stores the state before emitting, so a listener that asks ArTracker::state() gets the new value.
// Setting the current state again emits nothing.
void Set(TrackerState& tracker, ArState next)
{
    if (tracker.state == next)
        return;
    tracker.state = next;
    tracker.changed.Emit(next);
}

void Step()
{
    TrackerState& tracker = State();
    // A scripted state replaces this frame's normal transition. Repeating the current state in a
    // script uses up a frame silently.
    if (!tracker.script.empty()) {
        const ArState next = tracker.script.front();
        tracker.script.pop_front();
        Set(tracker, next);
        return;
    }
    switch (tracker.state) {
    case ArState::None:
        if (tracker.enabled)
            Set(tracker, ArState::Checking);
        break;
    case ArState::Checking:
        Set(tracker, ArTracker::supported() ? ArState::Ready : ArState::Unsupported);
        break;
    case ArState::Ready:
        if (tracker.enabled)
            Set(tracker, ArState::Starting);
        break;
    case ArState::Starting:
        Set(tracker, tracker.enabled ? ArState::Tracking : ArState::Ready);
        break;
    case ArState::Tracking:
        if (!tracker.enabled)
            Set(tracker, ArState::Ready);
        break;
    case ArState::Unsupported:
        break;
    }
}

} // namespace

const char* Name(ArState state)
{
    switch (state) {
    case ArState::None:
        return "None";
    case ArState::Checking:
        return "Checking";
    case ArState::Unsupported:
        return "Unsupported";
    case ArState::Ready:
        return "Ready";
    case ArState::Starting:
        return "Starting";
    case ArState::Tracking:
        return "Tracking";
    }
    return "Unknown";
}

ArState ArTracker::state()
{
    return State().state;
}

Event<ArState>& ArTracker::changed()
{
    return State().changed;
}

void ArTracker::CheckAvailability()
{
    if (!CheckMainThread("ArTracker::CheckAvailability"))
        return;
    TrackerState& tracker = State();
    if (tracker.state == ArState::None || tracker.state == ArState::Unsupported)
        Set(tracker, ArState::Checking);
}

bool ArTracker::enabled()
{
    return State().enabled;
}

void ArTracker::setEnabled(bool enabled)
{
    if (!CheckMainThread("ArTracker::setEnabled"))
        return;
    State().enabled = enabled;
}

bool ArTracker::supported()
{
    const TrackerState& tracker = State();
    // The test override wins over the engine's feature switch; with neither an override nor an
    // engine the answer is false.
    if (tracker.supportedOverride)
        return *tracker.supportedOverride;
    const auto* engine = Engine::instance();
    return engine && engine->config().feature("ar.supported", false);
}

void ArTracker::SetSupportedForTesting(bool supported)
{
    State().supportedOverride = supported;
}

void ArTracker::ScriptStatesForTesting(std::vector<ArState> states)
{
    TrackerState& tracker = State();
    tracker.script.assign(states.begin(), states.end());
}

} // namespace engine
