#pragma once

#include <memory>

namespace engine {

class SoundClip;

// Where sound goes: the desktop's audio device mixes one-shots with the players' streams. An
// implementation is called on the main thread and does its mixing on its own device thread.
class AudioMixer {
public:
    virtual ~AudioMixer() = default;
    // Starts the clip now at the volume (0..1), not positioned.
    virtual void PlayOneShot(std::shared_ptr<const SoundClip> clip, float volume) = 0;
};

} // namespace engine
