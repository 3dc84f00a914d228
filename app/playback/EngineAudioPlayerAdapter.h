#pragma once

#include "engine/core/Component.h"
#include "engine/core/Fwd.h"
#include "engine/core/Ref.h"
#include "engine/media/Fwd.h"
#include "playback/IMediaPlayer.h"

#include <memory>

namespace podium {

// IMediaPlayer over the engine's audio source: Open requests the file as an audio clip (typed by its
// extension) across frames and hands it to the source. Finished is raised once per play, a tenth of a
// second before the clip's end. A scene component; main thread only.
class EngineAudioPlayerAdapter
    : public engine::Component
    , public MediaPlayerBase {
public:
    std::string TypeName() const override { return "EngineAudioPlayerAdapter"; }

    engine::Ref<engine::AudioSource> audioSource;

    bool MediaOpened() const override { return _opened; }
    float AudioVolume() const override;
    void SetAudioVolume(float volume) override;
    bool Open(const std::string& path, bool autoPlay) override;
    void Close() override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    void Seek(double time) override;
    bool IsPlaying() const override;
    bool CanPlay() const override { return _clip != nullptr; }
    double GetCurrentTime() const override;
    double GetDuration() const override;
    int32_t GetVideoWidth() const override { return 0; }
    int32_t GetVideoHeight() const override { return 0; }
    void SetStereoMode(StereoMode) override { }
    void SetMeta(const std::optional<std::string>&) override { }
    void Dispose() override { Close(); }

    // The url a path is requested as ("file://" in front unless it is there).
    static std::string ClipUrl(const std::string& path);
    // The container told to the request, by the path's extension in any case.
    static engine::AudioType AudioTypeOf(const std::string& path);

protected:
    void OnUpdate() override;
    void OnDestroy() override;

private:
    engine::Routine LoadRoutine(std::string path, bool autoPlay);

    std::shared_ptr<engine::AudioClip> _clip;
    bool _opened { false };
    bool _finished { false };
    bool _paused { false };
};

} // namespace podium
