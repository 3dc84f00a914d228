/*
 * Turns a URL into a playable clip across frames. Starting a request opens a player, and a
 * subscription waits for its first MetadataReady or Error: the former moves the player into a new
 * clip, the latter leaves a text in the request. The player has one owner at a time, the request
 * before the metadata and the clip after it, and that owner closes it.
 */
#include "engine/media/AudioClip.h"

#include "engine/core/Thread.h"
#include "engine/media/Media.h"

namespace engine {

const char* Name(AudioType type)
{
    switch (type) {
    case AudioType::Mpeg:
        return "MPEG";
    case AudioType::OggVorbis:
        return "OGGVORBIS";
    case AudioType::Wav:
        return "WAV";
    case AudioType::Aiff:
        return "AIFF";
    case AudioType::Unknown:
        break;
    }
    return "UNKNOWN";
}

AudioClip::AudioClip(std::string url, AudioType type, std::unique_ptr<MediaPlayer> player)
    : _url(std::move(url))
    , _type(type)
    , _player(std::move(player))
{
}

AudioClip::~AudioClip()
{
    if (_player)
        _player->Close();
}

std::shared_ptr<AudioClipRequest> AudioClipRequest::Get(const std::string& url, AudioType type)
{
    std::shared_ptr<AudioClipRequest> request(new AudioClipRequest(url, type));
    request->Start();
    return request;
}

AudioClipRequest::AudioClipRequest(std::string url, AudioType type)
    : _url(std::move(url))
    , _type(type)
{
}

AudioClipRequest::~AudioClipRequest()
{
    // Null once the player has moved into a clip, which then does the closing.
    if (_player)
        _player->Close();
}

// A failure in here sets both the error and _done, so a caller that polls isDone also sees the
// ones that happen before any player event.
void AudioClipRequest::Start()
{
    if (!CheckMainThread("AudioClipRequest::Get")) {
        _error = "AudioClipRequest must be made on the main thread";
        _done = true;
        return;
    }
    std::string reason;
    // Open reports a refusal only as false, so the source is parsed here first to get a reason
    // into the error text.
    if (!MediaPlayer::ParseSource(_url, &reason)) {
        _error = "Cannot open [" + _url + "]: " + reason;
        _done = true;
        return;
    }
    _player = Media::CreatePlayer("audio-clip");
    // The player is the listener's owner: its events stop with it, so they never reach a dead request.
    MediaPlayer* player = _player.get();
    _subscription = player->Subscribe(*player, [this](const MediaEvent& event) {
        if (_done)
            return;
        if (event.type == MediaEventType::MetadataReady) {
            // The clip outlives the request: it must not call back into it.
            _player->Unsubscribe(_subscription);
            // The move empties _player, which is why the unsubscription has to come before it.
            _clip = std::make_shared<AudioClip>(_url, _type, std::move(_player));
            _done = true;
        } else if (event.type == MediaEventType::Error) {
            _error = Name(event.code);
            _done = true;
        }
    });
    if (!player->Open(_url, /*autoPlay=*/false)) {
        _error = "Cannot open [" + _url + "]";
        _done = true;
    }
}

std::shared_ptr<AudioClip> AudioClipRequest::TakeClip()
{
    // A moved-from shared_ptr is null, so a second call returns null, as does one made too early
    // or after a failure.
    return std::move(_clip);
}

} // namespace engine
