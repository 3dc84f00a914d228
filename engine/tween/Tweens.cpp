/*
 * Keeps all tweens in one process-wide list and moves them forward from a frame-loop hook in the
 * tween phase. Add creates a record and returns a builder, whose options find that record again by
 * id; StepAll later walks the list and Step takes each record through delay, start, value updates
 * and end. Stopping or finishing only marks a record dead, and the sweep at the end of StepAll
 * removes it, so callbacks may stop or create tweens during the walk. The hook is installed by the
 * first tween and removed, with all records, at engine shutdown.
 */
#include "engine/tween/Tweens.h"

#include "engine/core/Engine.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/LogSink.h"
#include "engine/core/Thread.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {

struct Record {
    uint64_t id { 0 };
    Ref<Object> target;
    Ref<Object> bound;
    float duration { 0.0f };
    float delay { 0.0f };
    Ease ease { DefaultEase };
    std::optional<int32_t> tag;
    bool unscaled { false };
    std::function<void()> onStarted;
    std::function<void()> onCompleted;
    Tweens::Steps steps;
    // A delayed call: its function runs once the delay is over, with no value to move.
    std::function<void()> call;
    // The frame whose phase 4 takes the first step.
    int64_t firstFrame { 0 };
    bool stepped { false };
    bool started { false };
    bool dead { false };
    float elapsed { 0.0f };

    // A reference that was never set does not count as dead, so a delayed call without an owner
    // still runs.
    bool TargetsDead() const { return (target.wasSet() && !target) || (bound.wasSet() && !bound); }
};

struct TweenState {
    // Held by pointer so that a record stays at its address when a callback adds a tween and the
    // vector grows in the middle of a step.
    std::vector<std::unique_ptr<Record>> records;
    // Raised before use, so the first id is 1 and 0 stays the invalid handle. Uninstall leaves it
    // alone, so an old handle cannot name a newer tween.
    uint64_t lastId { 0 };
    std::optional<HookId> hook;
};

TweenState& State()
{
    static TweenState state;
    return state;
}

// Returns null for an invalid handle and for a tween that is dead or already removed, which turns
// late builder calls and Stop into no-ops. The search is linear in the number of tweens.
Record* Find(TweenHandle handle)
{
    if (!handle.valid())
        return nullptr;
    for (auto& record : State().records) {
        if (record->id == handle.id && !record->dead)
            return record.get();
    }
    return nullptr;
}

void Uninstall()
{
    // Drops the records without running their callbacks. A second call finds no hook and an empty
    // list, so it does nothing.
    auto& state = State();
    if (state.hook)
        FrameLoop::RemovePhaseHook(*state.hook);
    state.hook.reset();
    state.records.clear();
}

// Runs one step; returns false once the tween is over.
void Step(Record& record)
{
    // The first step adds no time, so a tween created after a long frame does not begin partway
    // through.
    if (record.stepped)
        record.elapsed += record.unscaled ? Time::unscaledDelta() : Time::gameDelta();
    record.stepped = true;
    if (!record.started) {
        if (record.call && record.onStarted) {
            // A delayed call announces itself at its first step, before its wait.
            record.started = true;
            auto started = record.onStarted;
            FrameLoop::RunGuarded("tween start", started);
        } else if (record.elapsed >= record.delay) {
            record.started = true;
            if (record.onStarted) {
                // Runs a copy, because the callback may itself replace onStarted through a builder
                // for this tween.
                auto started = record.onStarted;
                FrameLoop::RunGuarded("tween start", started);
            }
            // The start callback may have stopped this tween or destroyed its target, which
            // captureStart would then read.
            if (record.dead || record.TargetsDead())
                return;
            // The start value is read after the delay and the start callback, so changes made
            // until then count. If the read fails, there is no start to move from and the tween
            // ends.
            if (record.steps.captureStart && !FrameLoop::RunGuarded("tween", record.steps.captureStart)) {
                record.dead = true;
                return;
            }
        }
    }
    if (record.dead || record.elapsed < record.delay)
        return;
    if (record.call) {
        // Marked before the function runs, so inside it the call no longer counts as running and
        // cannot be stopped.
        record.dead = true;
        auto call = std::move(record.call);
        FrameLoop::RunGuarded("tween call", call);
        return;
    }
    // With delay 0.1, duration 0.4 and elapsed 0.3 the progress is 0.5, which OutQuad turns into
    // 0.75. A zero duration skips the division and goes straight to the end.
    float progress = record.duration > 0.0f ? (record.elapsed - record.delay) / record.duration : 1.0f;
    if (progress < 1.0f) {
        float eased = EaseValue(record.ease, progress);
        auto apply = record.steps.apply;
        // A setter that fails once ends its tween instead of failing again every frame.
        if (!FrameLoop::RunGuarded("tween", [&] { apply(eased); }))
            record.dead = true;
        return;
    }
    record.dead = true;
    // The end value is written without passing through the curve, so rounding cannot leave the
    // property slightly off. The completion callback follows even when this write fails.
    auto applyEnd = record.steps.applyEnd;
    auto completed = record.onCompleted;
    if (applyEnd)
        FrameLoop::RunGuarded("tween", applyEnd);
    if (completed)
        FrameLoop::RunGuarded("tween complete", completed);
}

} // namespace

