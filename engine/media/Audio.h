#pragma once

#include "engine/math/Vector.h"

#include <memory>
#include <vector>

namespace engine {

class AudioMixer;
class SoundClip;

// One-shot sounds. With a mixer installed (the desktop's audio device) they play; without one (headless
// runs) every call is recorded for tests. The mixer belongs to the live Engine. Main thread only.
class Audio {
public:
    struct OneShot {
        std::shared_ptr<const SoundClip> clip;
        Vec3 point;
        float volume { 1.0f };
    };

    // The point is kept for the record only: one-shots are not positioned. A null clip does nothing.
    static void PlayOneShotAt(std::shared_ptr<const SoundClip> clip, Vec3 point, float volume = 1.0f);

    static void SetMixer(std::shared_ptr<AudioMixer> mixer);
    static std::shared_ptr<AudioMixer> mixer();

    // The one-shots asked for while no mixer was installed.
    static const std::vector<OneShot>& recordedOneShots();
    static void ResetForTesting();
};

} // namespace engine
