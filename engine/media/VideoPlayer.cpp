/*
 * Drives a back-end media player that is created on the first Prepare and then reused. Calls go
 * down to that player, and its events come back through one subscription that updates the prepared
 * state and re-emits them as this component's own events. Two flags carry the state: whether
 * metadata has arrived, and whether a Play is waiting for it. Volume is pulled from the routed
 * audio source each update.
 */
#include "engine/media/VideoPlayer.h"

#include "engine/core/LogSink.h"
#include "engine/core/Ref.h"
#include "engine/media/AudioSource.h"
#include "engine/media/Media.h"
#include "engine/media/MediaPlayer.h"

namespace engine {

// The media player, the prepared state and a waiting Play are not taken over, so a copy starts
// closed and opens the url itself. Event subscribers and targetTexture stay with the original too.
VideoPlayer::VideoPlayer(const VideoPlayer& other)
    : Cloneable<VideoPlayer>(other)
    , source(other.source)
    , url(other.url)
    , playOnAwake(other.playOnAwake)
    , _audioSource(other._audioSource)
    , _audioTrackEnabled(other._audioTrackEnabled)
{
}

VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::EnsurePlayer()
{
    if (_player)
        return;
    _player = Media::CreatePlayer(name().empty() ? "video-player" : name());
    _player->Subscribe(*this, [this](const MediaEvent& event) {
        switch (event.type) {
        case MediaEventType::MetadataReady:
            _prepared = true;
            ApplyVolume();
            prepareCompleted.Emit();
            // Checked after the handlers have run: one that called Stop has cleared the flag, and
            // playback must not start then.
            if (_playWhenPrepared && _player) {
                _playWhenPrepared = false;
                _player->Play();
            }
            return;
        case MediaEventType::Started:
            started.Emit();
            return;
        case MediaEventType::Finished:
            loopPointReached.Emit();
            return;
        case MediaEventType::Error:
            _playWhenPrepared = false;
            errorReceived.Emit(std::string(Name(event.code)));
            return;
        default:
            return;
        }
    });
}

void VideoPlayer::Prepare()
{
    EnsurePlayer();
    // Cleared before Open, so a Play made while the new video loads waits instead of starting at
    // once.
    _prepared = false;
    if (!_player->Open(url, /*autoPlay=*/false)) {
        // Reported like a failure found later, on the next frame, never inside the call.
        Invoke("VideoPlayer.OpenRefused", 0.0f, [this] {
            _playWhenPrepared = false;
            errorReceived.Emit("Cannot open [" + url + "]");
        });
    }
}

void VideoPlayer::Play()
{
    if (_prepared && _player) {
        _player->Play();
        return;
    }
    _playWhenPrepared = true;
    // If the player is already open, a Prepare is under way and the flag alone is enough; opening
    // again would restart the load.
    if (!_player || !_player->isOpen())
        Prepare();
}

void VideoPlayer::Pause()
{
    if (_player)
        _player->Pause();
}

void VideoPlayer::Stop()
{
    _prepared = false;
    // Also cancels a Play still waiting for metadata.
    _playWhenPrepared = false;
    if (_player)
        _player->Close();
}

bool VideoPlayer::isPlaying() const
{
    return _player && _player->isPlaying();
}

double VideoPlayer::time() const
{
    return _player ? _player->currentTime() : 0.0;
}

void VideoPlayer::setTime(double seconds)
{
    if (_player)
        _player->Seek(seconds);
}

double VideoPlayer::length() const
{
    return _player ? _player->duration() : 0.0;
}

int32_t VideoPlayer::width() const
{
    return _player ? _player->videoWidth() : 0;
}

int32_t VideoPlayer::height() const
{
    return _player ? _player->videoHeight() : 0;
}

std::shared_ptr<Texture> VideoPlayer::texture() const
{
    return _player ? _player->videoTexture() : nullptr;
}

void VideoPlayer::SetTargetAudioSource(int32_t track, Ref<AudioSource> source)
{
    if (track != 0) {
        LogSink::Warning("[VideoPlayer] Only audio track 0 can be routed");
        return;
    }
    _audioSource = std::move(source);
    ApplyVolume();
}

void VideoPlayer::EnableAudioTrack(int32_t track, bool enabled)
{
    if (track == 0)
        _audioTrackEnabled = enabled;
    ApplyVolume();
}

// A disabled track gives 0, an enabled one without a source gives 1, and an enabled one routed to
// a source at 0.4 gives 0.4.
void VideoPlayer::ApplyVolume()
{
    if (!_player)
        return;
    float volume = _audioTrackEnabled ? 1.0f : 0.0f;
    if (const AudioSource* target = _audioSource.get(); target && _audioTrackEnabled)
        volume = target->volume();
    if (volume != _player->volume())
        _player->setVolume(volume);
}

void VideoPlayer::RemapRefs(RefRemap& remap)
{
    remap(_audioSource);
}

void VideoPlayer::OnStart()
{
    if (playOnAwake && !url.empty())
        Play();
}

void VideoPlayer::OnUpdate()
{
    // The source's volume is polled, so a change made there is heard from the next update.
    ApplyVolume();
}

void VideoPlayer::OnDestroy()
{
    if (_player)
        _player->Close();
}

} // namespace engine