TweenBuilder& TweenBuilder::After(float delaySeconds)
{
    if (Record* record = Find(_handle))
        record->delay = std::max(delaySeconds, 0.0f);
    return *this;
}

TweenBuilder& TweenBuilder::Easing(Ease ease)
{
    if (Record* record = Find(_handle))
        record->ease = ease;
    return *this;
}

TweenBuilder& TweenBuilder::Tag(int32_t tag)
{
    if (Record* record = Find(_handle))
        record->tag = tag;
    return *this;
}

TweenBuilder& TweenBuilder::Unscaled()
{
    if (Record* record = Find(_handle))
        record->unscaled = true;
    return *this;
}

TweenBuilder& TweenBuilder::BoundTo(Ref<Object> object)
{
    if (Record* record = Find(_handle))
        record->bound = std::move(object);
    return *this;
}

TweenBuilder& TweenBuilder::WhenStarted(std::function<void()> callback)
{
    if (Record* record = Find(_handle))
        record->onStarted = std::move(callback);
    return *this;
}

TweenBuilder& TweenBuilder::WhenCompleted(std::function<void()> callback)
{
    if (Record* record = Find(_handle))
        record->onCompleted = std::move(callback);
    return *this;
}

TweenBuilder Tweens::Add(Ref<Object> target, float duration, Steps steps)
{
    // Off the main thread nothing is created; the invalid handle makes the chained options do
    // nothing.
    if (!CheckMainThread("Tweens::To"))
        return TweenBuilder({});
    Install();
    auto& state = State();
    auto record = std::make_unique<Record>();
    record->id = ++state.lastId;
    record->target = std::move(target);
    record->duration = std::max(duration, 0.0f);
    record->steps = std::move(steps);
    std::optional<Phase> phase = FrameLoop::currentPhase();
    // Before the tween phase, this frame's StepAll is still to come, so frame 10 gives firstFrame
    // 10. During or after that phase, or between frames with no current phase, it gives 11.
    bool beforeTweens = phase && static_cast<int32_t>(*phase) < static_cast<int32_t>(Phase::Tweens);
    record->firstFrame = Time::frameCount() + (beforeTweens ? 0 : 1);
    TweenHandle handle { record->id };
    state.records.push_back(std::move(record));
    return TweenBuilder(handle);
}

TweenBuilder Tweens::Call(float delay, std::function<void()> fn, Ref<Object> owner)
{
    Steps none;
    // Add starts the record with no steps, and the delay and function are filled in afterwards.
    // This is in time because Add runs nothing.
    TweenBuilder builder = Add(std::move(owner), 0.0f, std::move(none));
    if (Record* record = Find(builder.handle())) {
        record->delay = std::max(delay, 0.0f);
        // Step tells a delayed call by its non-empty function, so an empty one is replaced by a
        // function that does nothing.
        record->call = fn ? std::move(fn) : [] {};
    }
    return builder;
}

