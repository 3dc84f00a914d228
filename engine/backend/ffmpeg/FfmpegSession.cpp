/*
 * Plays one open media on three threads: the demux thread opens the input and reads packets into a
 * video and an audio queue, and the two decode threads take them out again. Control calls do
 * little themselves: Seek leaves a target and a new serial under the queue lock, and the demux
 * thread carries it out between two reads. Queued items bear the serial of the seek they belong
 * to, which tells old data from new. Playback time comes from the sound while it has data and
 * otherwise from a wall clock kept here. Results reach the main thread as posts to the mailbox,
 * pictures through TakeFrame.
 */
#include "engine/backend/ffmpeg/FfmpegSession.h"

#include "engine/backend/ffmpeg/AudioStream.h"
#include "engine/backend/ffmpeg/SdlAudioDevice.h"
#include "engine/core/ExceptionText.h"
#include "engine/core/LogSink.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/stereo3d.h>
}

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>

namespace engine::ffmpeg {

namespace {

using namespace std::chrono_literals;

// The "file" entry is needed for local media too, because OpenInput turns their paths into "file:"
// addresses.
constexpr const char* ProtocolWhitelist = "file,http,https,tcp,tls,crypto,hls";
// Probing reads at most this much before the metadata is known.
constexpr const char* ProbeBytes = "5000000";
// In microseconds, so 5 seconds of media.
constexpr const char* AnalyzeMicroseconds = "5000000";
// The demuxer reads ahead until every stream has this many packets waiting (or the byte cap is hit).
constexpr size_t PacketsAhead = 48;
// Counts the packet data of both queues together, so one stream that fills up while the other
// starves still stops the reading.
constexpr size_t MaxQueuedBytes = 32 * 1024 * 1024;
// Unpaced, the taken pictures' storage kept for the next ones.
constexpr size_t UnpacedSpares = 4;

// Video decodes on one thread per core, at most this many: frame threads each hold pictures of their
// own and delay the first picture after an open or a seek by one packet each, so more buys little.
constexpr unsigned MaxVideoDecodeThreads = 8;

// hardware_concurrency may return 0 when it cannot tell, and the clamp turns that into 1; 4 cores
// give 4 threads, 16 give 8. The thread sanitizer build does not call this, hence the attribute.
[[maybe_unused]] int VideoDecodeThreads()
{
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, MaxVideoDecodeThreads));
}

std::string ErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] {};
    av_strerror(code, text, sizeof(text));
    return text;
}

// Only meaningful for URLs: EIO and EPIPE can come from a local file as well, so OpenErrorCode
// asks this after checking for a URL.
bool IsNetworkError(int code)
{
    return code == AVERROR(ETIMEDOUT) || code == AVERROR(ECONNREFUSED) || code == AVERROR(ECONNRESET)
        || code == AVERROR(EHOSTUNREACH) || code == AVERROR(ENETUNREACH) || code == AVERROR(EIO)
        || code == AVERROR(EPIPE) || code == AVERROR_HTTP_BAD_REQUEST || code == AVERROR_HTTP_UNAUTHORIZED
        || code == AVERROR_HTTP_FORBIDDEN || code == AVERROR_HTTP_NOT_FOUND || code == AVERROR_HTTP_OTHER_4XX
        || code == AVERROR_HTTP_SERVER_ERROR;
}

// The order matters: a URL that answers with data no demuxer knows is UnsupportedFormat, not a
// network fault. An HTTP 404 becomes NetworkFailed, and a missing local file falls through to
// LoadFailed.
MediaErrorCode OpenErrorCode(int code, bool isUrl)
{
    if (code == AVERROR_INVALIDDATA || code == AVERROR_DEMUXER_NOT_FOUND || code == AVERROR_DECODER_NOT_FOUND
        || code == AVERROR_PATCHWELCOME)
        return MediaErrorCode::UnsupportedFormat;
    // A server that closes early or sends nothing usable can surface as EOF or EINVAL, so for a
    // URL these count as network failures too.
    if (isUrl && (IsNetworkError(code) || code == AVERROR(EINVAL) || code == AVERROR_EOF))
        return MediaErrorCode::NetworkFailed;
    return MediaErrorCode::LoadFailed;
}

