/*
 * Passes the shared controls on: volume to the audio source, and pausing, stopping, state and time
 * to the device. The component is looked up on each call, and a missing one reads as zero or
 * false. The pause flag kept here lets a derived Play tell a resume from a start.
 */
#include "playback/EngineMediaAdapter.h"

#include "engine/media/AudioSource.h"
#include "engine/media/VideoPlayer.h"

namespace podium {

template <typename Device> float EngineMediaAdapter<Device>::AudioVolume() const
{
    const engine::AudioSource* source = audioSource.get();
    return source ? source->volume() : 0.0f;
}

template <typename Device> void EngineMediaAdapter<Device>::SetAudioVolume(float volume)
{
    if (engine::AudioSource* source = audioSource.get())
        source->setVolume(volume);
}

template <typename Device> void EngineMediaAdapter<Device>::Pause()
{
    Device* player = device();
    // Pausing a device that is not playing changes no flag and raises no event.
    if (!player || !player->isPlaying())
        return;
    player->Pause();
    _paused = true;
    Raise(MediaPlayerEventType::Paused);
}

template <typename Device> void EngineMediaAdapter<Device>::Stop()
{
    if (Device* player = device())
        player->Stop();
    _paused = false;
}

template <typename Device> bool EngineMediaAdapter<Device>::IsPlaying() const
{
    const Device* player = device();
    return player && player->isPlaying();
}

template <typename Device> double EngineMediaAdapter<Device>::GetCurrentTime() const
{
    const Device* player = device();
    return player ? player->time() : 0.0;
}

// The method bodies are visible only in this file, so a further Device type needs its own line
// here to link.
template class EngineMediaAdapter<engine::AudioSource>;
template class EngineMediaAdapter<engine::VideoPlayer>;

} // namespace podium
