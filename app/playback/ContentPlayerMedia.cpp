// The content player while content plays: the progress bar and seeking, pause and resume, the tap on
// the screen, the media players' events, the slides of a slideshow and the advance to the next entry.
#include "content/cache/Cache.h"
#include "content/model/ContentDataImage.h"
#include "content/model/ContentDataSlideshow.h"
#include "content/model/ContentItem.h"
#include "content/model/PlaylistContentItem.h"
#include "content/stores/PlaylistDB.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Slider.h"
#include "foundation/Events.h"
#include "foundation/Log.h"
#include "link/NetMessageSystem.h"
#include "playback/ContentPlayer.h"
#include "playback/StreamMediaPlayerAdapter.h"
#include "toolkit/UiButton.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace podium {

// Open audio that cannot play yet gives null instead of falling back to the video, so the bar and
// a seek never act on the picture while a separate sound track is still getting ready.
IMediaPlayer* ContentPlayer::GetMainPlayer() const
{
    IMediaPlayer* audioOut = audio();
    if (audioOut && audioOut->MediaOpened())
        return audioOut->CanPlay() ? audioOut : nullptr;
    IMediaPlayer* videoOut = video();
    if (videoOut && videoOut->MediaOpened() && videoOut->CanPlay())
        return videoOut;
    return nullptr;
}

void ContentPlayer::OnUpdate()
{
    UpdateProgress();
    UpdateButtons();
    // Slides wait while an image is loading, so a slide change cannot start on top of the one
    // before it.
    if (_slideshow && _loadingImageCount == 0)
        UpdateSlides();
}

void ContentPlayer::UpdateProgress()
{
    IMediaPlayer* main = GetMainPlayer();
    if (!main)
        return;
    const float duration = static_cast<float>(main->GetDuration());
    // A length of zero would make the division below meaningless, so the bar keeps its last state.
    if (duration <= 0.0f)
        return;
    // Notify::No keeps this per-frame write from being reported as a change of the slider.
    if (engine::Slider* slider = sliderProgress.get())
        slider->setValue(static_cast<float>(main->GetCurrentTime()) / duration, engine::Notify::No);
    SetShown(goProgress, true);
}

void ContentPlayer::UpdateButtons()
{
    IMediaPlayer* audioOut = audio();
    IMediaPlayer* videoOut = video();
    // Open audio alone decides whether playback has started: with the video at 5 s and the audio
    // still at 0, both buttons stay hidden.
    const bool audioOpen = audioOut && audioOut->MediaOpened();
    const bool started = audioOpen ? audioOut->GetCurrentTime() > 0.0
                                   : videoOut && videoOut->MediaOpened() && videoOut->GetCurrentTime() > 0.0;
    if (!started) {
        _isPlaying = false;
        SetShown(buttonPause, false);
        SetShown(buttonUnpause, false);
        return;
    }
    _isPlaying = (audioOut && audioOut->IsPlaying()) || (videoOut && videoOut->IsPlaying());
    SetShown(buttonPause, _isPlaying);
    SetShown(buttonUnpause, !_isPlaying);
}

// Picks the slide from the audio time afresh on each call, so a seek backwards finds the right
// slide too.
void ContentPlayer::UpdateSlides()
{
    const ContentDataSlideshow* slideshow = _slideshowItem ? _slideshowItem->slideshow() : nullptr;
    IMediaPlayer* audioOut = audio();
    // A slideshow without slides has nothing to show.
    if (!slideshow || slideshow->items.empty() || !audioOut)
        return;
    const int32_t seconds = static_cast<int32_t>(std::floor(audioOut->GetCurrentTime()));
    int32_t index = 0;
    // The slides must be in rising order of showTime, because the search stops at the first one
    // that is still to come. With times 0, 10 and 20 and the audio at 19.9 s, seconds is 19 and
    // index ends at 1. Before the first showTime, slide 0 is used.
    for (size_t position = 0; position < slideshow->items.size(); ++position) {
        if (slideshow->items[position].showTime > seconds)
            break;
        index = static_cast<int32_t>(position);
    }
    if (index == _slideshowItemCurIndex)
        return;
    // Recorded before the slide is checked or loaded, so a slide that fails is not tried again on
    // the next frame.
    _slideshowItemCurIndex = index;
    const auto item = slideshow->items[static_cast<size_t>(index)].item();
    if (!item || !item->image()) {
        FailPlay(fmt::format("Slide [{0}] names no image", index));
        return;
    }
    if (Log::canDebug)
        Log::Debug("[ContentPlayer] Loading slideshow image ["
            + Cache::ContentFilePath(item->image()->file.uri) + "]");
    // Both screens are cleared because the new slide may belong on the other one, and the old
    // picture would stay there.
    ClearScreen(screen360);
    ClearScreen(screen2D);
    SetShown(goImageLoading, true);
    _loadingImageCount = 1;
    try {
        LoadImage(item, item->visualMode() == VisualMode::Flat ? screen2D : screen360, item->stereoMode(),
            /*sendEvents=*/true);
    } catch (const std::exception& failure) {
        FailPlay(failure.what());
    }
}