// Two digits per byte, high half first: 0x3f becomes "3f", and a 16-byte key becomes 32
// characters.
std::string Hex(const std::vector<uint8_t>& bytes)
{
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : bytes) {
        text.push_back(Digits[byte >> 4]);
        text.push_back(Digits[byte & 15]);
    }
    return text;
}

// An empty result means that the stream says nothing usable about its packing, while
// StereoPacking::None means it declares itself flat. Layouts with no counterpart here also give
// the empty result.
std::optional<StereoPacking> StereoOf(const AVStream* stream)
{
    size_t size = 0;
    const uint8_t* data = av_stream_get_side_data(stream, AV_PKT_DATA_STEREO3D, &size);
    if (!data || size < sizeof(AVStereo3D))
        return std::nullopt;
    switch (reinterpret_cast<const AVStereo3D*>(data)->type) {
    case AV_STEREO3D_TOPBOTTOM:
        return StereoPacking::TopBottom;
    case AV_STEREO3D_SIDEBYSIDE:
    case AV_STEREO3D_SIDEBYSIDE_QUINCUNX:
        return StereoPacking::LeftRight;
    case AV_STEREO3D_2D:
        return StereoPacking::None;
    default:
        return std::nullopt;
    }
}

} // namespace

FfmpegSession::FfmpegSession(SessionConfig config, MediaMailbox mailbox, SessionListener* listener,
    std::shared_ptr<SdlAudioDevice> device)
    : _config(std::move(config))
    , _mailbox(std::move(mailbox))
    , _listener(listener)
    , _device(std::move(device))
{
    // Started in the body, when every member has been constructed. The decoder threads may run
    // before the demuxer has opened anything, which is why _decodersReady exists.
    _videoThread = std::jthread([this](std::stop_token stop) { VideoMain(stop); });
    _audioThread = std::jthread([this](std::stop_token stop) { AudioMain(stop); });
    _demuxThread = std::jthread([this](std::stop_token stop) { DemuxMain(stop); });
}

FfmpegSession::~FfmpegSession()
{
    // Must come before the joins: a stop token alone cannot end a blocking read inside FFmpeg, and
    // the demux join would then last until the read timeout.
    _stopping = true; // unblocks FFmpeg's own reads through the interrupt callback
    _demuxThread.request_stop();
    _videoThread.request_stop();
    _audioThread.request_stop();
    _queueChanged.notify_all();
    _demuxThread.join();
    _videoThread.join();
    _audioThread.join();
    // Only after the video thread is joined, since that thread makes the converter and hands
    // pictures to it.
    _converter.reset(); // stops its thread, which may be handing a picture over
    if (_audio && _device)
        _device->RemoveStream(_audio);
}

// FFmpeg calls this during blocking input and gives up when it returns 1. The session pointer is
// the one OpenInput stores in the callback.
int FfmpegSession::Interrupt(void* session)
{
    return static_cast<FfmpegSession*>(session)->_stopping.load() ? 1 : 0;
}

void FfmpegSession::Fail(MediaErrorCode code, const std::string& detail)
{
    // The first failure wins: any thread may fail, but just one error is logged and posted per
    // session.
    if (_failed.exchange(true))
        return;
    LogSink::Warning("[Media] " + _config.playerName + " failed [" + Name(code) + "] " + detail);
    _playing = false;
    if (_audio)
        _audio->playing = false;
    // The post captures the listener and the code by value, so running it later does not touch the
    // session.
    _mailbox.Post([listener = _listener, code] { listener->OnSessionError(code); });
}

// Puts stream timestamps on a scale where the media starts at 0. With a time base of 1/90000 and a
// start time of 1.5, pts 180000 is 2.0 - 1.5 = 0.5 seconds. A missing timestamp counts as 0.
double FfmpegSession::SecondsOf(int64_t pts, AVRational timeBase) const
{
    if (pts == AV_NOPTS_VALUE)
        return 0.0;
    return static_cast<double>(pts) * av_q2d(timeBase) - _startTime;
}

