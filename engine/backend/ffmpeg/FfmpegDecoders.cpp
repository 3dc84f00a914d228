// The session's decode threads: pictures to RGBA on time by the leading clock (or each in turn, as
// fast as the main thread takes them, when unpaced), sound to the device's format.

#include "engine/backend/ffmpeg/AudioStream.h"
#include "engine/backend/ffmpeg/FfmpegSession.h"
#include "engine/core/ExceptionText.h"
#include "engine/core/LogSink.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <algorithm>

namespace engine::ffmpeg {

namespace {

using namespace std::chrono_literals;

// Counted since the last decoded frame: 24 errors are tolerated, the 25th calls Fail.
constexpr int MaxDecodeErrors = 24;
constexpr double LateFrameSeconds = 0.25;
// How long a waiting decoder sleeps between looks at the clock, a seek or the stop.
constexpr auto ClockPoll = 10ms;
// Unpaced, how many decoded pictures may wait for the main thread.
constexpr size_t UnpacedAhead = 3;
// How many decoded pictures may wait for the converter.
constexpr size_t ConvertAhead = 2;

} // namespace

// Shared by the video and audio threads for failures with nothing to show for them. Only a 16-byte
// key counts as being in play; any other length gives DecodeFailed.
MediaErrorCode FfmpegSession::NothingDecodedCode() const
{
    // With a key in play, undecodable samples most likely mean the key was wrong.
    return _config.decryptionKey.size() == 16 ? MediaErrorCode::DecryptionFailed
                                              : MediaErrorCode::DecodeFailed;
}

// Thread body for video: waits until the decoders are ready, then works through _videoQueue in
// order. Flush starts a new serial, packets feed the decoder, End empties it and reports
// completion. The loop goes on after End, so a later seek can reuse the same decoder. Exceptions
// end the thread through Fail.
void FfmpegSession::VideoMain(std::stop_token stop)
{
    try {
        {
            std::unique_lock lock(_queueLock);
            _queueChanged.wait(lock, stop, [&] { return _decodersReady; });
        }
        if (stop.stop_requested() || !_videoDecoder)
            return;
        FramePtr frame(av_frame_alloc());
        // The hooks tie the converter to this session: it borrows pixel storage from
        // PictureStorage, hands finished pictures to DeliverPicture and reports its errors through
        // Fail.
        _converter = std::make_unique<PictureConverter>(
            PictureConverter::Hooks { [this] { return PictureStorage(); },
                [this](VideoFrame picture, std::stop_token converterStop) {
                    DeliverPicture(converterStop, std::move(picture));
                },
                [this](bool unsupported, const std::string& why) {
                    Fail(unsupported ? MediaErrorCode::UnsupportedFormat : MediaErrorCode::DecodeFailed, why);
                } },
            ConvertAhead);
        int serial = _serial.load();
        // True for the first picture after the start or a flush, which is shown without waiting
        // for the clock or for play, so a paused player still gets a picture.
        bool showNow = true;
        while (auto item = Pop(_videoQueue, stop)) {
            if (item->kind == QueueItem::Kind::Flush) {
                // The decoder must forget its reference pictures and buffered output before it
                // sees packets from the new position.
                avcodec_flush_buffers(_videoDecoder.get());
                serial = item->serial;
                showNow = true;
                continue;
            }
            if (item->serial != serial)
                continue; // read before a seek
            if (item->kind == QueueItem::Kind::End) {
                // A null packet puts the decoder into draining mode, so the DecodeVideo below
                // receives the pictures it was still holding for reordering.
                avcodec_send_packet(_videoDecoder.get(), nullptr);
                DecodeVideo(stop, frame.get(), serial, showNow);
                // After draining, a decoder takes no more packets until it is flushed; without
                // this, playing again after a seek would fail.
                avcodec_flush_buffers(_videoDecoder.get());
                _converter->Drain(stop);
                if (_config.unpaced) {
                    // The end comes once the last waiting picture was taken.
                    std::unique_lock lock(_frameLock);
                    // The wait's predicate looks only at the queue. A seek is noticed by the loop
                    // condition, at the latest one ClockPoll later.
                    while (!_queued.empty() && !stop.stop_requested() && serial == _serial.load())
                        _frameTaken.wait_for(lock, stop, ClockPoll, [&] { return _queued.empty(); });
                }
                if (!_anyPicture)
                    Fail(NothingDecodedCode(), "no picture could be decoded");
                // Set after the decoder and the converter have been drained, then signalled to
                // whoever waits on _queueChanged.
                _videoDone = true;
                _queueChanged.notify_all();
                continue;
            }
            const int sent = avcodec_send_packet(_videoDecoder.get(), item->packet.get());
            // EAGAIN only says that output must be received first, so it does not count as an
            // error and control goes on to DecodeVideo.
            if (sent < 0 && sent != AVERROR(EAGAIN)) {
                if (++_decodeErrors > MaxDecodeErrors)
                    Fail(NothingDecodedCode(), "undecodable video");
                continue;
            }
            DecodeVideo(stop, frame.get(), serial, showNow);
        }
    } catch (...) {
        Fail(MediaErrorCode::DecodeFailed, ExceptionText());
    }
}

// Receives pictures until the decoder wants more input, since one packet may yield none or
// several. Each picture is held until its time, dropped as late or stale, or submitted to the
// converter. showNow belongs to the caller because "first picture" may span several packets.
void FfmpegSession::DecodeVideo(std::stop_token stop, AVFrame* frame, int serial, bool& showNow)
{
    const AVRational timeBase = _format->streams[_videoIndex]->time_base;
    while (!stop.stop_requested()) {
        const int received = avcodec_receive_frame(_videoDecoder.get(), frame);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return;
        if (received < 0) {
            if (++_decodeErrors > MaxDecodeErrors)
                Fail(MediaErrorCode::DecodeFailed, "undecodable video");
            return;
        }
        // A good picture clears the error count, so scattered damage in a long film does not add
        // up to a failure.
        _decodeErrors = 0;
        _anyPicture = true;
        const double pts = SecondsOf(frame->best_effort_timestamp, timeBase);
        if (_config.unpaced) {
            // No clock to wait for: only a pause holds the pictures after the first.
            if (!showNow) {
                std::unique_lock lock(_frameLock);
                while (!stop.stop_requested() && serial == _serial.load() && !_playing)
                    _frameTaken.wait_for(lock, stop, ClockPoll, [&] { return _playing.load(); });
            }
            // A seek or stop may have come during the pause. The picture then belongs to the old
            // position and must not reach the clock or the converter.
            if (stop.stop_requested() || serial != _serial.load()) {
                av_frame_unref(frame);
                return;
            }
            if (!_audio)
                SetWallClock(pts);
        } else if (!showNow) {
            // Wait for the clock, giving way to a seek or the stop.
            while (!stop.stop_requested() && serial == _serial.load() && Clock() < pts) {
                std::unique_lock lock(_queueLock);
                _queueChanged.wait_for(lock, stop, ClockPoll, [&] { return serial != _serial.load(); });
            }
            if (stop.stop_requested() || serial != _serial.load()) {
                av_frame_unref(frame);
                return;
            }
            bool moreWaiting;
            {
                const std::lock_guard guard(_queueLock);
                moreWaiting = !_videoQueue.items.empty();
            }
            // With pts 10.0 and the clock at 10.3 the picture is 0.3 s late and is dropped; at
            // 10.2 it is still shown. When no items wait, even a very late picture is kept, so a
            // slow source still shows something.
            if (moreWaiting && Clock() - pts > LateFrameSeconds) {
                av_frame_unref(frame);
                continue; // too late to be worth showing
            }
        } else if (!_audio) {
            // Without sound the picture sets the clock: a fast seek resumes from its keyframe.
            SetWallClock(pts);
        }
        // From here on pictures are paced, until the next Flush sets showNow again.
        showNow = false;
        const int width = frame->width;
        const int height = frame->height;
        // A picture without a size cannot be converted; it is released and the next one is
        // received.
        if (width <= 0 || height <= 0) {
            av_frame_unref(frame);
            continue;
        }
        // Converted beside the decoding, handed over in order by DeliverPicture.
        if (!_converter->Submit(*frame, serial, stop))
            return;
    }
}

// Lends the converter a used pixel buffer to avoid a fresh allocation per picture. Unpaced
// playback draws on the _spares pool first. Otherwise _spare is moved out, which leaves it empty,
// so the result may be an empty vector.
std::vector<uint8_t> FfmpegSession::PictureStorage()
{
    const std::lock_guard guard(_frameLock);
    if (_config.unpaced && !_spares.empty()) {
        std::vector<uint8_t> pixels = std::move(_spares.back());
        _spares.pop_back();
        return pixels;
    }
    return std::move(_spare);
}

// Called by the converter with each finished picture. Unpaced pictures queue up and are kept in
// full; paced ones share the single slot _frame, where a newer picture replaces one that was not
// taken yet.
void FfmpegSession::DeliverPicture(std::stop_token stop, VideoFrame picture)
{
    if (_config.unpaced) {
        QueuePicture(stop, std::move(picture));
        return;
    }
    {
        const std::lock_guard guard(_frameLock);
        // Compared under _frameLock against the current serial, since a seek may have come while
        // the picture was being converted.
        if (picture.serial != _serial.load()) {
            // Decoded before a seek: never shown.
            if (_spare.empty())
                _spare = std::move(picture.pixels);
            return;
        }
        if (_frameFresh && _spare.empty())
            _spare = std::move(_frame.pixels); // an unshown picture's storage serves the next
        _frame = std::move(picture);
        _frameFresh = true;
    }
    // At most one notification is outstanding: while _framePosted is set, a newer picture just
    // replaces the slot and the pending call picks it up. The post is made after _frameLock is
    // released.
    if (!_framePosted.exchange(true))
        _mailbox.Post([listener = _listener] { listener->OnSessionFrame(); });
}

// Returns false only when stopped; a picture made stale by a seek is discarded and still counts as
// handled. Blocking here also holds back the converter, which limits how far decoding runs ahead.
bool FfmpegSession::QueuePicture(std::stop_token stop, VideoFrame picture)
{
    bool post = false;
    {
        std::unique_lock lock(_frameLock);
        // None is dropped: with the queue full, the main thread takes one first.
        while (_queued.size() >= UnpacedAhead && !stop.stop_requested() && picture.serial == _serial.load())
            _frameTaken.wait_for(lock, stop, ClockPoll, [&] { return _queued.size() < UnpacedAhead; });
        if (stop.stop_requested())
            return false;
        if (picture.serial != _serial.load())
            return true; // decoded before a seek: never shown
        _queued.push_back(std::move(picture));
        // One upload queued at a time, so every picture gets a frame of its own.
        post = !_framePosted.exchange(true);
    }
    if (post)
        _mailbox.Post([listener = _listener] { listener->OnSessionFrame(); });
    return true;
}

// The audio counterpart of VideoMain, with the same Flush, packet and End handling. It returns at
// once when there is no audio decoder or no stream to push into. Pacing comes from Push, which
// blocks while the stream is full, so no clock is consulted.
void FfmpegSession::AudioMain(std::stop_token stop)
{
    try {
        {
            std::unique_lock lock(_queueLock);
            _queueChanged.wait(lock, stop, [&] { return _decodersReady; });
        }
        if (stop.stop_requested() || !_audioDecoder || !_audio)
            return;
        FramePtr frame(av_frame_alloc());
        int serial = _serial.load();
        while (auto item = Pop(_audioQueue, stop)) {
            if (item->kind == QueueItem::Kind::Flush) {
                avcodec_flush_buffers(_audioDecoder.get());
                _resampler.reset(); // drops what it held back from before the seek
                serial = item->serial;
                continue;
            }
            // Packets read before a seek would put old sound after the new position.
            if (item->serial != serial)
                continue;
            if (item->kind == QueueItem::Kind::End) {
                avcodec_send_packet(_audioDecoder.get(), nullptr);
                DecodeAudio(stop, frame.get(), serial);
                avcodec_flush_buffers(_audioDecoder.get());
                if (!_anySound)
                    Fail(NothingDecodedCode(), "no sound could be decoded");
                // Must follow DecodeAudio, which pushes the decoder's last samples: from here on
                // an empty buffer means that the sound has been played to its end.
                _audio->MarkEnd();
                _audioDone = true;
                _queueChanged.notify_all();
                continue;
            }
            const int sent = avcodec_send_packet(_audioDecoder.get(), item->packet.get());
            if (sent < 0 && sent != AVERROR(EAGAIN)) {
                if (++_decodeErrors > MaxDecodeErrors)
                    Fail(NothingDecodedCode(), "undecodable audio");
                continue;
            }
            DecodeAudio(stop, frame.get(), serial);
        }
    } catch (...) {
        Fail(MediaErrorCode::DecodeFailed, ExceptionText());
    }
}

// Receives decoded sound, converts it to interleaved 48 kHz stereo float and pushes it with its
// position. The converted buffer is reused from frame to frame within one call.
void FfmpegSession::DecodeAudio(std::stop_token stop, AVFrame* frame, int serial)
{
    const AVRational timeBase = _format->streams[_audioIndex]->time_base;
    std::vector<float> converted;
    while (!stop.stop_requested()) {
        const int received = avcodec_receive_frame(_audioDecoder.get(), frame);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return;
        if (received < 0) {
            if (++_decodeErrors > MaxDecodeErrors)
                Fail(MediaErrorCode::DecodeFailed, "undecodable audio");
            return;
        }
        _decodeErrors = 0;
        _anySound = true;
        // Built from the first decoded frame after the start or a flush, since the frame itself
        // tells the real sample format, rate and layout.
        if (!_resampler) {
            AVChannelLayout input {};
            // Without a named layout, the default one for the channel count is used: 2 channels
            // become stereo, and a count of 0 is treated as mono.
            if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame->ch_layout.nb_channels <= 0)
                av_channel_layout_default(&input, std::max(frame->ch_layout.nb_channels, 1));
            else
                av_channel_layout_copy(&input, &frame->ch_layout);
            AVChannelLayout output = AV_CHANNEL_LAYOUT_STEREO;
            SwrContext* resampler = nullptr;
            const int made
                = swr_alloc_set_opts2(&resampler, &output, AV_SAMPLE_FMT_FLT, AudioStream::SampleRate, &input,
                    static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
            av_channel_layout_uninit(&input);
            _resampler.reset(resampler);
            // swr_init is reached only if the allocation succeeded. On failure the resampler is
            // dropped, so no half-configured one is found by the next frame.
            if (made < 0 || swr_init(_resampler.get()) < 0) {
                _resampler.reset();
                Fail(MediaErrorCode::UnsupportedFormat, "no conversion from this sound format");
                return;
            }
        }
        const double pts = SecondsOf(frame->best_effort_timestamp, timeBase);
        // An upper bound that includes samples held back from earlier calls. For example, 1024
        // frames at 44.1 kHz become about 1115 at 48 kHz, and the buffer needs two floats for
        // each.
        const int capacity = swr_get_out_samples(_resampler.get(), frame->nb_samples);
        if (capacity <= 0) {
            av_frame_unref(frame);
            continue;
        }
        converted.resize(static_cast<size_t>(capacity) * AudioStream::Channels);
        // Interleaved output uses one plane, while the input may have one plane per channel, hence
        // extended_data below.
        uint8_t* output[1] = { reinterpret_cast<uint8_t*>(converted.data()) };
        const int frames = swr_convert(_resampler.get(), output, capacity,
            const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        av_frame_unref(frame);
        // The resampler may keep all its input for later and give nothing yet; that is no error.
        if (frames <= 0)
            continue;
        // The serial is published only once the stream has accepted all the samples. A Push cut
        // short by a seek or stop leaves it as it was.
        if (_audio->Push(converted.data(), static_cast<size_t>(frames), pts, serial, stop))
            _audioSerialPlaying = serial;
    }
}

} // namespace engine::ffmpeg
