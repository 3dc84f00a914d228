#pragma once

#include "engine/core/Component.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Ref.h"
#include "engine/math/Quat.h"
#include "engine/math/Vector.h"

#include <string>
#include <vector>

namespace engine {

class Transform;

template <typename T> struct Keyframe {
    float time { 0.0f }; // seconds from the clip's start
    T value {};
};

// The keys of one transform; an empty track leaves that part of the pose alone.
struct AnimationChannel {
    Ref<Transform> target;
    std::vector<Keyframe<Vec3>> positions;
    std::vector<Keyframe<Quat>> rotations;
    std::vector<Keyframe<Vec3>> scales;
};

struct AnimationClip {
    std::string name;
    float duration { 0.0f }; // seconds
    std::vector<AnimationChannel> channels;
};

// Plays an imported model's clips on its transforms. One clip plays at a time and loops; the pose is
// sampled in the late phase (before OnLateUpdate) from game time, positions and scales lerped and
// rotations slerped between keys. Stop leaves the transforms where the clip had them. Main thread only.
class AnimationPlayer : public Cloneable<AnimationPlayer> {
public:
    AnimationPlayer() = default;
    AnimationPlayer(const AnimationPlayer& other);
    ~AnimationPlayer() override;

    void AddClip(AnimationClip clip);
    const std::vector<AnimationClip>& clips() const { return _clips; }
    std::vector<std::string> clipNames() const;
    int32_t clipCount() const { return static_cast<int32_t>(_clips.size()); }

    // The clip Play() plays; an index out of range is ignored.
    void SetClip(int32_t index);
    int32_t clip() const { return _clip; }
    // Plays the current clip from its start (nothing without clips).
    void Play();
    // Makes clip index current and plays it from its start, stopping any other.
    void Play(int32_t index);
    void Stop();
    bool isPlaying() const { return _playing; }
    // Seconds into the current clip's loop.
    float time() const { return _time; }

    // Advances by dt seconds and poses the transforms (the late-phase hook calls it with game delta).
    void Sample(float dt);

    void RemapRefs(RefRemap& remap) override;

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Pose() const;

    std::vector<AnimationClip> _clips;
    int32_t _clip { 0 };
    bool _playing { false };
    float _time { 0.0f };
    HookId _hook { 0 };
};

} // namespace engine