void FfmpegSession::DemuxMain(std::stop_token stop)
{
    // An exception that left a thread's function would end the whole process, so it becomes an
    // ordinary media failure here.
    try {
        RunDemux(stop);
    } catch (...) {
        Fail(MediaErrorCode::DecodeFailed, ExceptionText());
    }
    // Whatever happened, the decoder threads must not wait for a start that never comes.
    {
        const std::lock_guard guard(_queueLock);
        _decodersReady = true;
    }
    _queueChanged.notify_all();
}

bool FfmpegSession::OpenInput(std::stop_token stop)
{
    AVFormatContext* format = avformat_alloc_context();
    if (!format)
        throw std::bad_alloc();
    format->interrupt_callback = { &FfmpegSession::Interrupt, this };
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", ProtocolWhitelist, 0);
    av_dict_set(&options, "probesize", ProbeBytes, 0);
    av_dict_set(&options, "analyzeduration", AnalyzeMicroseconds, 0);
    // FFmpeg takes this timeout in microseconds: the default 10000 ms is passed as 10000000.
    const auto timeoutMicros
        = std::chrono::duration_cast<std::chrono::microseconds>(_config.readTimeout).count();
    av_dict_set(&options, "rw_timeout", std::to_string(timeoutMicros).c_str(), 0);
    // A key of any other length is not passed on; RunDemux fails the media if packets then arrive
    // marked as encrypted.
    if (_config.decryptionKey.size() == 16)
        av_dict_set(&options, "decryption_key", Hex(_config.decryptionKey).c_str(), 0);
    const bool isUrl = _config.source.kind == MediaSource::Kind::Url;
    // "file:" keeps a path with a colon in it from reading as a protocol.
    const std::string url = isUrl ? _config.source.location
                                  : "file:" + std::filesystem::absolute(_config.source.location).string();
    // On failure FFmpeg frees the context itself, so _format takes ownership only after success;
    // owning it earlier would free it twice.
    const int opened = avformat_open_input(&format, url.c_str(), nullptr, &options);
    // Opening replaces the dictionary with the entries nobody used, and those still have to be
    // freed.
    av_dict_free(&options);
    // After a stop the error is just the interrupted open, so it is not reported as a failure.
    if (opened < 0) {
        if (!stop.stop_requested())
            Fail(OpenErrorCode(opened, isUrl), "opening: " + ErrorText(opened));
        return false;
    }
    _format.reset(format);
    const int probed = avformat_find_stream_info(format, nullptr);
    if (probed < 0) {
        if (!stop.stop_requested())
            Fail(OpenErrorCode(probed, isUrl), "probing: " + ErrorText(probed));
        return false;
    }
    return true;
}

// Returns false with no decoder left behind, so the caller can treat the stream as absent.
bool FfmpegSession::OpenDecoder(int streamIndex, std::unique_ptr<AVCodecContext, CodecFreer>& decoder)
{
    const AVStream* stream = _format->streams[streamIndex];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return false;
    decoder.reset(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0) {
        decoder.reset();
        return false;
    }
    // Tells the decoder the unit of the packets' timestamps.
    decoder->pkt_timebase = stream->time_base;
#if defined(__SANITIZE_THREAD__)
    // FFmpeg's own frame threads hand buffers over through atomics the thread sanitizer cannot see
    // (the library is not instrumented); decoding on our thread alone keeps its reports about our code.
    decoder->thread_count = 1;
#else
    decoder->thread_count = stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO ? VideoDecodeThreads() : 1;
#endif
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) {
        decoder.reset();
        return false;
    }
    return true;
}