void ContentPlayer::OnSeek(float value)
{
    IMediaPlayer* main = GetMainPlayer();
    if (!main)
        return;
    // The value is a fraction of the length: 0.25 of a 200 s item seeks to 50 s.
    const float seek = std::clamp(value, 0.0f, 1.0f) * static_cast<float>(main->GetDuration());
    main->Seek(seek);
    if (main == video())
        Send(std::make_shared<NetMessageSystem::SeekVideo>(seek));
    else if (main == audio())
        Send(std::make_shared<NetMessageSystem::SeekAudio>(seek));
}

void ContentPlayer::OnScreenUp()
{
    const float held = static_cast<float>(engine::Time::gameTime() - _screenDownTime);
    if (held > TapSeconds)
        return;
    // The flag comes from the last UpdateButtons, so a tap pauses when either player was running
    // and resumes otherwise.
    SetPaused(_isPlaying);
}

void ContentPlayer::SetPaused(bool pause)
{
    // The viewer hears first, then the device's players change.
    Send(std::make_shared<NetMessageSystem::PauseMedia>(pause));
    for (IMediaPlayer* player : { video(), audio() }) {
        if (!player)
            continue;
        if (pause)
            player->Pause();
        else
            player->Play();
    }
}

void ContentPlayer::OnMediaPlayerEvent(
    IMediaPlayer* player, MediaPlayerEventType type, const std::optional<std::string>& error)
{
    (void)error;
    const bool fromVideo = player != nullptr && player == video();
    switch (type) {
    case MediaPlayerEventType::FirstFrameReady: {
        if (Log::canDebug && player)
            Log::Debug(fmt::format("[ContentPlayer] First frame ready [{0} x {1}]", player->GetVideoWidth(),
                player->GetVideoHeight()));
        // Only the video's first frame reveals the picture and sets the shape of the flat screen.
        if (!fromVideo)
            return;
        SetShown(goPlayerUi, true);
        SetShown(goImageLoading, false);
        const int32_t height = player->GetVideoHeight();
        FitFlatScreen(
            height > 0 ? static_cast<float>(player->GetVideoWidth()) / static_cast<float>(height) : 1.0f);
        // Sound that is already open starts with the first picture, not ahead of it.
        StartAudioIfOpen();
        return;
    }
    case MediaPlayerEventType::Finished: {
        IMediaPlayer* audioOut = audio();
        const bool fromAudio = player != nullptr && player == audioOut;
        // While audio is open its end decides the advance, and a video that finishes earlier is
        // ignored. Without open audio, the end of the video moves on.
        if ((fromAudio || !audioOut || !audioOut->MediaOpened()) && _autoNext)
            PlayNext();
        return;
    }
    case MediaPlayerEventType::Error:
        // The sound still gets its start when the video fails, since no first frame will come to
        // trigger it.
        StartAudioIfOpen();
        if (fromVideo)
            SetShown(goImageLoading, false);
        SetShown(goVideoError, true);
        return;
    default:
        return;
    }
}

void ContentPlayer::PlayNext()
{
    // The next entry is announced on the session channel, not played directly, so other listeners
    // of that channel follow as well. With no current entry or none after it, the session content
    // is stopped.
    const auto next = _playlistContent ? PlaylistDB::FindNextPlaylistContentItem(*_playlistContent) : nullptr;
    if (next) {
        Events::Session::PlayContent().Send(next);
        return;
    }
    Events::Session::StopContent().Send();
}

void ContentPlayer::AutoNextImage()
{
    // The setting is read at the time of the call, so switching it off beforehand keeps the
    // current picture.
    if (_autoNext)
        PlayNext();
}

} // namespace podium
