#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class AudioSource;
class MediaPlayer;
class RenderTexture;
class Texture;

// A plain video player: prepares the video at `url`, plays it, and reports prepared, started, end and
// error. It decodes through the back end's media player (made on first use), so it plays whatever the
// streaming player plays. Its sound follows the volume of the audio source it is routed to (track 0),
// and is silent while that track is disabled. Nothing plays by itself unless `playOnAwake` is set.
// Main thread only.
class VideoPlayer : public Cloneable<VideoPlayer> {
public:
    enum class Source : int32_t {
        Url,
    };

    VideoPlayer() = default;
    VideoPlayer(const VideoPlayer& other);
    ~VideoPlayer() override;

    Source source { Source::Url };
    std::string url;
    bool playOnAwake { false };
    // Where the picture is meant to go besides texture(); released by whoever owns the player.
    std::shared_ptr<RenderTexture> targetTexture;

    // Media metadata read: length, size and time are known and Play starts at once.
    Event<> prepareCompleted;
    Event<> started;
    // The end of the video.
    Event<> loopPointReached;
    Event<const std::string&> errorReceived;

    // Opens `url` without playing; the result comes as prepareCompleted or errorReceived.
    void Prepare();
    // Plays; before the video is prepared it prepares first and plays once ready.
    void Play();
    void Pause();
    // Closes the video: not prepared afterwards.
    void Stop();
    bool isPrepared() const { return _prepared; }
    bool isPlaying() const;
    double time() const;
    void setTime(double seconds);
    double length() const;
    int32_t width() const;
    int32_t height() const;
    // The picture, updated in place; null before the first Prepare.
    std::shared_ptr<Texture> texture() const;

    void SetTargetAudioSource(int32_t track, Ref<AudioSource> source);
    void EnableAudioTrack(int32_t track, bool enabled);
    const Ref<AudioSource>& targetAudioSource() const { return _audioSource; }

    void RemapRefs(RefRemap& remap) override;

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    void EnsurePlayer();
    void ApplyVolume();

    std::unique_ptr<MediaPlayer> _player;
    Ref<AudioSource> _audioSource;
    bool _audioTrackEnabled { true };
    bool _prepared { false };
    bool _playWhenPrepared { false };
};

} // namespace engine
