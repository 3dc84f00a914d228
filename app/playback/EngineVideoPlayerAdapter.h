#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/media/Fwd.h"
#include "playback/IMediaPlayer.h"

namespace podium {

// IMediaPlayer over the engine's plain video player, its sound routed to an audio source when one is
// given. Prepared raises MetadataReady (and FirstFrameReady once the picture has a size). A scene
// component; main thread only.
class EngineVideoPlayerAdapter
    : public engine::Component
    , public MediaPlayerBase {
public:
    std::string TypeName() const override { return "EngineVideoPlayerAdapter"; }

    engine::Ref<engine::VideoPlayer> videoPlayer;
    engine::Ref<engine::AudioSource> audioSource;

    bool MediaOpened() const override;
    float AudioVolume() const override;
    void SetAudioVolume(float volume) override;
    bool Open(const std::string& path, bool autoPlay) override;
    void Close() override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    void Seek(double time) override;
    bool IsPlaying() const override;
    bool CanPlay() const override { return MediaOpened(); }
    double GetCurrentTime() const override;
    double GetDuration() const override;
    int32_t GetVideoWidth() const override;
    int32_t GetVideoHeight() const override;
    void SetStereoMode(StereoMode) override { }
    void SetMeta(const std::optional<std::string>&) override { }
    void Dispose() override;

protected:
    void OnCreate() override;

private:
    bool _autoPlay { false };
    bool _wasPaused { false };
};

} // namespace podium
