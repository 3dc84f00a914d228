#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace engine {

// The phases of one frame, in the order RunFrame runs them.
enum class Phase : int32_t {
    Begin = 0, // time advances; hooks (input, screen size); resume notice; inbox delivery
    Updates = 1, // pending OnStart, then OnUpdate by (ExecutionOrder, instanceId)
    UiDispatch = 2, // hooks only (pointer routing)
    Routines = 3, // routines whose wait is over, in start order; then due timers
    Tweens = 4, // hooks only
    Late = 5, // hooks (animation sampling), OnLateUpdate, then pending deferred destroys
    Layout = 6, // hooks only
    Render = 7, // hooks only
    EndOfFrame = 8, // routines waiting for the end of the frame
    Finish = 9, // pending deferred destroys, pending scene switch, graveyard freed
};

const char* Name(Phase phase);

using HookId = int64_t;

// The main loop: one RunFrame per frame, on the main thread. Modules above the core plug their
// per-frame work in as phase hooks, so the core knows nothing of them.
class FrameLoop {
public:
    static constexpr float NominalDelta = 1.0f / 60.0f;
    static constexpr float MaximumDelta = 1.0f / 3.0f;

    // Runs phases 0 to 9 with unscaled delta dt (clamped to [0, MaximumDelta]). Does nothing while
    // paused; the first frame after a resume uses NominalDelta.
    static void RunFrame(float dt);

    // Hooks run at the start of their phase (in Begin: right after time advances, before the resume
    // notice and the inbox), by (order, registration). Each runs in the guard.
    static HookId AddPhaseHook(Phase phase, std::function<void()> hook, int32_t order = 0);
    static void RemovePhaseHook(HookId id);

    // Pause notices for modules (media, input): Pause calls them at once, the resume notice at phase 0
    // of the next frame, each time before the components' OnAppPause.
    static HookId AddPauseHook(std::function<void(bool paused)> hook);
    static void RemovePauseHook(HookId id);

    // The window was hidden or minimised: OnAppPause(true) at once to every created component on an
    // active object, in update order; no frame runs until Resume.
    static void Pause();
    static void Resume();
    static bool isPaused();

    // The phase running now, or none between frames.
    static std::optional<Phase> currentPhase();
    static bool isInFrame() { return currentPhase().has_value(); }

    // The guard every callback runs in: std::exception and anything else are caught and logged as
    // LogKind::Exception ("[FrameLoop] <what> failed [<message>]"), and the loop goes on.
    // Returns false when fn threw.
    static bool RunGuarded(std::string_view what, const std::function<void()>& fn);
};

} // namespace engine
