/*
 * Forwards the media player interface to an owned engine player and passes the player's events
 * back through Raise. SetPlayer has to come first: until a player is set, commands do nothing to
 * playback and queries answer false or zero. Open and Close also switch the video surfaces, and
 * SetMeta turns encrypted metadata into the decryption key the player uses.
 */
#include "playback/StreamMediaPlayerAdapter.h"

#include "content/crypto/Cryptor.h"
#include "engine/media/MediaPlayer.h"
#include "engine/media/VideoSurface.h"

#include <stdexcept>

namespace podium {

namespace {

// An empty result means the event is not passed on. The switch has no default, so an engine event
// type it does not list also ends at the empty result.
std::optional<MediaPlayerEventType> Map(engine::MediaEventType type)
{
    switch (type) {
    case engine::MediaEventType::MetadataReady:
        return MediaPlayerEventType::MetadataReady;
    case engine::MediaEventType::FirstFrameReady:
        return MediaPlayerEventType::FirstFrameReady;
    case engine::MediaEventType::Started:
        return MediaPlayerEventType::Started;
    case engine::MediaEventType::Finished:
        return MediaPlayerEventType::Finished;
    case engine::MediaEventType::Error:
        return MediaPlayerEventType::Error;
    case engine::MediaEventType::Paused:
        return MediaPlayerEventType::Paused;
    case engine::MediaEventType::Unpaused:
        return MediaPlayerEventType::Unpaused;
    case engine::MediaEventType::ResolutionChanged:
        break;
    }
    return std::nullopt;
}

} // namespace

// Replacing the player destroys the one held before. A null player is accepted and returns the
// adapter to its state without one.
void StreamMediaPlayerAdapter::SetPlayer(std::unique_ptr<engine::MediaPlayer> player)
{
    _player = std::move(player);
    if (!_player)
        return;
    _player->Subscribe(*this, [this](const engine::MediaEvent& event) {
        // The code's name comes with every event, not only with errors.
        if (const auto type = Map(event.type))
            Raise(*type, engine::Name(event.code));
    });
}

bool StreamMediaPlayerAdapter::MediaOpened() const
{
    return _player && _player->isOpen();
}

float StreamMediaPlayerAdapter::AudioVolume() const
{
    return _player ? _player->volume() : 0.0f;
}

void StreamMediaPlayerAdapter::SetAudioVolume(float volume)
{
    if (_player)
        _player->setVolume(volume);
}

// False covers both a missing player and a player that refused the path.
bool StreamMediaPlayerAdapter::Open(const std::string& path, bool autoPlay)
{
    SetMeshesEnabled(true);
    return _player && _player->Open(path, autoPlay);
}

void StreamMediaPlayerAdapter::Close()
{
    SetMeshesEnabled(false);
    if (_player)
        _player->Close();
}

void StreamMediaPlayerAdapter::Play()
{
    if (_player)
        _player->Play();
}

void StreamMediaPlayerAdapter::Pause()
{
    if (_player)
        _player->Pause();
}

void StreamMediaPlayerAdapter::Stop()
{
    if (_player)
        _player->Stop();
}

void StreamMediaPlayerAdapter::Seek(double time)
{
    if (_player)
        _player->Seek(time, engine::SeekMode::Fast);
}

bool StreamMediaPlayerAdapter::IsPlaying() const
{
    return _player && _player->isPlaying();
}

bool StreamMediaPlayerAdapter::CanPlay() const
{
    return _player && _player->canPlay();
}

double StreamMediaPlayerAdapter::GetCurrentTime() const
{
    return _player ? _player->currentTime() : 0.0;
}

double StreamMediaPlayerAdapter::GetDuration() const
{
    return _player ? _player->duration() : 0.0;
}

int32_t StreamMediaPlayerAdapter::GetVideoWidth() const
{
    return _player ? _player->videoWidth() : 0;
}

int32_t StreamMediaPlayerAdapter::GetVideoHeight() const
{
    return _player ? _player->videoHeight() : 0;
}

void StreamMediaPlayerAdapter::SetStereoMode(StereoMode stereoMode)
{
    if (!_player)
        return;
    switch (stereoMode) {
    case StereoMode::TB:
        _player->SetStereoPackingHint(engine::StereoPacking::TopBottom);
        return;
    case StereoMode::LR:
        _player->SetStereoPackingHint(engine::StereoPacking::LeftRight);
        return;
    // Every other mode sets the hint to None explicitly, so a packing chosen for an earlier item
    // does not carry over to the next.
    default:
        _player->SetStereoPackingHint(engine::StereoPacking::None);
        return;
    }
}

// Without a player, or with absent or empty metadata, nothing is decrypted and the player is not
// touched. Metadata that cannot be decrypted raises an exception instead of letting playback go on
// without its key, so callers must be ready for a throw.
void StreamMediaPlayerAdapter::SetMeta(const std::optional<std::string>& meta)
{
    if (!_player || !meta || meta->empty())
        return;
    auto key = Cryptor::DecryptBase64(*meta);
    if (!key)
        throw std::runtime_error("Media key cannot be read");
    // The key is moved into the call, so no further use of it may follow here.
    _player->SetOverrideDecryptionKey(std::move(*key));
}

// Closes the player but keeps the object, so the queries still have something to ask afterwards.
// Unlike Close, it leaves the surfaces as they are.
void StreamMediaPlayerAdapter::Dispose()
{
    // The engine's player frees its decoders and threads when it closes.
    if (_player)
        _player->Close();
}

void StreamMediaPlayerAdapter::OnDestroy()
{
    Dispose();
}

void StreamMediaPlayerAdapter::SetMeshesEnabled(bool enabled)
{
    // The list holds references to scene components, and one that resolves to null is skipped.
    for (const auto& surface : applyToMeshes)
        if (engine::VideoSurface* target = surface.get())
            target->setEnabled(enabled);
}

} // namespace podium
