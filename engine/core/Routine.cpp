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
    // A pass walks the list by index: it is swept once that pass is over.
    if (world.routinePassDepth > 0) {
        world.routinesToSweep = true;
        return;
    }
    std::erase(world.routines, state);
}

// Runs visit(state) for the routines present when the pass began; routines started meanwhile wait for
// the next pass, as those that finished meanwhile leave the list afterwards.
template <typename Visit> void ForEachRoutine(World& world, Visit&& visit)
{
    ++world.routinePassDepth;
    const size_t count = world.routines.size();
    constexpr size_t Ahead = 8;
    for (size_t index = 0; index < count; ++index) {
        if (index + Ahead < count)
            __builtin_prefetch(world.routines[index + Ahead].get());
        // A copy: a routine started by this one may grow the list under the reference.
        const std::shared_ptr<RoutineState> state = world.routines[index];
        if (!state->finished)
            visit(state);
    }
    if (--world.routinePassDepth == 0 && world.routinesToSweep) {
        world.routinesToSweep = false;
        std::erase_if(world.routines, [](const auto& state) { return state->finished; });
    }
}

// A host's destruction finishes its routines (StopRoutinesOf) before its storage goes, so an unfinished
// routine's host can be asked directly.
bool HostCanRun(const RoutineState& state)
{
    return !Lifecycle::IsDestroying(*state.host) && Lifecycle::IsObjectActive(*state.host);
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
        world.endOfFrameWaits = true;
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
    ForEachRoutine(world, [&world](const std::shared_ptr<RoutineState>& state) {
        if (!state->waiting || state->kind == WaitKind::EndOfFrame)
            return;
        if (!HostCanRun(*state)) {
            StopRoutine(state);
            return;
        }
        if (world.frameCount < state->frame)
            return;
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
                return;
            }
            break;
        }
        case WaitKind::EndOfFrame:
            break;
        }
        if (due)
            StepRoutine(state);
    });
}

void Lifecycle::RunEndOfFramePhase()
{
    auto& world = TheWorld();
    if (!world.endOfFrameWaits)
        return;
    // Set again by every routine that waits anew, and kept for those whose frame is still ahead.
    world.endOfFrameWaits = false;
    ForEachRoutine(world, [&world](const std::shared_ptr<RoutineState>& state) {
        if (!state->waiting || state->kind != WaitKind::EndOfFrame)
            return;
        if (!HostCanRun(*state)) {
            StopRoutine(state);
            return;
        }
        if (world.frameCount >= state->frame)
            StepRoutine(state);
        else
            world.endOfFrameWaits = true;
    });
}

void Lifecycle::RunTimers()
{
    auto& world = TheWorld();
    // The list's storage is kept between frames; a timer's action cannot reach this function again.
    std::vector<std::shared_ptr<TimerState>> due = std::move(world.dueTimers);
    due.clear();
    for (const auto& timer : world.timers) {
        // The timer's own fields first: most timers are not due in a given frame.
        if (!timer->cancelled && world.frameCount >= timer->firstFrame
            && world.gameTime + TimeTolerance >= timer->due && !timer->hostAlive.expired())
            due.push_back(timer);
    }
    // Sequences are unique, so this order is total: no stable sort (and its buffer) needed.
    std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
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
        // `due` keeps the timer, and with it the action, alive while the action runs, even if it
        // cancels its own timer.
        Guard([&timer] { return "timer \"" + timer->name + "\" of " + timer->host->TypeName(); },
            timer->action);
    }
    // A host's destruction cancels its timers (CancelTimersOf), so the flag tells which are gone.
    std::erase_if(world.timers, [](const auto& timer) { return timer->cancelled; });
    due.clear();
    world.dueTimers = std::move(due);
}

} // namespace engine::detail
