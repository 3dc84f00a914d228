#pragma once

#include "engine/media/Fwd.h"
#include "playback/EngineMediaAdapter.h"

namespace podium {

// IMediaPlayer over the engine's plain video player, its sound routed to an audio source when one is
// given. Prepared raises MetadataReady (and FirstFrameReady once the picture has a size). A scene
// component; main thread only.
class EngineVideoPlayerAdapter : public EngineMediaAdapter<engine::VideoPlayer> {
public:
    std::string TypeName() const override { return "EngineVideoPlayerAdapter"; }

    engine::Ref<engine::VideoPlayer> videoPlayer;

    bool MediaOpened() const override;
    bool Open(const std::string& path, bool autoPlay) override;
    void Close() override;
    void Play() override;
    void Seek(double time) override;
    bool CanPlay() const override { return MediaOpened(); }
    double GetDuration() const override;
    int32_t GetVideoWidth() const override;
    int32_t GetVideoHeight() const override;
    void Dispose() override;

protected:
    engine::VideoPlayer* device() const override { return videoPlayer.get(); }
    void OnCreate() override;

private:
    bool _autoPlay { false };
};

} // namespace podium
