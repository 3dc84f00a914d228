/*
 * Drives the engine's video player and translates its signals into media events. The signals are
 * subscribed once on creation; Open then sets the url and starts preparing, and the prepared
 * handler reports the metadata and plays if that was asked. Size, length and readiness are read
 * from the player on each call, so the autoPlay wish is the only thing stored here.
 */
#include "playback/EngineVideoPlayerAdapter.h"

#include "engine/media/AudioSource.h"
#include "engine/media/VideoPlayer.h"
#include "engine/render/RenderTexture.h"

namespace podium {

void EngineVideoPlayerAdapter::OnCreate()
{
    engine::VideoPlayer* player = videoPlayer.get();
    if (!player)
        return;
    // Leaves the start to Play, so that the autoPlay given to Open decides.
    player->playOnAwake = false;
    if (audioSource) {
        player->EnableAudioTrack(0, true);
        player->SetTargetAudioSource(0, audioSource);
    }
    player->prepareCompleted.Subscribe(*this, [this] {
        Raise(MediaPlayerEventType::MetadataReady);
        // A medium without a picture, such as sound alone at 0 by 0, gets MetadataReady but no
        // FirstFrameReady.
        if (GetVideoWidth() != 0 && GetVideoHeight() != 0)
            Raise(MediaPlayerEventType::FirstFrameReady);
        if (_autoPlay)
            Play();
    });
    player->started.Subscribe(*this, [this] { Raise(MediaPlayerEventType::Started); });
    player->loopPointReached.Subscribe(*this, [this] { Raise(MediaPlayerEventType::Finished); });
    player->errorReceived.Subscribe(
        *this, [this](const std::string& message) { Raise(MediaPlayerEventType::Error, message); });
}

bool EngineVideoPlayerAdapter::MediaOpened() const
{
    const engine::VideoPlayer* player = videoPlayer.get();
    return player && player->isPrepared();
}

bool EngineVideoPlayerAdapter::Open(const std::string& path, bool autoPlay)
{
    engine::VideoPlayer* player = videoPlayer.get();
    if (!player)
        return false;
    player->source = engine::VideoPlayer::Source::Url;
    player->url = path;
    // Stored before Prepare because the prepared handler reads it; a later Open overwrites it.
    _autoPlay = autoPlay;
    player->Prepare();
    // Preparation has only begun here, and a source that fails comes back through errorReceived as
    // an Error event.
    return true;
}

void EngineVideoPlayerAdapter::Close()
{
    engine::VideoPlayer* player = videoPlayer.get();
    if (!player)
        return;
    player->Stop();
    player->url.clear();
}

void EngineVideoPlayerAdapter::Play()
{
    engine::VideoPlayer* player = videoPlayer.get();
    if (!player)
        return;
    const bool wasPaused = paused();
    player->Play();
    // Started is raised from the player's own signal, so only the resume is reported here.
    if (wasPaused)
        Raise(MediaPlayerEventType::Unpaused);
    setPaused(false);
}

void EngineVideoPlayerAdapter::Seek(double time)
{
    if (engine::VideoPlayer* player = videoPlayer.get())
        player->setTime(time);
}

double EngineVideoPlayerAdapter::GetDuration() const
{
    const engine::VideoPlayer* player = videoPlayer.get();
    return player ? player->length() : 0.0;
}

int32_t EngineVideoPlayerAdapter::GetVideoWidth() const
{
    const engine::VideoPlayer* player = videoPlayer.get();
    return player ? player->width() : 0;
}

int32_t EngineVideoPlayerAdapter::GetVideoHeight() const
{
    const engine::VideoPlayer* player = videoPlayer.get();
    return player ? player->height() : 0;
}

void EngineVideoPlayerAdapter::Dispose()
{
    engine::VideoPlayer* player = videoPlayer.get();
    if (player && player->targetTexture)
        player->targetTexture->Release();
}

} // namespace podium
