#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <cstdint>
#include <functional>

namespace podium {

// Runs a callback on the main thread a number of frames (or seconds of game time) later, as a routine
// hosted by the scene's DelayedCall component. Pending calls belong to that component: when it is
// destroyed (with its scene) or deactivated they are dropped without being called.
//
// Main thread; SkipFrame called elsewhere first moves itself to the main thread.
class DelayedCall : public engine::Cloneable<DelayedCall> {
public:
    // With num 0 or less the callback runs before SkipFrame returns; with 1 in the next frame, in the
    // routines phase (after that frame's updates); with n in the n-th next frame. Without a DelayedCall
    // in the scene it throws std::logic_error at the caller and schedules nothing.
    static void SkipFrame(std::function<void()> callback, int32_t num);
    // Runs the callback once `seconds` of game time have passed. Throws like SkipFrame.
    static void SkipSeconds(float seconds, std::function<void()> callback);

    // The same routines, on this component.
    engine::RoutineHandle _SkipFrame(int32_t num, std::function<void()> callback);
    engine::RoutineHandle _SkipSeconds(float seconds, std::function<void()> callback);

    // The last DelayedCall created, while it lives.
    static engine::Ref<DelayedCall> instance() { return _instance; }
    static void ResetForTesting() { _instance.Reset(); }

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    static engine::Routine FrameRoutine(int32_t num, std::function<void()> callback);
    static engine::Routine SecondsRoutine(float seconds, std::function<void()> callback);
    static DelayedCall& RequireInstance(const char* operation);

    // A weak handle: it reads as empty from the moment the component is destroyed.
    static inline engine::Ref<DelayedCall> _instance;
};

} // namespace podium
