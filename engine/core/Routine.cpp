#include "engine/core/Routine.h"

#include "engine/core/LogSink.h"
#include "engine/core/detail/World.h"

#include <algorithm>
#include <stdexcept>

namespace engine::detail {

namespace {

// Sums of float frame times drift by a few ulps; a wait due "now" must not slip a frame for that.
constexpr double TimeTolerance = 1e-9;

void Remove(World& world, const std::shared_ptr<RoutineState>& state)
{
    std::erase(world.routines, state);
}

bool HostCanRun(const RoutineState& state)
{
    return !state.hostAlive.expired() && !Lifecycle::IsDestroying(*state.host)
        && state.host->sceneObject().activeInHierarchy();
}

} // namespace

void Suspend(RoutineState* state, std::coroutine_handle<> waiting, WaitRequest request)
{
    if (!state)
        throw std::logic_error("a routine awaited outside Component::StartRoutine");
    auto& world = TheWorld();
    state->leaf = waiting;
    state->kind = request.kind;
    state->waiting = true;
    state->predicate = {};
    switch (request.kind) {
    case WaitKind::Frames:
        state->frame = world.frameCount + request.frames;
        break;
    case WaitKind::GameSeconds:
        state->frame = world.frameCount + 1;
        state->due = world.gameTime + request.seconds;
        break;
    case WaitKind::RealSeconds:
        state->frame = world.frameCount + 1;
        state->due = world.realTime() + request.seconds;
        break;
    case WaitKind::EndOfFrame:
        state->frame
            = (world.phase && *world.phase < Phase::EndOfFrame) ? world.frameCount : world.frameCount + 1;
        break;
    case WaitKind::Predicate:
        state->frame = world.frameCount + 1;
        state->predicate = std::move(request.predicate);
        break;
    }
}

void Lifecycle::StepRoutine(const std::shared_ptr<RoutineState>& state)
{
    auto& world = TheWorld();
    if (state->stopped || state->finished)
        return;
    state->waiting = false;
    state->running = true;
    Component* host = state->host;
    const bool ok = Guard([host] { return "routine of " + host->TypeName(); },
        [&state] {
            state->leaf.resume();
            auto root = state->routine.handle();
            if (root.done() && root.promise().error)
                std::rethrow_exception(root.promise().error);
        });
    state->running = false;
    auto root = state->routine.handle();
    if (!ok || root.done() || state->stopped || !state->waiting) {
        // Finished, failed, stopped from inside, or suspended on something that is not ours: gone.
        state->finished = true;
        state->routine = Routine();
        Remove(world, state);
    }
}

void Lifecycle::StopRoutine(const std::shared_ptr<RoutineState>& state)
{
    if (state->finished)
        return;
    state->stopped = true;
    if (state->running)
        return; // Its frame is running; StepRoutine destroys it once it suspends.
    state->finished = true;
    state->routine = Routine();
    if (auto* world = TryWorld())
        Remove(*world, state);
}

void Lifecycle::StopRoutinesOf(const Component& host)
{
    auto* world = TryWorld();
    if (!world)
        return;
    for (const auto& state : std::vector(world->routines)) {
        if (state->host == &host)
            StopRoutine(state);
    }
}

void Lifecycle::CancelTimersOf(const Component& host)
{
    auto* world = TryWorld();
    if (!world)
        return;
    for (auto& timer : world->timers) {
        if (timer->host == &host)
            timer->cancelled = true;
    }
    std::erase_if(world->timers, [](const auto& timer) { return timer->cancelled; });
}

void Lifecycle::RunRoutinesPhase()
{
    auto& world = TheWorld();
    const auto snapshot = world.routines;
    for (const auto& state : snapshot) {
        if (state->finished || !state->waiting || state->kind == WaitKind::EndOfFrame)
            continue;
        if (!HostCanRun(*state)) {
            StopRoutine(state);
            continue;
        }
        if (world.frameCount < state->frame)
            continue;
        bool due = false;
        switch (state->kind) {
        case WaitKind::Frames:
            due = true;
            break;
        case WaitKind::GameSeconds:
            due = world.gameTime + TimeTolerance >= state->due;
            break;
        case WaitKind::RealSeconds:
            due = world.realTime() + TimeTolerance >= state->due;
            break;
        case WaitKind::Predicate: {
            Component* host = state->host;
            const bool ok = Guard([host] { return "routine condition of " + host->TypeName(); },
                [&state, &due] { due = state->predicate(); });
            if (!ok) {
                StopRoutine(state);
                continue;
            }
            break;
        }
        case WaitKind::EndOfFrame:
            break;
        }
        if (due)
            StepRoutine(state);
    }
}

void Lifecycle::RunEndOfFramePhase()
{
    auto& world = TheWorld();
    const auto snapshot = world.routines;
    for (const auto& state : snapshot) {
        if (state->finished || !state->waiting || state->kind != WaitKind::EndOfFrame)
            continue;
        if (!HostCanRun(*state)) {
            StopRoutine(state);
            continue;
        }
        if (world.frameCount >= state->frame)
            StepRoutine(state);
    }
}

void Lifecycle::RunTimers()
{
    auto& world = TheWorld();
    std::vector<std::shared_ptr<TimerState>> due;
    for (const auto& timer : world.timers) {
        if (!timer->cancelled && !timer->hostAlive.expired() && world.frameCount >= timer->firstFrame
            && world.gameTime + TimeTolerance >= timer->due)
            due.push_back(timer);
    }
    std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
        return a->due != b->due ? a->due < b->due : a->sequence < b->sequence;
    });
    for (const auto& timer : due) {
        if (timer->cancelled || timer->hostAlive.expired())
            continue;
        if (timer->repeating) {
            // At most one firing per frame; a late timer catches up one frame at a time.
            timer->due += timer->period;
            timer->firstFrame = world.frameCount + 1;
        } else {
            timer->cancelled = true;
            std::erase(world.timers, timer);
        }
        const auto action = timer->action;
        Guard([&timer] { return "timer \"" + timer->name + "\" of " + timer->host->TypeName(); }, action);
    }
    std::erase_if(
        world.timers, [](const auto& timer) { return timer->cancelled || timer->hostAlive.expired(); });
}

} // namespace engine::detail
