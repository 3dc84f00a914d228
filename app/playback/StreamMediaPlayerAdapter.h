#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/media/Fwd.h"
#include "playback/IMediaPlayer.h"

#include <memory>
#include <vector>

namespace podium {

// IMediaPlayer over the engine's streaming player (FFmpeg on the desktop), which it owns. Its events
// are the player's, mapped one to one; the player's other events (a resolution change) stay on the
// player itself. The mesh-apply components it is given are switched on by Open and off by Close.
// A scene component; main thread only.
class StreamMediaPlayerAdapter
    : public engine::Component
    , public MediaPlayerBase {
public:
    std::string TypeName() const override { return "StreamMediaPlayerAdapter"; }

    // Takes the player and listens to its events.
    void SetPlayer(std::unique_ptr<engine::MediaPlayer> player);
    engine::MediaPlayer* player() const { return _player.get(); }
    std::vector<engine::Ref<engine::VideoSurface>> applyToMeshes;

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
    bool CanPlay() const override;
    double GetCurrentTime() const override;
    double GetDuration() const override;
    int32_t GetVideoWidth() const override;
    int32_t GetVideoHeight() const override;
    void SetStereoMode(StereoMode stereoMode) override;
    void SetMeta(const std::optional<std::string>& meta) override;
    void Dispose() override;

protected:
    void OnDestroy() override;

private:
    void SetMeshesEnabled(bool enabled);

    std::unique_ptr<engine::MediaPlayer> _player;
};

} // namespace podium
