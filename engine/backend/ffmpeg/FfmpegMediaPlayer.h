#pragma once

#include "engine/media/MediaPlayer.h"

#include <chrono>
#include <memory>
#include <optional>

namespace engine::ffmpeg {

class FfmpegSession;
class SdlAudioDevice;
struct MediaInfo;

// The desktop's player: FFmpeg demuxes and decodes on the session's threads, the picture reaches the
// video texture at phase 0, the sound goes to the shared SDL device. Main thread only, like every
// player; closing (or destroying) it joins its threads.
class FfmpegMediaPlayer : public MediaPlayer {
public:
    explicit FfmpegMediaPlayer(std::string name);
    ~FfmpegMediaPlayer() override;

    // Closes every live player (the engine's shutdown does, before the scene goes). Main thread.
    static void CloseAll();

    // How long a network read may stall before the media fails with NetworkFailed (next Open).
    void setReadTimeout(std::chrono::milliseconds timeout) { _readTimeout = timeout; }
    // Unpaced (off by default; next Open): every picture reaches the texture in turn as fast as it
    // decodes and the frames take it, none dropped, the sound not played. For benchmarks and
    // frame-exact checks only.
    void setUnpaced(bool unpaced) { _unpaced = unpaced; }

    double currentTime() const override;
    double duration() const override { return _duration; }
    int32_t videoWidth() const override { return _width; }
    int32_t videoHeight() const override { return _height; }
    bool isPlaying() const override { return _playing; }
    bool canPlay() const override { return _open && _metadata && !_failed; }
    bool isOpen() const override { return _open; }
    StereoPacking stereoPacking() const override;

protected:
    void DoOpen(const MediaSource& source, bool autoPlay, MediaMailbox mailbox) override;
    void DoClose() override;
    void DoPlay() override;
    void DoPause() override;
    void DoStop() override;
    void DoSeek(double seconds, SeekMode mode) override;
    void DoSetVolume(float volume) override;

private:
    class Listener;
    friend class Listener;

    void Reset();
    enum class Delivery {
        Now, // inside phase-0 delivery already
        Queued, // from a call: the next phase 0
    };
    void StartPlaying(Delivery delivery);
    void ApplyMetadata(const MediaInfo& info);
    void ApplyFrame();
    void SeekTo(double seconds);

    std::unique_ptr<Listener> _listener;
    std::unique_ptr<FfmpegSession> _session;
    std::shared_ptr<SdlAudioDevice> _device;
    MediaMailbox _mailbox;
    std::chrono::milliseconds _readTimeout { 10000 };
    bool _unpaced { false };
    std::optional<StereoPacking> _mediaPacking;
    std::optional<double> _seekTarget;
    int _seekSerial { 0 };
    bool _hasVideo { false };
    bool _autoPlay { false };
    bool _open { false };
    bool _metadata { false };
    bool _failed { false };
    bool _playing { false };
    bool _started { false };
    bool _finished { false };
    bool _hasFrame { false };
    double _duration { 0.0 };
    int32_t _width { 0 };
    int32_t _height { 0 };
};

} // namespace engine::ffmpeg
