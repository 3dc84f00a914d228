#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/media/Fwd.h"
#include "playback/IMediaPlayer.h"

namespace podium {

// What the adapters over the engine's own scene players share: the player is a scene component
// (Device: an engine::AudioSource or an engine::VideoPlayer) that plays, pauses and stops, its sound
// goes through an audio source, and a pause is remembered so that the next Play can report Unpaused.
// These players take no stereo hint and no media key. Each device's instance is compiled once, in
// EngineMediaAdapter.cpp. Main thread only.
template <typename Device>
class EngineMediaAdapter
    : public engine::Component
    , public MediaPlayerBase {
public:
    engine::Ref<engine::AudioSource> audioSource;

    float AudioVolume() const override;
    void SetAudioVolume(float volume) override;
    // Raises Paused when the device was playing.
    void Pause() override;
    void Stop() override;
    bool IsPlaying() const override;
    double GetCurrentTime() const override;
    void SetStereoMode(StereoMode) override { }
    void SetMeta(const std::optional<std::string>&) override { }

protected:
    // The component that plays; null while the scene gives none.
    virtual Device* device() const = 0;
    // Set by Pause, cleared by Stop; Play reads and clears it.
    bool paused() const { return _paused; }
    void setPaused(bool paused) { _paused = paused; }

private:
    bool _paused { false };
};

} // namespace podium
