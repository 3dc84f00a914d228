#pragma once

#include "engine/core/Component.h"

#include <memory>

namespace engine {

class AudioClip;

// Plays one AudioClip (not positioned). Time and state are the clip's player's; a source without a clip
// is silent and reads time 0. Main thread only.
class AudioSource : public Cloneable<AudioSource> {
public:
    AudioSource() = default;
    // A copy shares no clip: a clip plays in one place at a time.
    AudioSource(const AudioSource& other)
        : Cloneable<AudioSource>(other)
        , _volume(other._volume)
    {
    }

    const std::shared_ptr<AudioClip>& clip() const { return _clip; }
    // Stops the clip it had; the new one starts at its beginning when played.
    void setClip(std::shared_ptr<AudioClip> clip);

    void Play();
    void Pause();
    // Pauses and rewinds.
    void Stop();
    bool isPlaying() const;
    // Seconds; setting it seeks (clamped to the clip by the player).
    float time() const;
    void setTime(float seconds);
    float volume() const { return _volume; }
    // Clamped to [0, 1].
    void setVolume(float volume);

protected:
    void OnDestroy() override;

private:
    std::shared_ptr<AudioClip> _clip;
    float _volume { 1.0f };
};

} // namespace engine
