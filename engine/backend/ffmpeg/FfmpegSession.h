#pragma once

// Private to the FFmpeg back end: the only header of it that names FFmpeg types.

#include "engine/backend/ffmpeg/PictureConverter.h"
#include "engine/media/MediaPlayer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>

#include <libswresample/swresample.h>
}

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace engine::ffmpeg {

class AudioStream;
class SdlAudioDevice;

struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct SwrFreer {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;

// What the demuxer learnt on opening.
struct MediaInfo {
    double duration { 0.0 };
    int32_t width { 0 };
    int32_t height { 0 };
    bool hasVideo { false };
    bool hasAudio { false };
    std::optional<StereoPacking> packing;
};

// The main-thread side the session reports to, through the player's mailbox (so each call runs at
// phase 0 and only while the media is still open).
class SessionListener {
public:
    virtual ~SessionListener() = default;
    virtual void OnSessionMetadata(const MediaInfo& info) = 0;
    virtual void OnSessionReadyToStart() = 0;
    virtual void OnSessionFrame() = 0;
    virtual void OnSessionFinished() = 0;
    virtual void OnSessionError(MediaErrorCode code) = 0;
};

struct SessionConfig {
    MediaSource source;
    std::vector<uint8_t> decryptionKey;
    std::chrono::milliseconds readTimeout { 10000 };
    float volume { 1.0f };
    std::string playerName;
    // Unpaced: every picture goes to the main thread in decode order as soon as it decodes (a few may
    // wait there, one taken per frame), none waits for the clock and none is dropped; the sound is not
    // played. For measuring the decoder and for frame-exact checks, never for viewers.
    bool unpaced { false };
};

// One open media: a demux thread that also keeps the schedule (seeks, the end), a video and an audio
// decode thread. Made and destroyed on the main thread; the destructor stops and joins every thread.
// Threads touch only the session's own state; everything for the main thread goes through the mailbox.
class FfmpegSession {
public:
    FfmpegSession(SessionConfig config, MediaMailbox mailbox, SessionListener* listener,
        std::shared_ptr<SdlAudioDevice> device);
    ~FfmpegSession();
    FfmpegSession(const FfmpegSession&) = delete;
    FfmpegSession& operator=(const FfmpegSession&) = delete;

    // Main thread.
    void SetPlaying(bool playing);
    // Returns the serial frames after the seek carry.
    int Seek(double seconds);
    void SetVolume(float volume);
    // The playback position by the leading clock (the audio when there is sound).
    double Clock();
    // Moves the newest picture out; false when there is none since the last take.
    bool TakeFrame(VideoFrame& frame);
    // Gives a taken picture's storage back for the next one (a 4K picture is 33 MB).
    void RecycleFrame(std::vector<uint8_t> pixels);
    // Serial of the newest sound played (audio-only seeks end when it catches up).
    int audioSerialPlaying() const { return _audioSerialPlaying.load(); }

private:
    struct QueueItem {
        enum class Kind { Packet, Flush, End } kind { Kind::Packet };
        PacketPtr packet;
        int serial { 0 };
    };
    struct PacketQueue {
        std::deque<QueueItem> items;
        size_t bytes { 0 };
    };

    void DemuxMain(std::stop_token stop);
    void RunDemux(std::stop_token stop);
    bool OpenInput(std::stop_token stop);
    bool OpenDecoder(int streamIndex, std::unique_ptr<AVCodecContext, CodecFreer>& decoder);
    void PerformSeek(double target, int serial);
    void CheckFinished();
    void VideoMain(std::stop_token stop);
    void AudioMain(std::stop_token stop);
    void DecodeVideo(std::stop_token stop, AVFrame* frame, int serial, bool& showNow);
    void DecodeAudio(std::stop_token stop, AVFrame* frame, int serial);
    std::vector<uint8_t> PictureStorage();
    void DeliverPicture(std::stop_token stop, VideoFrame picture);
    bool QueuePicture(std::stop_token stop, VideoFrame picture);
    std::optional<QueueItem> Pop(PacketQueue& queue, std::stop_token stop);
    void PushItem(PacketQueue& queue, QueueItem item);
    bool QueuesFull() const;
    void Fail(MediaErrorCode code, const std::string& detail);
    MediaErrorCode NothingDecodedCode() const;
    double SecondsOf(int64_t pts, AVRational timeBase) const;
    double WallClock() const;
    void SetWallClock(double seconds);
    static int Interrupt(void* session);

    // --- Set before the threads start, read-only afterwards.
    SessionConfig _config;
    MediaMailbox _mailbox;
    SessionListener* _listener;
    std::shared_ptr<SdlAudioDevice> _device;

    // --- Owned by the demux thread until the decoders start; read-only for them afterwards.
    std::unique_ptr<AVFormatContext, FormatCloser> _format;
    std::unique_ptr<AVCodecContext, CodecFreer> _videoDecoder;
    std::unique_ptr<AVCodecContext, CodecFreer> _audioDecoder;
    int _videoIndex { -1 };
    int _audioIndex { -1 };
    double _startTime { 0.0 };
    MediaInfo _info;
    std::shared_ptr<AudioStream> _audio; // null without sound or without a device

    // --- Made by the video thread, and used by it and the converter's own; the audio thread's.
    std::unique_ptr<PictureConverter> _converter;
    std::unique_ptr<SwrContext, SwrFreer> _resampler;

    // --- Shared: the packet queues and control requests, under _queueLock.
    mutable std::mutex _queueLock;
    std::condition_variable_any _queueChanged;
    PacketQueue _videoQueue;
    PacketQueue _audioQueue;
    std::optional<double> _seekRequest;
    bool _decodersReady { false }; // the decoder threads wait for it (or for the stop)
    int _seekSerial { 0 };

    // --- Shared: atomics and the clock under its own lock.
    std::atomic<bool> _stopping { false };
    std::atomic<bool> _playing { false };
    std::atomic<int> _serial { 0 };
    std::atomic<bool> _videoDone { false };
    std::atomic<bool> _audioDone { false };
    std::atomic<bool> _finishedPosted { false };
    std::atomic<int> _audioSerialPlaying { 0 };
    std::atomic<int> _decodeErrors { 0 };
    // Whether any picture or sound decoded since the media opened: reaching the end without one is a
    // failure (a wrong key, a damaged stream), never a finished playback.
    std::atomic<bool> _anyPicture { false };
    std::atomic<bool> _anySound { false };
    std::atomic<bool> _failed { false };
    mutable std::mutex _clockLock;
    double _clockBase { 0.0 };
    std::chrono::steady_clock::time_point _clockAnchor {};

    // --- The newest picture, under _frameLock; _framePosted says an upload is queued.
    std::mutex _frameLock;
    VideoFrame _frame;
    bool _frameFresh { false };
    std::vector<uint8_t> _spare;
    // Unpaced: the pictures not yet taken, in decode order (a few, so a late frame does not stall the
    // decoder), the storage of taken ones for the next, and the wake-up when one is taken.
    std::deque<VideoFrame> _queued;
    std::vector<std::vector<uint8_t>> _spares;
    std::condition_variable_any _frameTaken;
    std::atomic<bool> _framePosted { false };

    // Last: they stop (and join) first when the session goes.
    std::jthread _videoThread;
    std::jthread _audioThread;
    std::jthread _demuxThread;
};

} // namespace engine::ffmpeg