TweenBuilder Tweens::LocalEuler(Transform& transform, Vec3 endDegrees, float duration)
{
    Ref<Transform> target(transform);
    // Shared by the two closures: captureStart fills it at the first step after the delay, and
    // apply reads it from then on.
    auto start = std::make_shared<Vec3>();
    auto end = std::make_shared<Vec3>(endDegrees);
    Steps steps;
    steps.captureStart = [target, start] { *start = target->localEuler(); };
    steps.apply = [target, start, endDegrees](float progress) {
        Vec3 turn { DeltaAngle(start->x, endDegrees.x), DeltaAngle(start->y, endDegrees.y),
            DeltaAngle(start->z, endDegrees.z) };
        // Turning from 270 to 0 is +90, so halfway sets 315 and the last interpolated values
        // approach 360; applyEnd then writes the 0 that was asked for.
        target->setLocalEuler(*start + turn * progress);
    };
    steps.applyEnd = [target, endDegrees] { target->setLocalEuler(endDegrees); };
    return Add(Ref<Object>(target), duration, std::move(steps));
}

TweenBuilder Tweens::Scale(Transform& transform, Vec3 endScale, float duration)
{
    Ref<Transform> target(transform);
    return To<Vec3>(
        Ref<Object>(target), [target] { return target->localScale(); },
        [target](Vec3 value) { target->setLocalScale(value); }, endScale, duration);
}

void Tweens::Stop(TweenHandle handle)
{
    if (Record* record = Find(handle))
        record->dead = true;
}

int32_t Tweens::StopTagged(int32_t tag)
{
    int32_t count = 0;
    for (auto& record : State().records) {
        // An untagged tween has an empty optional, which equals no tag, not even 0. Tweens whose
        // target is gone are left out of the count.
        if (!record->dead && record->tag == tag && !record->TargetsDead()) {
            record->dead = true;
            ++count;
        }
    }
    return count;
}

int32_t Tweens::StopOn(const Object& target)
{
    int32_t count = 0;
    for (auto& record : State().records) {
        // Matches the tween's own target by identity; an object given through BoundTo does not
        // match.
        if (!record->dead && record->target.get() == &target) {
            record->dead = true;
            ++count;
        }
    }
    return count;
}

bool Tweens::IsRunning(TweenHandle handle)
{
    Record* record = Find(handle);
    return record && !record->TargetsDead();
}

int32_t Tweens::runningCount()
{
    auto& records = State().records;
    return static_cast<int32_t>(std::count_if(records.begin(), records.end(),
        [](const auto& record) { return !record->dead && !record->TargetsDead(); }));
}

void Tweens::StepAll()
{
    auto& state = State();
    int64_t frame = Time::frameCount();
    // Tweens made during this phase wait for the next frame (their firstFrame says so), so a plain
    // index walk over the growing list is a snapshot of the ones due.
    size_t count = state.records.size();
    for (size_t index = 0; index < count; ++index) {
        Record* record = state.records[index].get();
        if (record->dead)
            continue;
        // Checked before the step, so no closure touches a destroyed target, and also for tweens
        // that are not due yet.
        if (record->TargetsDead()) {
            record->dead = true;
            continue;
        }
        if (record->firstFrame > frame)
            continue;
        Step(*record);
    }
    // Removal waits until the walk is over, since erasing earlier would shift the indices and free
    // a record still being stepped.
    std::erase_if(state.records, [](const auto& record) { return record->dead; });
}

void Tweens::Install()
{
    auto& state = State();
    // Each Add comes through here, so this check keeps StepAll from being hooked twice and tweens
    // from stepping twice a frame.
    if (state.hook)
        return;
    state.hook = FrameLoop::AddPhaseHook(Phase::Tweens, [] { Tweens::StepAll(); });
    if (Engine* engine = Engine::instance())
        engine->AddShutdownHook([] { Uninstall(); });
}

void Tweens::ResetForTesting()
{
    Uninstall();
}

} // namespace engine
