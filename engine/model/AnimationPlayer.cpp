/*
 * Turns keyframe tracks into local positions, rotations and scales on the target transforms. A
 * late-phase hook, added on creation and removed on destruction, feeds game time to Sample, which
 * advances and wraps the clip time and then poses. Play rewinds and poses at once, without waiting
 * for the hook. The clip index and time are shared by these calls, and the index is range-checked
 * wherever it is set.
 */
#include "engine/model/AnimationPlayer.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The key pair around t and the blend between them; t beyond the ends holds the end key.
template <typename T, typename Blend>
T SampleTrack(const std::vector<Keyframe<T>>& keys, float t, Blend blend)
{
    // Needs at least one key; Pose skips empty tracks before calling.
    if (keys.size() == 1 || t <= keys.front().time)
        return keys.front().value;
    if (t >= keys.back().time)
        return keys.back().value;
    // Keys must be sorted by time. The early returns leave t strictly inside the range, so next is
    // neither the first key nor the end. With keys at 0, 1 and 3 and t = 1.5, previous is 1, next
    // is 3 and the blend is 0.25.
    auto next = std::upper_bound(
        keys.begin(), keys.end(), t, [](float time, const Keyframe<T>& key) { return time < key.time; });
    auto previous = next - 1;
    const float span = next->time - previous->time;
    const float amount = span > 0.0f ? (t - previous->time) / span : 0.0f;
    return blend(previous->value, next->value, amount);
}

} // namespace

// The hook id is left out: it belongs to the original, and the copy gets its own in OnCreate.
AnimationPlayer::AnimationPlayer(const AnimationPlayer& other)
    : Cloneable<AnimationPlayer>(other)
    , _clips(other._clips)
    , _clip(other._clip)
    , _playing(other._playing)
    , _time(other._time)
{
}

// OnDestroy removed the hook: every created component gets it, also when the engine shuts down.
AnimationPlayer::~AnimationPlayer() = default;

void AnimationPlayer::AddClip(AnimationClip clip)
{
    _clips.push_back(std::move(clip));
}

std::vector<std::string> AnimationPlayer::clipNames() const
{
    std::vector<std::string> names;
    names.reserve(_clips.size());
    for (const auto& clip : _clips)
        names.push_back(clip.name);
    return names;
}

void AnimationPlayer::SetClip(int32_t index)
{
    if (index < 0 || index >= clipCount())
        return;
    // Choosing the current clip again keeps its time; another clip starts from 0. Neither poses
    // the transforms, which happens on the next Sample while playing.
    if (index != _clip)
        _time = 0.0f;
    _clip = index;
}

void AnimationPlayer::Play()
{
    if (_clips.empty())
        return;
    _playing = true;
    _time = 0.0f;
    Pose();
}

void AnimationPlayer::Play(int32_t index)
{
    if (index < 0 || index >= clipCount())
        return;
    _clip = index;
    Play();
}

void AnimationPlayer::Stop()
{
    _playing = false;
}

void AnimationPlayer::Sample(float dt)
{
    if (!_playing || _clips.empty())
        return;
    const float duration = _clips[static_cast<size_t>(_clip)].duration;
    // A negative dt counts as 0, so time never runs backwards.
    _time += std::max(dt, 0.0f);
    // Wraps by remainder, keeping the overshoot: at 1.9 s of a 2 s clip, a step of 0.3 lands on
    // 0.2. A clip without duration stays at 0, which also avoids a remainder by zero.
    if (duration > 0.0f)
        _time = std::fmod(_time, duration);
    else
        _time = 0.0f;
    Pose();
}

void AnimationPlayer::Pose() const
{
    const AnimationClip& clip = _clips[static_cast<size_t>(_clip)];
    for (const auto& channel : clip.channels) {
        // A target that no longer exists is skipped and the other channels still move.
        Transform* target = channel.target.get();
        if (!target)
            continue;
        if (!channel.positions.empty())
            target->setLocalPosition(
                SampleTrack(channel.positions, _time, [](Vec3 a, Vec3 b, float t) { return Lerp(a, b, t); }));
        if (!channel.rotations.empty())
            target->setLocalRotation(SampleTrack(channel.rotations, _time,
                [](const Quat& a, const Quat& b, float t) { return Slerp(a, b, t); }));
        if (!channel.scales.empty())
            target->setLocalScale(
                SampleTrack(channel.scales, _time, [](Vec3 a, Vec3 b, float t) { return Lerp(a, b, t); }));
    }
}

// Copied clips still refer to the original's transforms until each channel's target has been
// through the remap.
void AnimationPlayer::RemapRefs(RefRemap& remap)
{
    for (auto& clip : _clips) {
        for (auto& channel : clip.channels)
            remap(channel.target);
    }
}

void AnimationPlayer::OnCreate()
{
    // A hidden model does not move on: its clip resumes where it was when the model shows again.
    _hook = FrameLoop::AddPhaseHook(Phase::Late, [self = Ref<AnimationPlayer>(*this)] {
        auto* player = self.get();
        if (player && player->IsActiveAndEnabled())
            player->Sample(Time::gameDelta());
    });
}

void AnimationPlayer::OnDestroy()
{
    if (_hook)
        FrameLoop::RemovePhaseHook(_hook);
    _hook = 0;
}

} // namespace engine