void FfmpegSession::RunDemux(std::stop_token stop)
{
    if (!OpenInput(stop))
        return;
    AVFormatContext* format = _format.get();
    _videoIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    _audioIndex = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // A stream whose decoder does not open is dropped rather than failing the media: the other one
    // still plays alone, and only losing both is an error.
    if (_videoIndex >= 0 && !OpenDecoder(_videoIndex, _videoDecoder))
        _videoIndex = -1;
    if (_audioIndex >= 0 && !OpenDecoder(_audioIndex, _audioDecoder))
        _audioIndex = -1;
    if (_videoIndex < 0 && _audioIndex < 0) {
        Fail(MediaErrorCode::UnsupportedFormat, "no stream this build can decode");
        return;
    }
    if (format->start_time != AV_NOPTS_VALUE)
        _startTime = static_cast<double>(format->start_time) / AV_TIME_BASE;
    _info.hasVideo = _videoIndex >= 0;
    _info.hasAudio = _audioIndex >= 0;
    // An unknown length, as with a live stream, leaves the duration at 0. A value of 90500000
    // becomes 90.5 seconds.
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
        _info.duration = static_cast<double>(format->duration) / AV_TIME_BASE;
    if (_info.hasVideo) {
        const AVStream* stream = format->streams[_videoIndex];
        _info.width = stream->codecpar->width;
        _info.height = stream->codecpar->height;
        _info.packing = StereoOf(stream);
    }
    // Created before _decodersReady is set under the lock, so a decoder thread that has waited for
    // the flag sees the finished pointer. Without a device hasAudio stays true while _audio is
    // null, a case CheckFinished handles.
    if (_info.hasAudio && _device && !_config.unpaced) {
        _audio = std::make_shared<AudioStream>();
        _audio->volume = _config.volume;
        _device->AddStream(_audio);
    }
    {
        const std::lock_guard guard(_queueLock);
        _decodersReady = true;
    }
    _queueChanged.notify_all();
    _mailbox.Post([listener = _listener, info = _info] { listener->OnSessionMetadata(info); });
    _mailbox.Post([listener = _listener] { listener->OnSessionReadyToStart(); });

    PacketPtr packet(av_packet_alloc());
    bool atEnd = false;
    while (!stop.stop_requested() && !_failed) {
        std::optional<double> seek;
        int seekSerial = 0;
        bool full = false;
        {
            // The 20 ms limit matters at the end of the media: the sound running dry and the clock
            // reaching the duration send no notice here, so CheckFinished has to be polled.
            std::unique_lock lock(_queueLock);
            // Read ahead until every stream has enough waiting; at the end, wait for a seek or the stop.
            _queueChanged.wait_for(
                lock, stop, 20ms, [&] { return _seekRequest || (!atEnd && !QueuesFull()); });
            if (stop.stop_requested())
                return;
            // Request and serial are read under one lock, so they belong together. Several seeks
            // made during one read collapse into the last.
            seek = std::exchange(_seekRequest, std::nullopt);
            seekSerial = _seekSerial;
            full = QueuesFull();
        }
        if (seek) {
            PerformSeek(*seek, seekSerial);
            atEnd = false;
            continue;
        }
        if (atEnd) {
            CheckFinished();
            continue;
        }
        // The wait can also time out with the queues still full; reading on would break the
        // limits.
        if (full)
            continue;
        const int read = av_read_frame(format, packet.get());
        if (read == AVERROR_EXIT || stop.stop_requested())
            return;
        // A read error in a local file counts as its end, so what was read before the damage still
        // plays out. For a URL only a real end does, and other errors fail below.
        if (read == AVERROR_EOF || (read < 0 && _config.source.kind == MediaSource::Kind::File)) {
            atEnd = true;
            const int serial = _serial.load();
            const std::lock_guard guard(_queueLock);
            PushItem(_videoQueue, { QueueItem::Kind::End, nullptr, serial });
            PushItem(_audioQueue, { QueueItem::Kind::End, nullptr, serial });
            continue;
        }
        if (read < 0) {
            Fail(MediaErrorCode::NetworkFailed, "reading: " + ErrorText(read));
            return;
        }
        if (av_packet_get_side_data(packet.get(), AV_PKT_DATA_ENCRYPTION_INFO, nullptr)) {
            // The demuxer hands samples over still encrypted when it had no usable key.
            Fail(MediaErrorCode::DecryptionFailed, "encrypted media without a usable key");
            return;
        }
        const bool isVideo = packet->stream_index == _videoIndex;
        // Without an AudioStream the sound packets are dropped here, and QueuesFull does not wait
        // for them.
        const bool isAudio = packet->stream_index == _audioIndex && _audio;
        if (!isVideo && !isAudio) {
            av_packet_unref(packet.get());
            continue;
        }
        PacketPtr queued(av_packet_alloc());
        // Moves the data without copying and leaves the reading packet blank for the next
        // av_read_frame.
        av_packet_move_ref(queued.get(), packet.get());
        const std::lock_guard guard(_queueLock);
        PushItem(isVideo ? _videoQueue : _audioQueue,
            { QueueItem::Kind::Packet, std::move(queued), _serial.load() });
    }
}

