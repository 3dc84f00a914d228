/*
 * Forwards playback to the player inside the current clip and keeps only the volume itself. The
 * volume outlives a change of clip and is applied to each clip as it is set, so it can be chosen
 * before there is one.
 */
#include "engine/media/AudioSource.h"

#include "engine/media/AudioClip.h"

#include <algorithm>

namespace engine {

void AudioSource::setClip(std::shared_ptr<AudioClip> clip)
{
    if (_clip == clip)
        return;
    // The clip is shared and may be held elsewhere, so letting go of it would not be enough to
    // silence it.
    if (_clip)
        _clip->player().Stop();
    _clip = std::move(clip);
    if (_clip)
        _clip->player().setVolume(_volume);
}

void AudioSource::Play()
{
    if (_clip)
        _clip->player().Play();
}

void AudioSource::Pause()
{
    if (_clip)
        _clip->player().Pause();
}

void AudioSource::Stop()
{
    if (_clip)
        _clip->player().Stop();
}

bool AudioSource::isPlaying() const
{
    return _clip && _clip->player().isPlaying();
}

float AudioSource::time() const
{
    return _clip ? static_cast<float>(_clip->player().currentTime()) : 0.0f;
}

void AudioSource::setTime(float seconds)
{
    if (_clip)
        _clip->player().Seek(seconds);
}

void AudioSource::setVolume(float volume)
{
    _volume = std::clamp(volume, 0.0f, 1.0f);
    if (_clip)
        _clip->player().setVolume(_volume);
}

void AudioSource::OnDestroy()
{
    if (_clip)
        _clip->player().Stop();
    _clip.reset();
}

} // namespace engine
