/*
 * Simulates a media player with no media behind it: the Do methods record their call as text and
 * drive a small state machine, while the test-facing methods play the part of the decoder. Events
 * go out through the mailbox handed over at open, apart from the scripted Started, which is
 * emitted directly. With a script set, opening queues a start sequence or a lone failure and adds
 * a frame hook that moves the clock to the end. Live instances register in one list, which Find
 * and All read.
 */
#include "engine/testing/FakeMediaPlayer.h"

#include "engine/core/Time.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <sstream>

namespace engine {

namespace {

// The live fakes in creation order; main thread only, like the fakes themselves.
std::vector<FakeMediaPlayer*>& LiveFakes()
{
    static std::vector<FakeMediaPlayer*> fakes;
    return fakes;
}

std::string Number(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

} // namespace

FakeMediaPlayer::FakeMediaPlayer(std::string name)
    : MediaPlayer(std::move(name))
{
    LiveFakes().push_back(this);
}

FakeMediaPlayer::~FakeMediaPlayer()
{
    std::erase(LiveFakes(), this);
    // The hook captures this, so it must not outlive the player.
    if (_timeHook != 0)
        FrameLoop::RemovePhaseHook(_timeHook);
}

FakeMediaPlayer* FakeMediaPlayer::Find(const std::string& name)
{
    const auto& fakes = LiveFakes();
    // Searches newest first, so of two live players with the same name the later one is returned.
    for (auto it = fakes.rbegin(); it != fakes.rend(); ++it) {
        if ((*it)->name() == name)
            return *it;
    }
    return nullptr;
}

std::vector<FakeMediaPlayer*> FakeMediaPlayer::All()
{
    return LiveFakes();
}

StereoPacking FakeMediaPlayer::stereoPacking() const
{
    return _mediaPacking.value_or(stereoPackingHint());
}

// Clears the playback state, the mailbox and the clock hook, but keeps the recorded calls, the
// script and the last source, so these outlast a close.
void FakeMediaPlayer::Reset()
{
    _mailbox = {};
    _open = _metadata = _failed = _playing = _started = _finished = _hasFrame = false;
    _time = _duration = 0.0;
    _width = _height = 0;
    if (_timeHook != 0) {
        FrameLoop::RemovePhaseHook(_timeHook);
        _timeHook = 0;
    }
}

void FakeMediaPlayer::Emit(MediaEventType type, MediaErrorCode code)
{
    MediaEvent event;
    event.type = type;
    event.code = code;
    event.width = _width;
    event.height = _height;
    _mailbox.PostEvent(event);
}

void FakeMediaPlayer::DoOpen(const MediaSource& source, bool autoPlay, MediaMailbox mailbox)
{
    _calls.push_back("Open(" + source.location + ", autoPlay=" + (autoPlay ? "true" : "false") + ")");
    // Must come before the new mailbox is stored, since it empties that member. It also removes an
    // earlier clock hook, so reopening never leaves two running.
    Reset();
    _mailbox = std::move(mailbox);
    _source = source;
    _autoPlay = autoPlay;
    _keyAtOpen = overrideDecryptionKey();
    _open = true;
    if (!_autoScript)
        return;
    PostAutoScript();
    // Hooks run before the inbox in phase 0, so the clock starts the frame after the start.
    _timeHook = FrameLoop::AddPhaseHook(Phase::Begin, [this] { AdvanceAutoTime(); });
}

void FakeMediaPlayer::DoClose()
{
    _calls.push_back("Close()");
    Reset();
}

// The first start after an open posts Started; later ones post Unpaused, until Reset clears
// _started.
void FakeMediaPlayer::StartPlaying()
{
    if (_finished) {
        // Playing again after the end starts over, as players do.
        _finished = false;
        _time = 0.0;
    }
    _playing = true;
    if (_started) {
        Emit(MediaEventType::Unpaused);
        return;
    }
    _started = true;
    Emit(MediaEventType::Started);
}

void FakeMediaPlayer::DoPlay()
{
    _calls.push_back("Play()");
    if (!_open || _failed || _playing)
        return;
    if (!_metadata) {
        _autoPlay = true; // starts once the metadata is there
        return;
    }
    // Playing again after the end takes this path and posts no event, unlike resuming from a
    // pause, which posts Unpaused.
    if (_finished) {
        _finished = false;
        _time = 0.0;
        _playing = true;
        return;
    }
    StartPlaying();
}

void FakeMediaPlayer::DoPause()
{
    _calls.push_back("Pause()");
    // Before the metadata there is nothing to pause, so the pending automatic start is cancelled
    // instead.
    if (!_metadata)
        _autoPlay = false;
    if (!_playing)
        return;
    _playing = false;
    Emit(MediaEventType::Paused);
}

void FakeMediaPlayer::DoStop()
{
    _calls.push_back("Stop()");
    if (!_metadata)
        _autoPlay = false;
    // Stopping posts no event and leaves _started set, so the next play posts Unpaused from time
    // 0.
    _playing = false;
    _finished = false;
    _time = 0.0;
}

void FakeMediaPlayer::DoSeek(double seconds, SeekMode mode)
{
    (void)mode;
    _calls.push_back("Seek(" + Number(seconds) + ")");
    if (!_open)
        return;
    _time = seconds;
    // With the end mark gone, the next play carries on from the sought time instead of going back
    // to 0.
    _finished = false;
}

void FakeMediaPlayer::DoSetVolume(float volume)
{
    _calls.push_back("setVolume(" + Number(volume) + ")");
}

void FakeMediaPlayer::OnOverrideKeySet(size_t keyBytes)
{
    _calls.push_back("SetOverrideDecryptionKey(" + std::to_string(keyBytes) + " bytes)");
}

void FakeMediaPlayer::OnStereoHintSet(StereoPacking hint)
{
    _calls.push_back(std::string("SetStereoPackingHint(") + Name(hint) + ")");
}

void FakeMediaPlayer::EmitMetadata(double duration)
{
    if (!_open)
        return;
    _duration = std::max(0.0, duration);
    _metadata = true;
    Emit(MediaEventType::MetadataReady);
    // _started keeps repeated metadata from restarting a player that was paused in the meantime.
    if (_autoPlay && !_started && !_failed)
        StartPlaying();
}

void FakeMediaPlayer::EmitFirstFrame(int32_t width, int32_t height)
{
    if (!_open || width <= 0 || height <= 0)
        return;
    // After an open the size is 0 × 0, so a first 640 × 360 frame resizes the texture and posts
    // only FirstFrameReady. The same size again posts nothing, and 1280 × 720 after that posts
    // ResolutionChanged.
    const bool sizeChanged = width != _width || height != _height;
    _width = width;
    _height = height;
    if (sizeChanged)
        videoTexture()->Resize(width, height);
    videoTexture()->MarkChanged();
    if (!_hasFrame) {
        _hasFrame = true;
        Emit(MediaEventType::FirstFrameReady);
        return;
    }
    if (sizeChanged)
        Emit(MediaEventType::ResolutionChanged);
}

void FakeMediaPlayer::SetTime(double seconds)
{
    if (!_open)
        return;
    _time = std::max(0.0, seconds);
    // A duration of 0 sets no upper limit: 12 seconds becomes 10 when the duration is 10, but
    // stays 12 when it is 0.
    if (_duration > 0.0)
        _time = std::min(_time, _duration);
}

void FakeMediaPlayer::Finish()
{
    if (!_open)
        return;
    _playing = false;
    _finished = true;
    _time = _duration;
    Emit(MediaEventType::Finished);
}

void FakeMediaPlayer::Fail(MediaErrorCode code)
{
    if (!_open)
        return;
    // Play is ignored from here on, until an open or close resets the state.
    _failed = true;
    _playing = false;
    Emit(MediaEventType::Error, code);
}

void FakeMediaPlayer::PostAutoScript()
{
    // One inbox item per step, all delivered in the frame after Open: a listener that closes or
    // destroys the player drops the steps after its own.
    const AutoScript script = *_autoScript;
    if (script.failWith != MediaErrorCode::None) {
        // The failure stands alone, with no metadata, start or frame after it. The state change
        // travels with the event, so the player does not read as failed right after Open.
        _mailbox.PostEvent({ MediaEventType::Error, script.failWith, 0, 0 }, [this] {
            _failed = true;
            _playing = false;
        });
        return;
    }
    // The script is captured by value, so changing _autoScript before delivery does not alter the
    // queued steps.
    _mailbox.PostEvent({ MediaEventType::MetadataReady, MediaErrorCode::None, 0, 0 }, [this, script] {
        _duration = std::max(0.0, script.duration);
        _metadata = true;
    });
    _mailbox.Post([this] {
        // Decided on delivery, not at open, so a pause made before the metadata step still
        // prevents the start.
        if (!_autoPlay || _started || _failed)
            return;
        _playing = _started = true;
        // This step already runs from the inbox; posting the event again would put it behind the
        // first frame queued below.
        events().Emit({ MediaEventType::Started, MediaErrorCode::None, _width, _height });
    });
    if (script.width <= 0 || script.height <= 0)
        return;
    _mailbox.PostEvent({ MediaEventType::FirstFrameReady, MediaErrorCode::None, script.width, script.height },
        [this, script] {
            _width = script.width;
            _height = script.height;
            videoTexture()->Resize(_width, _height);
            videoTexture()->MarkChanged();
            _hasFrame = true;
        });
}

void FakeMediaPlayer::AdvanceAutoTime()
{
    if (!_open || !_playing)
        return;
    _time += Time::unscaledDelta();
    // Finish sets the time to the duration, which trims any overshoot: with a duration of 2, a
    // step from 1.99 to 2.01 ends at 2. It also clears _playing, so the next frames return early
    // and Finished is not posted again.
    if (_time >= _duration)
        Finish();
}

} // namespace engine