// A stream that is absent counts as having enough. With 60 video and 10 audio packets the answer
// is no until the audio reaches 48, unless the bytes reach the cap first.
bool FfmpegSession::QueuesFull() const
{
    // With _queueLock held.
    const size_t bytes = _videoQueue.bytes + _audioQueue.bytes;
    const bool videoEnough = _videoIndex < 0 || _videoQueue.items.size() >= PacketsAhead;
    const bool audioEnough = !_audio || _audioQueue.items.size() >= PacketsAhead;
    return bytes >= MaxQueuedBytes || (videoEnough && audioEnough);
}

// Call with _queueLock held. Flush and End items have no packet and add no bytes.
void FfmpegSession::PushItem(PacketQueue& queue, QueueItem item)
{
    if (item.packet)
        queue.bytes += static_cast<size_t>(std::max(item.packet->size, 0));
    queue.items.push_back(std::move(item));
    _queueChanged.notify_all();
}

// Blocks until there is an item or a stop; after a stop it returns nothing even if items still
// wait.
std::optional<FfmpegSession::QueueItem> FfmpegSession::Pop(PacketQueue& queue, std::stop_token stop)
{
    std::unique_lock lock(_queueLock);
    _queueChanged.wait(lock, stop, [&] { return !queue.items.empty(); });
    if (stop.stop_requested())
        return std::nullopt;
    QueueItem item = std::move(queue.items.front());
    queue.items.pop_front();
    // The subtraction is capped at the current total, so the unsigned count cannot wrap to a huge
    // value that would look full forever.
    if (item.packet)
        queue.bytes -= std::min(queue.bytes, static_cast<size_t>(std::max(item.packet->size, 0)));
    _queueChanged.notify_all();
    return item;
}

// Runs on the demux thread, so it never overlaps a read on the same context. FFmpeg wants the
// media's own time in microseconds: target 10 with a start time of 1.5 asks for 11500000.
void FfmpegSession::PerformSeek(double target, int serial)
{
    const auto timestamp = static_cast<int64_t>((target + _startTime) * AV_TIME_BASE);
    // The keyframe at or before the target.
    const int sought = avformat_seek_file(_format.get(), -1, INT64_MIN, timestamp, timestamp, 0);
    if (sought < 0)
        LogSink::Warning("[Media] " + _config.playerName + " seek failed [" + ErrorText(sought) + "]");
    _serial = serial;
    // Cleared so that media which had already ended can finish, and report it, once more.
    _videoDone = false;
    _audioDone = false;
    _finishedPosted = false;
    {
        const std::lock_guard guard(_queueLock);
        // Assigning fresh queues also zeroes their byte counts. The Flush goes in before any
        // packet from the new position, so a decoder meets it first.
        _videoQueue = {};
        _audioQueue = {};
        PushItem(_videoQueue, { QueueItem::Kind::Flush, nullptr, serial });
        PushItem(_audioQueue, { QueueItem::Kind::Flush, nullptr, serial });
    }
    {
        // Unpaced pictures from before the seek are never shown.
        const std::lock_guard guard(_frameLock);
        _queued.clear();
    }
    _frameTaken.notify_all();
    if (_audio)
        _audio->Clear(target, serial);
    SetWallClock(target);
}

