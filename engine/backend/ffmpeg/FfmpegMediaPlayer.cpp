/*
 * Drives one FfmpegSession from the main thread and turns its news into player state and events.
 * DoOpen creates the session; its callbacks come back through Listener, which calls ApplyMetadata,
 * StartPlaying and ApplyFrame. Play and pause requests made before the metadata only change
 * _autoPlay, which is acted on when the session is ready to start. Seeks carry a serial, so that
 * currentTime can report the target until media from the new position arrives.
 */
#include "engine/backend/ffmpeg/FfmpegMediaPlayer.h"

#include "engine/backend/ffmpeg/FfmpegSession.h"
#include "engine/backend/ffmpeg/SdlAudioDevice.h"
#include "engine/core/LogSink.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <vector>

namespace engine::ffmpeg {

// Receives the session's news on the main thread (the mailbox runs it only while the media is open).
class FfmpegMediaPlayer::Listener : public SessionListener {
public:
    explicit Listener(FfmpegMediaPlayer& player)
        : _player(player)
    {
    }

    void OnSessionMetadata(const MediaInfo& info) override
    {
        // State is updated before the event goes out, so a handler already sees the new duration
        // and size.
        _player.ApplyMetadata(info);
        _player.events().Emit(
            { MediaEventType::MetadataReady, MediaErrorCode::None, info.width, info.height });
    }
    void OnSessionReadyToStart() override
    {
        // Already in phase-0 delivery: the start is told now, before any picture queued after it.
        if (_player._autoPlay && !_player._started && !_player._failed)
            _player.StartPlaying(Delivery::Now);
    }
    void OnSessionFrame() override { _player.ApplyFrame(); }
    void OnSessionFinished() override
    {
        if (_player._failed)
            return; // a failed playback never reports a finish
        _player._playing = false;
        _player._finished = true;
        _player.events().Emit(
            { MediaEventType::Finished, MediaErrorCode::None, _player._width, _player._height });
    }
    void OnSessionError(MediaErrorCode code) override
    {
        _player._failed = true;
        _player._playing = false;
        _player.events().Emit({ MediaEventType::Error, code, _player._width, _player._height });
    }

private:
    FfmpegMediaPlayer& _player;
};

namespace {

// The live players, main thread only, so shutdown can stop their threads before the scene goes.
std::vector<FfmpegMediaPlayer*>& LivePlayers()
{
    static std::vector<FfmpegMediaPlayer*> players;
    return players;
}

} // namespace

FfmpegMediaPlayer::FfmpegMediaPlayer(std::string name)
    : MediaPlayer(std::move(name))
    , _listener(std::make_unique<Listener>(*this))
{
    LivePlayers().push_back(this);
}

FfmpegMediaPlayer::~FfmpegMediaPlayer()
{
    // Unlisted before closing, so CloseAll cannot reach a player that is being destroyed.
    std::erase(LivePlayers(), this);
    Close();
}

void FfmpegMediaPlayer::CloseAll()
{
    // Walks a copy, so the list may change while players close.
    for (FfmpegMediaPlayer* player : std::vector<FfmpegMediaPlayer*>(LivePlayers()))
        player->Close();
}

// Returns to the never-opened state; used both for closing and before each open. The session goes
// first, so its threads have ended before the state it reports into is cleared.
void FfmpegMediaPlayer::Reset()
{
    _session.reset(); // joins the threads
    _mailbox = {};
    _mediaPacking.reset();
    _seekTarget.reset();
    _hasVideo = _autoPlay = _open = _metadata = _failed = _playing = _started = _finished = _hasFrame = false;
    _duration = 0.0;
    _width = _height = 0;
}

void FfmpegMediaPlayer::DoOpen(const MediaSource& source, bool autoPlay, MediaMailbox mailbox)
{
    Reset();
    if (!_device)
        _device = SdlAudioDevice::Shared();
    _mailbox = mailbox;
    _autoPlay = autoPlay;
    _open = true;
    SessionConfig config;
    config.source = source;
    config.decryptionKey = overrideDecryptionKey();
    // Only a warning: the key is still handed to the session, and the open goes ahead.
    if (!config.decryptionKey.empty() && config.decryptionKey.size() != 16)
        LogSink::Warning("[Media] " + name() + " ignores a decryption key that is not 16 bytes long");
    config.readTimeout = _readTimeout;
    config.volume = volume();
    config.playerName = name();
    config.unpaced = _unpaced;
    _session
        = std::make_unique<FfmpegSession>(std::move(config), std::move(mailbox), _listener.get(), _device);
}

void FfmpegMediaPlayer::DoClose()
{
    Reset();
}

// Starts or resumes and announces it: Started the first time after an open, Unpaused later.
// Delivery::Now emits at once, for callers already inside a mailbox delivery; Queued posts the
// event.
void FfmpegMediaPlayer::StartPlaying(Delivery delivery)
{
    if (_finished) {
        SeekTo(0.0);
        _finished = false;
    }
    _playing = true;
    _session->SetPlaying(true);
    // Built before _started is set, since the old value decides which event it is.
    const MediaEvent event { _started ? MediaEventType::Unpaused : MediaEventType::Started,
        MediaErrorCode::None, _width, _height };
    _started = true;
    if (delivery == Delivery::Now)
        events().Emit(event);
    else
        _mailbox.PostEvent(event);
}

void FfmpegMediaPlayer::DoPlay()
{
    if (!_open || _failed || _playing)
        return;
    // Too early to start: the wish is remembered and OnSessionReadyToStart carries it out.
    if (!_metadata) {
        _autoPlay = true;
        return;
    }
    if (_finished) {
        // Again from the start, as a new run of the same media: no event.
        SeekTo(0.0);
        _finished = false;
        _playing = true;
        _session->SetPlaying(true);
        return;
    }
    StartPlaying(Delivery::Queued);
}

void FfmpegMediaPlayer::DoPause()
{
    // Takes back a start that is still pending; with nothing playing yet, no Paused event follows.
    if (!_metadata)
        _autoPlay = false;
    if (!_playing)
        return;
    _playing = false;
    _session->SetPlaying(false);
    _mailbox.PostEvent({ MediaEventType::Paused, MediaErrorCode::None, _width, _height });
}

// Halts and goes back to 0 but keeps the session open. _started stays set, so the next play
// reports Unpaused, not Started.
void FfmpegMediaPlayer::DoStop()
{
    if (!_metadata)
        _autoPlay = false;
    if (!_open)
        return;
    _playing = false;
    _session->SetPlaying(false);
    SeekTo(0.0);
    _finished = false;
}

void FfmpegMediaPlayer::DoSeek(double seconds, SeekMode mode)
{
    (void)mode; // fast is the only mode: the keyframe at or before
    if (!_open || _failed)
        return;
    SeekTo(seconds);
    _finished = false;
}

// Remembers the target and the serial of this seek; media with a lower serial predates it.
void FfmpegMediaPlayer::SeekTo(double seconds)
{
    _seekTarget = seconds;
    _seekSerial = _session->Seek(seconds);
}

void FfmpegMediaPlayer::DoSetVolume(float volume)
{
    if (_session)
        _session->SetVolume(volume);
}

double FfmpegMediaPlayer::currentTime() const
{
    if (!_open)
        return 0.0;
    if (_finished)
        return _duration;
    if (_seekTarget) {
        // With video, the target stands until ApplyFrame takes a new enough picture and clears it.
        // Without video, it stands until sound of this seek's serial has been pushed.
        const bool shown = _hasVideo ? false : _session->audioSerialPlaying() >= _seekSerial;
        if (!shown)
            return *_seekTarget;
    }
    const double now = std::max(0.0, _session->Clock());
    // The clock may run slightly past the end, so it is capped: 60.2 with a duration of 60.0 gives
    // 60.0. A duration of 0 sets no cap.
    return _duration > 0.0 ? std::min(now, _duration) : now;
}

StereoPacking FfmpegMediaPlayer::stereoPacking() const
{
    return _mediaPacking.value_or(stereoPackingHint());
}

void FfmpegMediaPlayer::ApplyMetadata(const MediaInfo& info)
{
    _metadata = true;
    _duration = info.duration;
    _hasVideo = info.hasVideo;
    _mediaPacking = info.packing;
    // Fills in the size only while none is known; a picture's own size is kept.
    if (_width == 0 && _height == 0) {
        _width = info.width;
        _height = info.height;
    }
}

// Takes one picture from the session, puts it into the video texture and reports the first picture
// or a change of size.
void FfmpegMediaPlayer::ApplyFrame()
{
    VideoFrame frame;
    if (!_session || !_session->TakeFrame(frame))
        return;
    Texture& texture = *videoTexture();
    // Resized before the exchange, so the texture already has the picture's dimensions when it
    // receives the pixels.
    const bool sizeChanged = frame.width != texture.width() || frame.height != texture.height();
    if (sizeChanged)
        texture.Resize(frame.width, frame.height);
    // The picture's storage becomes the texture's; the one it held goes back for a later picture.
    if (!texture.ExchangePixels(frame.pixels)) {
        _session->RecycleFrame(std::move(frame.pixels));
        return; // a size over the texture caps: nothing to show
    }
    _session->RecycleFrame(std::move(frame.pixels));
    // A picture from the latest seek has arrived, so currentTime can follow the clock again; an
    // older one leaves the target in place.
    if (_seekTarget && frame.serial >= _seekSerial)
        _seekTarget.reset();
    // Compared with the last shown size before it is overwritten. The first picture never counts
    // as a resize, even if it differs from the metadata; it gives FirstFrameReady alone.
    const bool resized = _hasFrame && (frame.width != _width || frame.height != _height);
    _width = frame.width;
    _height = frame.height;
    if (!_hasFrame) {
        _hasFrame = true;
        events().Emit({ MediaEventType::FirstFrameReady, MediaErrorCode::None, _width, _height });
        return;
    }
    if (resized)
        events().Emit({ MediaEventType::ResolutionChanged, MediaErrorCode::None, _width, _height });
}

} // namespace engine::ffmpeg
