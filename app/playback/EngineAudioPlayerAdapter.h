#pragma once

#include "engine/core/Fwd.h"
#include "engine/media/Fwd.h"
#include "playback/EngineMediaAdapter.h"

#include <memory>

namespace podium {

// IMediaPlayer over the engine's audio source: Open requests the file as an audio clip (typed by its
// extension) across frames and hands it to the source. Finished is raised once per play, a tenth of a
// second before the clip's end. A scene component; main thread only.
class EngineAudioPlayerAdapter : public EngineMediaAdapter<engine::AudioSource> {
public:
    std::string TypeName() const override { return "EngineAudioPlayerAdapter"; }

    bool MediaOpened() const override { return _opened; }
    bool Open(const std::string& path, bool autoPlay) override;
    void Close() override;
    void Play() override;
    void Seek(double time) override;
    bool CanPlay() const override { return _clip != nullptr; }
    double GetDuration() const override;
    int32_t GetVideoWidth() const override { return 0; }
    int32_t GetVideoHeight() const override { return 0; }
    void Dispose() override { Close(); }

    // The url a path is requested as ("file://" in front unless it is there).
    static std::string ClipUrl(const std::string& path);
    // The container told to the request, by the path's extension in any case.
    static engine::AudioType AudioTypeOf(const std::string& path);

protected:
    engine::AudioSource* device() const override { return audioSource.get(); }
    void OnUpdate() override;
    void OnDestroy() override;

private:
    engine::Routine LoadRoutine(std::string path, bool autoPlay);

    std::shared_ptr<engine::AudioClip> _clip;
    bool _opened { false };
    bool _finished { false };
};

} // namespace podium