// Called repeatedly once reading has ended; _finishedPosted keeps the report to one until the next
// seek. Sound is done only when it is decoded and its buffer has played out.
void FfmpegSession::CheckFinished()
{
    if (_finishedPosted)
        return;
    const bool videoDone = _videoIndex < 0 || _videoDone;
    const bool audioDone = !_audio || (_audioDone && _audio->drained());
    if (!videoDone || !audioDone)
        return;
    // A decoder that failed marks itself done after posting its failure: that end is no finish.
    if (_failed)
        return;
    // Sound with no device to play it on keeps time by the clock alone (unless nothing is paced).
    if (_info.hasAudio && !_audio && !_config.unpaced && WallClock() < _info.duration)
        return;
    _finishedPosted = true;
    SetPlaying(false);
    _mailbox.Post([listener = _listener] { listener->OnSessionFinished(); });
}

void FfmpegSession::SetPlaying(bool playing)
{
    {
        const std::lock_guard guard(_clockLock);
        const auto now = std::chrono::steady_clock::now();
        if (_playing && !playing)
            _clockBase += std::chrono::duration<double>(now - _clockAnchor).count();
        if (!_playing && playing)
            _clockAnchor = now;
        _playing = playing;
    }
    if (_audio)
        _audio->playing = playing;
    _queueChanged.notify_all();
    _frameTaken.notify_all();
}

// Returns at once; the demux thread seeks later. Two quick calls may return 4 and 5, and if both
// come before it looks, only 5 is carried out.
int FfmpegSession::Seek(double seconds)
{
    int serial;
    {
        const std::lock_guard guard(_queueLock);
        serial = ++_seekSerial;
        _seekRequest = seconds;
    }
    _queueChanged.notify_all();
    return serial;
}

void FfmpegSession::SetVolume(float volume)
{
    _config.volume = volume;
    if (_audio)
        _audio->volume = volume;
}

double FfmpegSession::WallClock() const
{
    const std::lock_guard guard(_clockLock);
    if (!_playing)
        return _clockBase;
    return _clockBase
        + std::chrono::duration<double>(std::chrono::steady_clock::now() - _clockAnchor).count();
}

// The anchor has to move with the base: a clock running for 3 seconds and set to 20 would
// otherwise read 23.
void FfmpegSession::SetWallClock(double seconds)
{
    const std::lock_guard guard(_clockLock);
    _clockBase = seconds;
    _clockAnchor = std::chrono::steady_clock::now();
}

double FfmpegSession::Clock()
{
    // The sound leads while there is some to play; the wall clock follows it, so time carries on
    // seamlessly when the sound ends before the picture or runs dry (a stalled download, a damaged stream).
    if (_audio && _audio->hasData() && !_audio->empty()) {
        const double audioClock = _audio->clock();
        SetWallClock(audioClock);
        return audioClock;
    }
    return WallClock();
}

// Swaps the picture into the caller's frame, so pixels are never copied. Unpaced, one notice is
// outstanding at a time: _framePosted stays set while pictures wait, and each take posts the
// notice for the next.
bool FfmpegSession::TakeFrame(VideoFrame& frame)
{
    if (_config.unpaced) {
        const std::lock_guard guard(_frameLock);
        if (_queued.empty()) {
            _framePosted = false;
            return false;
        }
        std::swap(frame, _queued.front());
        _queued.pop_front();
        _frameTaken.notify_all();
        // The next waiting picture gets the next frame.
        if (_queued.empty())
            _framePosted = false;
        else
            _mailbox.Post([listener = _listener] { listener->OnSessionFrame(); });
        return true;
    }
    // Cleared before looking at the picture, so one that arrives from here on can be announced
    // again.
    _framePosted = false;
    const std::lock_guard guard(_frameLock);
    if (!_frameFresh)
        return false;
    std::swap(frame, _frame);
    _frameFresh = false;
    return true;
}

// Unpaced, up to four buffers are kept. Otherwise, or when those are full, the single spare is
// replaced only by a larger one, which avoids growing it again.
void FfmpegSession::RecycleFrame(std::vector<uint8_t> pixels)
{
    const std::lock_guard guard(_frameLock);
    if (_config.unpaced && _spares.size() < UnpacedSpares)
        _spares.push_back(std::move(pixels));
    else if (pixels.capacity() > _spare.capacity())
        _spare = std::move(pixels);
}

} // namespace engine::ffmpeg
