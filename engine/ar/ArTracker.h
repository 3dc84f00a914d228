#pragma once

#include "engine/core/Event.h"

#include <cstdint>
#include <vector>

namespace engine {

enum class ArState : int32_t {
    None,
    Checking,
    Unsupported,
    Ready,
    Starting,
    Tracking,
};

const char* Name(ArState state);

// The AR session stand-in. With the "ar.supported" feature off (the default on the desktop) the
// availability check goes Checking, then Unsupported on the next frame. With it on the check ends
// Ready, and once enabled the session goes Starting, then Tracking, one state per frame (disabling goes
// back to Ready). State changes happen in phase 0, or at once for CheckAvailability's Checking, and
// each one is emitted on `changed`. Main thread only; the state belongs to the live Engine.
class ArTracker {
public:
    static ArState state();
    static Event<ArState>& changed();
    // From None (or after Unsupported, to look again) to Checking; otherwise nothing.
    static void CheckAvailability();
    static bool enabled();
    // Enabling before the check runs the check first.
    static void setEnabled(bool enabled);
    static bool supported();

    // --- Tests.
    // Overrides the feature switch for the running engine.
    static void SetSupportedForTesting(bool supported);
    // The next frames take these states in order, one per frame, instead of the usual sequence.
    static void ScriptStatesForTesting(std::vector<ArState> states);
};

} // namespace engine
