/*
 * Keeps the per-component flags and turns requests for routines and timers into records in the
 * shared world. Starting or scheduling first checks that the host is alive, then stamps the record
 * with the host's address and liveness token; stopping, cancelling and querying by name find it
 * again through that address. Activation changes and routine stepping are handed to
 * detail::Lifecycle, which setEnabled notifies after storing the new flag.
 */
#include "engine/core/Component.h"

#include "engine/core/LogSink.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Thread.h"
#include "engine/core/Time.h"
#include "engine/core/detail/World.h"

#include <typeinfo>

namespace engine {

namespace {

void ScheduleTimer(Component& host, std::string name, float delay, float period, bool repeating,
    std::function<void()> action)
{
    if (!CheckMainThread("Invoke"))
        return;
    if (!host.IsAlive() || detail::Lifecycle::IsDestroying(host))
        return;
    auto& world = detail::TheWorld();
    auto timer = std::make_shared<detail::TimerState>();
    timer->sequence = ++world.lastTimerSequence;
    timer->host = &host;
    timer->hostAlive = host.Liveness();
    timer->name = std::move(name);
    // The due time is absolute game time: at 12.0, a delay of 0.5 gives 12.5.
    timer->due = world.gameTime + static_cast<double>(delay);
    timer->period = period;
    timer->repeating = repeating;
    // Never inside the call that made it: this frame's routines phase only if that is still ahead.
    const bool beforeRoutines = world.phase && *world.phase < Phase::Routines;
    // Scheduled in frame 100 during a phase before Routines, the timer may fire in frame 100; with
    // no phase set, or from Routines on, it waits for frame 101 even if the delay is zero.
    timer->firstFrame = beforeRoutines ? world.frameCount : world.frameCount + 1;
    timer->action = std::move(action);
    world.timers.push_back(std::move(timer));
}

} // namespace

Component::Component() = default;

Component::Component(const Component& other)
    : Object(other)
    , _enabled(other._enabled)
{
}

Component::~Component() = default;

void Component::setEnabled(bool enabled)
{
    if (!CheckMainThread("Component::setEnabled"))
        return;
    if (enabled == _enabled)
        return;
    _enabled = enabled;
    // An unattached or dying component just stores the flag; there is no activation to
    // re-evaluate.
    if (_object && IsAlive() && !_destroying)
        detail::Lifecycle::Touch(*this);
}

void Component::OnUpdate()
{
    _noUpdate = true;
    detail::Lifecycle::CreatedChanged();
}

void Component::OnLateUpdate()
{
    _noLateUpdate = true;
    detail::Lifecycle::CreatedChanged();
}

bool Component::IsActiveAndEnabled() const
{
    return _created && _enabled && IsAlive() && _object && _object->activeInHierarchy();
}

Transform& Component::transform() const
{
    return _object->transform();
}

std::string Component::TypeName() const
{
    std::string full = detail::Demangle(typeid(*this).name());
    // A template name stays whole because the last "::" may sit inside its arguments: cutting
    // "game::Pool<game::Coin>" there would leave "Coin>". A plain "game::Coin" becomes "Coin".
    if (full.find('<') != std::string::npos)
        return full;
    const auto separator = full.rfind("::");
    return separator == std::string::npos ? full : full.substr(separator + 2);
}

RoutineHandle Component::StartRoutine(Routine routine)
{
    if (!CheckMainThread("StartRoutine"))
        return {};
    if (!routine.valid())
        return {};
    if (!IsAlive() || _destroying || !_object || !_object->activeInHierarchy()) {
        LogSink::Error("[Routine] " + TypeName() + " cannot start a routine: its object "
            + (_object ? _object->name() : std::string("(none)")) + " is inactive or being destroyed");
        return {};
    }
    auto& world = detail::TheWorld();
    auto state = std::make_shared<detail::RoutineState>();
    state->id = ++world.lastRoutineId;
    state->host = this;
    state->hostAlive = Liveness();
    state->routine = std::move(routine);
    // The promise gets a raw pointer back to its state, so it must be set before the first step;
    // the shared pointer held here keeps that state alive throughout the step.
    state->routine.handle().promise().state = state.get();
    state->leaf = state->routine.handle();
    // Listed before stepping, so the routine can already be found in the world while its body runs
    // to the first wait.
    world.routines.push_back(state);
    detail::Lifecycle::StepRoutine(state);
    return { state->id };
}

void Component::StopRoutine(RoutineHandle handle)
{
    auto* world = detail::TryWorld();
    if (!world || !handle.valid())
        return;
    // Iterates over a copy, since stopping a routine may change the world's list. The host test
    // makes a handle from another component a no-op.
    for (const auto& state : std::vector(world->routines)) {
        if (state->id == handle.id && state->host == this)
            detail::Lifecycle::StopRoutine(state);
    }
}

void Component::StopAllRoutines()
{
    detail::Lifecycle::StopRoutinesOf(*this);
}

void Component::Invoke(std::string name, float delay, std::function<void()> action)
{
    ScheduleTimer(*this, std::move(name), delay, 0.0f, /*repeating=*/false, std::move(action));
}

void Component::InvokeRepeating(
    std::string name, float firstDelay, float period, std::function<void()> action)
{
    bool repeating = true;
    // Written as a negation so that a NaN period also counts as non-repeating.
    if (!(period > 0.0f)) {
        LogSink::Warning(
            "[Invoke] " + TypeName() + " repeats \"" + name + "\" with period <= 0; it fires once");
        repeating = false;
    }
    ScheduleTimer(*this, std::move(name), firstDelay, period, repeating, std::move(action));
}

void Component::CancelInvoke(std::string_view name)
{
    auto* world = detail::TryWorld();
    if (!world)
        return;
    for (auto& timer : world->timers) {
        // The flag reaches code that still holds this timer through its own shared pointer after
        // the erase below has dropped it from the list.
        if (timer->host == this && timer->name == name)
            timer->cancelled = true;
    }
    std::erase_if(world->timers, [](const auto& timer) { return timer->cancelled; });
}

void Component::CancelInvoke()
{
    detail::Lifecycle::CancelTimersOf(*this);
}

bool Component::IsInvoking(std::string_view name) const
{
    auto* world = detail::TryWorld();
    if (!world)
        return false;
    for (const auto& timer : world->timers) {
        if (timer->host == this && !timer->cancelled && timer->name == name)
            return true;
    }
    return false;
}

} // namespace engine
