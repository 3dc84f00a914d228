/*
 * Turns playlist and session events into what the screens, media players and model view show, and
 * sends matching messages to the connected viewer. Each new item goes through PlayItem, which
 * closes the previous content and then lets PrepareItem choose the path by type. Downloads and
 * decoding finish later, so their callbacks compare a generation number with the current one and
 * drop out if the content or screen has moved on. _loadingImageCount tracks the pictures still
 * awaited, and its last step shows the player controls and starts the waiting audio.
 */
#include "playback/ContentPlayer.h"

#include "content/cache/Cache.h"
#include "content/stores/ContentDB.h"
#include "content/model/ContentDataApp.h"
#include "content/model/ContentDataAudio.h"
#include "content/model/ContentDataImage.h"
#include "content/model/ContentDataModel.h"
#include "content/model/ContentDataSlideshow.h"
#include "content/model/ContentDataVideo.h"
#include "content/model/ContentItem.h"
#include "content/server/ContentServer.h"
#include "content/server/ContentServerRequestExt.h"
#include "content/model/Playlist.h"
#include "content/model/PlaylistContentItem.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/media/MediaPlayer.h"
#include "engine/media/VideoSurface.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Slider.h"
#include "foundation/Events.h"
#include "foundation/Helpers.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "foundation/ThreadDispatcher.h"
#include "link/NetMessageSystem.h"
#include "playback/ContentTransferDialog.h"
#include "playback/IModelView.h"
#include "playback/ImageLoader.h"
#include "playback/StreamMediaPlayerAdapter.h"
#include "toolkit/Message.h"
#include "toolkit/UiButton.h"
#include "toolkit/UiEvents.h"
#include "toolkit/UiToggle.h"

#include <fmt/format.h>
#include <stdexcept>

namespace podium {

namespace {

using Ext = ContentServerRequestExt;

std::string NameOf(const ContentItem& item)
{
    return item.name.text();
}

template <typename E> std::string EnumText(E value)
{
    // A value without a name is logged as its number, such as "7", so unexpected data can still be
    // traced.
    const auto name = EnumName(value);
    return name ? std::string(*name) : std::to_string(static_cast<int32_t>(value));
}

// The streaming player's packing for a stereo mode; any value but Mono, TB and LR cannot be shown.
engine::StereoPacking GetStereoPacking(StereoMode stereo)
{
    switch (stereo) {
    case StereoMode::Mono:
        return engine::StereoPacking::None;
    case StereoMode::TB:
        return engine::StereoPacking::TopBottom;
    case StereoMode::LR:
        return engine::StereoPacking::LeftRight;
    default:
        break;
    }
    // Callers also use this throw as a check: PlayVideo runs the function before it touches a
    // screen.
    throw std::invalid_argument(fmt::format("Unknown stereo mode [{0}]", static_cast<int32_t>(stereo)));
}

// Media play from the cache when every file is there, else stream from the server.
std::string GetMediaPlayUrl(const std::vector<ContentFile>& files, const std::optional<std::string>& uri)
{
    // One missing file is enough to stream, since playing from the cache needs the whole set.
    if (ContentDB::IsFilesDownloaded(files))
        return Cache::ContentFilePath(uri);
    return ContentServer::ContentUrl(uri.value_or(std::string()));
}

} // namespace

bool ContentPlayer::isBusy()
{
    // Answers false when no player exists, so callers need not check for one.
    const ContentPlayer* player = _instance.get();
    return player && player->_loadingImageCount > 0;
}

IMediaPlayer* ContentPlayer::video() const
{
    return videoPlayer.get();
}

IMediaPlayer* ContentPlayer::audio() const
{
    return audioPlayer.get();
}

IModelView* ContentPlayer::modelView() const
{
    // Null both when no manager is set and when the one set does not implement IModelView, so
    // callers test the result only.
    return dynamic_cast<IModelView*>(modelManager.get());
}

void ContentPlayer::SetShown(const engine::Ref<engine::SceneObject>& object, bool shown)
{
    if (engine::SceneObject* target = object.get())
        target->setActive(shown);
}

void ContentPlayer::SetShown(const engine::Ref<UiButton>& button, bool shown)
{
    if (UiButton* target = button.get())
        target->sceneObject().setActive(shown);
}

void ContentPlayer::Send(std::shared_ptr<NetMessageSystem::INetMessage> message)
{
    NetMessageSystem::NetMessage::Send(std::move(message), nullptr);
}

void ContentPlayer::OnCreate()
{
    // Set before the subscriptions, so isBusy already answers for this player while they are made.
    _instance = engine::Ref<ContentPlayer>(*this);
    for (StreamMediaPlayerAdapter* player : { videoPlayer.get(), audioPlayer.get() }) {
        if (!player)
            continue;
        // The adapter's callback holds a Ref and not a bare pointer, so an event that arrives
        // after the player is gone is ignored.
        player->AddEventReceived(
            [self = engine::Ref<ContentPlayer>(*this)](const MediaPlayerEventData& data) {
                if (ContentPlayer* target = self.get())
                    target->OnMediaPlayerEvent(data.Player, data.Type, data.Error);
            });
        // A change of the picture's size is the streaming player's own event.
        if (engine::MediaPlayer* streaming = player->player())
            streaming->Subscribe(*this, [](const engine::MediaEvent& event) {
                if (event.type == engine::MediaEventType::ResolutionChanged && Log::canDebug)
                    Log::Debug(fmt::format(
                        "[ContentPlayer] Resolution changed [{0}x{1}]", event.width, event.height));
            });
    }
    SetShown(goVideoError, false);
    SetShown(buttonPause, false);
    SetShown(buttonUnpause, false);

    if (engine::Slider* slider = sliderProgress.get())
        slider->changed.Subscribe(*this, [this](float value) { OnSeek(value); });
    if (UiEvents* events = screenEvents.get()) {
        events->onPointerDown.Subscribe(
            *this, [this](engine::PointerData&) { _screenDownTime = engine::Time::gameTime(); });
        events->onPointerUp.Subscribe(*this, [this](engine::PointerData&) { OnScreenUp(); });
    }
    if (UiButton* button = buttonPause.get())
        button->onClick.Subscribe(*this, [this] { SetPaused(true); });
    if (UiButton* button = buttonUnpause.get())
        button->onClick.Subscribe(*this, [this] { SetPaused(false); });
    if (UiToggle* toggle = toggleAutoNext.get())
        toggle->onToggle.Subscribe(*this, [this](bool on) { _autoNext = on; });

    Events::Session::LoadPlaylist().Listen(
        *this,
        [this](const PlaylistPtr& playlist) {
            _playlist = playlist;
            _playlistContent = nullptr;
            // A playlist opens on its cover. A null playlist reaches PlayItem as a null visual,
            // which closes the content and logs the error.
            PlayItem(playlist ? playlist->cover() : nullptr, nullptr,
                playlist ? playlist->environment() : nullptr, true);
        },
        0);
    Events::Session::StopPlaylist().Listen(
        *this,
        [this] {
            _playlist = nullptr;
            _playlistContent = nullptr;
            CloseContent(true);
            // Without this, a pending timer could still call AutoNextImage after the playlist has
            // stopped.
            CancelInvoke(AutoNextTimer);
        },
        0);
    Events::Session::PlayContent().Listen(
        *this, [this](const PlaylistContentItemPtr& entry) { OnPlayContent(entry); }, 0);
    Events::Session::StopContent().Listen(
        *this, [this] { OnStopContent(); }, 0);
    Events::NetMessages::ViewerConnected().Listen(
        *this, [this] { ResendToViewer(); }, 0);

    // Run last to bring the screens, players and counters to the idle state. It also sends the
    // close message and the ContentClosed event, so listeners hear one close as the player is
    // created.
    CloseContent(true);
}

void ContentPlayer::OnDestroy()
{
    SmartBehaviour::OnDestroy();
    // Only cleared if it still names this player, so one created later keeps its place.
    if (_instance.get() == this)
        _instance = {};
}

void ContentPlayer::OnPlayContent(const std::shared_ptr<PlaylistContentItem>& entry)
{
    // Cancelled before the null check, so even an empty entry stops the advance planned for the
    // previous one.
    CancelInvoke(AutoNextTimer);
    _playlistContent = entry;
    if (!entry)
        return;
    const auto visual = entry->visual();
    if (visual && visual->type == ContentType::Quiz) {
        // What showed before stays until the quiz screen plays its first question.
        Events::Quiz::Play().Send(_playlist, visual);
        return;
    }
    // The playlist's environment goes behind an entry only if the playlist asks for it; otherwise
    // the null passed on leaves the surroundings empty.
    const auto environment
        = visual && _playlist && _playlist->useEnvironmentForContent ? _playlist->environment() : nullptr;
    const auto audioItem = entry->audio();
    PlayItem(visual, audioItem, environment, true);
    // Only pictures without audio advance by this timer. It is set after PlayItem returns, so the
    // time counts from the start of the entry and not from the moment a downloaded picture
    // appears.
    if (_autoNext && visual && visual->type == ContentType::Image && !audioItem)
        Invoke(AutoNextTimer, static_cast<float>(Settings::imageContentAutoNextDuration),
            [this] { AutoNextImage(); });
}

void ContentPlayer::OnStopContent()
{
    CancelInvoke(AutoNextTimer);
    _playlistContent = nullptr;
    if (!_playlist) {
        CloseContent(true);
        return;
    }
    // Inside a playlist, stopping an entry shows the playlist's pause item instead of closing to
    // nothing.
    PlayItem(_playlist->pause(), nullptr, _playlist->environment(), true);
}

// Brings a viewer that connects in the middle of a session up to date by sending the stored load
// and play messages again. CloseContent empties them, so content that has ended is not repeated.
void ContentPlayer::ResendToViewer()
{
    for (const auto& message : std::initializer_list<std::shared_ptr<NetMessageSystem::INetMessage>> {
             _loadImage360Cur, _loadImage2DCur, _loadModelCur, _playVideoCur, _playAudioCur })
        if (message)
            Send(message);
    Send(std::make_shared<NetMessageSystem::GetCacheSize>());
}

// Returns everything to idle and is safe to repeat in the sense that each step sets a fixed state
// or skips a missing object. PlayItem relies on it running before any new content is prepared.
void ContentPlayer::CloseContent(bool sendCloseEvent)
{
    // Raised before the requests are aborted: the abort handlers then carry an old generation, so
    // closing on purpose is not reported as a failed load.
    ++_contentGeneration;
    _loadImage360Cur = nullptr;
    _loadImage2DCur = nullptr;
    _loadModelCur = nullptr;
    _playVideoCur = nullptr;
    _playAudioCur = nullptr;
    Send(std::make_shared<NetMessageSystem::CloseContent>());
    // The pointer is the tag that DownloadFile puts on each request, so only this player's
    // downloads are aborted.
    ContentServer::AbortRequest(static_cast<const void*>(this));
    if (ContentTransferDialog* dialog = transferDialog.get())
        dialog->Close();
    if (IMediaPlayer* player = video())
        player->Close();
    if (IMediaPlayer* player = audio())
        player->Close();
    if (IMediaPlayer* player = video())
        player->Dispose();
    if (IMediaPlayer* player = audio())
        player->Dispose();
    ClearScreen(screen360);
    ClearScreen(screen2D);
    if (IModelView* view = modelView())
        view->Destroy();
    SetShown(goPlayerUi, false);
    SetShown(goImageLoading, false);
    SetShown(goVideoError, false);
    SetShown(goProgress, false);
    // Set without notifying, because a change event would reach OnSeek and be treated as a seek by
    // the user.
    if (engine::Slider* slider = sliderProgress.get())
        slider->setValue(0.0f, engine::Notify::No);
    _slideshow = false;
    _slideshowItem = nullptr;
    _slideshowItemCurIndex = -1;
    // Pictures still in flight will not count down, since ClearScreen has made their results
    // stale; the counter is zeroed here instead.
    _loadingImageCount = 0;
    if (sendCloseEvent)
        Events::Session::ContentClosed().Send();
}

void ContentPlayer::ClearScreen(ScreenData& screen)
{
    // Makes a download or decode still under way for this screen stale, so it can't put its
    // picture up after the clear.
    ++screen.loadGeneration;
    // The screen is recognised by its address, so callers must pass the member itself and not a
    // copy.
    Send(std::make_shared<NetMessageSystem::ClearScreen>(
        &screen == &screen2D ? VisualMode::Flat : VisualMode::Sphere));
    if (engine::VideoSurface* surface = screen.applyToMesh.get())
        surface->setEnabled(false);
    if (engine::MeshRenderer* renderer = screen.renderer.get())
        renderer->setEnabled(false);
    if (screen.loadedImagePath && !screen.loadedImagePath->empty()) {
        // Copied because the reset on the next line destroys the stored string while the path is
        // still needed.
        const std::string path = *screen.loadedImagePath;
        screen.loadedImagePath.reset();
        ImageLoader::DisposeNative(path);
    }
    screen.loadedImagePath.reset();
}

// Closes the current content, then prepares the new one and turns any standard exception into the
// error display. The closing comes first even for a null visual, so nothing old stays on the
// screens.
void ContentPlayer::PlayItem(const std::shared_ptr<ContentItem>& visual,
    const std::shared_ptr<ContentItem>& audioItem, const std::shared_ptr<ContentItem>& environment,
    bool sendCloseEvent)
{
    CloseContent(sendCloseEvent);
    _environment = environment;
    if (!visual) {
        if (Log::canError)
            Log::Error("[ContentPlayer] Visual content is null!");
        // CloseContent has just switched this renderer off; it is put back on so the sphere is
        // still drawn when there is nothing to play.
        if (engine::MeshRenderer* renderer = screen360.renderer.get())
            renderer->setEnabled(true);
        return;
    }
    // A broken item must not end the channel's send: the listeners after the player (usage charging,
    // the 360-degree view) still hear of the entry.
    try {
        PrepareItem(visual, audioItem, environment);
    } catch (const std::exception& failure) {
        FailPlay(failure.what());
    }
}

void ContentPlayer::FailPlay(const std::string& reason)
{
    if (Log::canError)
        Log::Error("[ContentPlayer] Play error [" + reason + "]");
    // The indicator is hidden as well, since a failed item has no later result that would hide it.
    SetShown(goImageLoading, false);
    SetShown(goVideoError, true);
}

// Chooses the loading path by the visual's type. It throws on data it can't use, and PlayItem
// catches that, so a step placed after a throwing call may not run.
void ContentPlayer::PrepareItem(const std::shared_ptr<ContentItem>& visual,
    const std::shared_ptr<ContentItem>& audioItem, const std::shared_ptr<ContentItem>& environment)
{
    if (visual->type == ContentType::Quiz) {
        if (Log::canInfo)
            Log::Info(fmt::format("[ContentPlayer] Run quiz: name [{0}]", NameOf(*visual)));
        return;
    }
    if (visual->type == ContentType::App) {
        if (Log::canInfo)
            Log::Info(fmt::format("[ContentPlayer] Run application: name [{0}], id [{1}]", NameOf(*visual),
                visual->app() ? visual->app()->bundleId.value_or(std::string()) : std::string()));
        return;
    }
    if (Log::canInfo)
        Log::Info(
            fmt::format("[ContentPlayer] Play. Visual: id [{0}], type [{1}], name [{2}], visualMode [{3}], "
                        "stereoMode [{4}]",
                visual->id, EnumText(visual->type), NameOf(*visual), EnumText(visual->visualMode()),
                EnumText(visual->stereoMode())));
    // Shown after the quiz and application cases have returned, as those load nothing here that
    // would hide it again.
    SetShown(goImageLoading, true);

    if (visual->type == ContentType::Slideshow) {
        PlaySlideshow(*visual);
        // Set after PlaySlideshow, so a slideshow that throws leaves no current item behind.
        _slideshowItem = visual;
        return;
    }
    // Opens the entry's audio without starting it, so that it can begin together with the picture
    // or model. A slideshow has returned by now because it brings its own track.
    CheckAudioPlay(audioItem);
    if (visual->type == ContentType::Model) {
        LoadModel(visual);
        // The picture around a model is loaded without events: it leaves the counter alone, and
        // the model's own completion shows the controls.
        if (environment)
            LoadImage(environment, screen360, environment->stereoMode(), /*sendEvents=*/false);
        return;
    }
    const bool flat = visual->visualMode() == VisualMode::Flat;
    ScreenData& screen = flat ? screen2D : screen360;
    // An environment fits only behind flat content; a spherical visual takes up the 360-degree
    // screen itself.
    const bool behind = environment && flat;
    switch (visual->type) {
    case ContentType::Image:
        // Set before loading starts, since each result counts it down. A flat picture with an
        // environment goes from 2 to 1 to 0, and only the second result announces that all are
        // loaded.
        _loadingImageCount = behind ? 2 : 1;
        LoadImage(visual, screen, visual->stereoMode(), /*sendEvents=*/true);
        break;
    case ContentType::Video:
        // The video itself is not counted, only the picture behind it.
        _loadingImageCount = behind ? 1 : 0;
        PlayVideo(visual, screen);
        break;
    default:
        // An audio item as the visual: only the entry's audio plays; the indicator stays.
        break;
    }
    if (!behind || (visual->type != ContentType::Image && visual->type != ContentType::Video))
        return;
    if (Log::canInfo)
        Log::Info(fmt::format("[ContentPlayer] Play. Environment: id [{0}], name [{1}], stereoMode [{2}]",
            environment->id, NameOf(*environment), EnumText(environment->stereoMode())));
    LoadImage(environment, screen360, environment->stereoMode(), /*sendEvents=*/true);
}

// Opens the slideshow's sound track, paused. The track and the audio player are checked before
// anything is sent, so a slideshow without sound fails without a message to the viewer.
void ContentPlayer::PlaySlideshow(const ContentItem& visual)
{
    if (Log::canInfo)
        Log::Info("[ContentPlayer] Run slideshow: name [" + NameOf(visual) + "]");
    const ContentDataSlideshow* slideshow = visual.slideshow();
    const auto track = slideshow ? slideshow->audio() : nullptr;
    if (!track || !track->audio())
        throw std::runtime_error(fmt::format("Slideshow [{0}] has no sound track", visual.id));
    IMediaPlayer* player = audio();
    if (!player)
        throw std::runtime_error("No audio player");
    SetMeta(*player, track->audio()->meta);
    _playAudioCur = std::make_shared<NetMessageSystem::PlayAudio>(*track);
    Send(_playAudioCur);
    player->Open(
        GetMediaPlayUrl(track->audio()->Files(), track->audio()->playFile().uri), /*autoPlay=*/false);
    // Set last, so the mode is on only when the steps above have not thrown.
    _slideshow = true;
}

void ContentPlayer::PlayVideo(const std::shared_ptr<ContentItem>& visual, ScreenData& screen)
{
    const ContentDataVideo* data = visual->video();
    if (!data || data->streams.empty())
        throw std::runtime_error(fmt::format("Video [{0}] has no stream", visual->id));
    IMediaPlayer* player = video();
    if (!player)
        throw std::runtime_error("No video player");
    const StereoMode stereo = visual->stereoMode();
    // Called for its exception alone, so an unknown mode fails before the screen is switched on or
    // a message goes out.
    GetStereoPacking(stereo);
    if (engine::MeshRenderer* renderer = screen.renderer.get())
        renderer->setEnabled(true);
    if (engine::VideoSurface* surface = screen.applyToMesh.get())
        surface->setEnabled(true);
    SetVideoStereoMode(stereo);
    SetScreenStereoMode(screen, stereo, Media::Video);
    SetMeta(*player, data->meta);
    // Kept as well as sent, so ResendToViewer can repeat it to a viewer that connects later.
    _playVideoCur
        = std::make_shared<NetMessageSystem::PlayVideo>(*visual, VideoQuality::High, /*autoPlay=*/true);
    Send(_playVideoCur);
    const VideoStream* stream = data->platformVideoStream();
    if (!stream)
        return;
    // If the video can't be opened, the entry's audio, already opened by CheckAudioPlay, is
    // started on its own and the error is shown.
    if (!player->Open(GetMediaPlayUrl(stream->files, data->playFile().uri), /*autoPlay=*/true)) {
        StartAudioIfOpen();
        SetShown(goImageLoading, false);
        SetShown(goVideoError, true);
    }
}

void ContentPlayer::CheckAudioPlay(const std::shared_ptr<ContentItem>& audioItem)
{
    IMediaPlayer* videoOut = video();
    if (!audioItem || audioItem->type != ContentType::Audio || !audioItem->audio()) {
        // Restores the volume that an earlier entry with separate audio had set to 0; without this
        // the next video would stay silent.
        if (videoOut)
            videoOut->SetAudioVolume(1.0f);
        return;
    }
    if (Log::canInfo)
        Log::Info(fmt::format(
            "[ContentPlayer] Play. Audio: id [{0}], name [{1}]", audioItem->id, NameOf(*audioItem)));
    IMediaPlayer* player = audio();
    if (!player)
        throw std::runtime_error("No audio player");
    const ContentDataAudio& data = *audioItem->audio();
    SetMeta(*player, data.meta);
    _playAudioCur = std::make_shared<NetMessageSystem::PlayAudio>(*audioItem);
    Send(_playAudioCur);
    // Opened paused: OnImageLoaded, HandOverModel's callback or StartAudioIfOpen starts it once
    // its moment has come.
    player->Open(GetMediaPlayUrl(data.Files(), data.playFile().uri), /*autoPlay=*/false);
    // Muted so the video's own sound does not mix with the separate track.
    if (videoOut)
        videoOut->SetAudioVolume(0.0f);
}

void ContentPlayer::SetMeta(IMediaPlayer& player, const std::optional<std::string>& meta)
{
    if (!meta || meta->empty())
        return; // The player keeps whatever key it had.
    player.SetMeta(meta);
}

void ContentPlayer::SetScreenStereoMode(ScreenData& screen, StereoMode stereo, Media media)
{
    // Worked out before the early return, so an unknown mode throws even on a screen without a
    // renderer.
    const engine::StereoPacking packing = GetStereoPacking(stereo);
    engine::MeshRenderer* renderer = screen.renderer.get();
    const auto& source = media == Media::Video ? screen.materialVideo : screen.materialImage;
    if (!renderer || !source)
        return;
    // Works on a copy, so the stereo set-up and the later picture do not alter the source material
    // shared by later loads.
    auto material = std::make_shared<engine::Material>(*source);
    engine::MediaPlayer::SetupMaterial(*material, packing);
    renderer->setMaterials({ material });
}

void ContentPlayer::SetVideoStereoMode(StereoMode stereo)
{
    GetStereoPacking(stereo);
    if (IMediaPlayer* player = video())
        player->SetStereoMode(stereo);
}

void ContentPlayer::StartAudioIfOpen()
{
    if (IMediaPlayer* player = audio(); player && player->MediaOpened())
        player->Play();
}

// Gives the flat screen a height of 1 and a width equal to the aspect, then fits it to the
// camera's view. A 1920 by 1080 picture gives a scale of about 1.78 by 1; without a camera that
// scale stays.
void ContentPlayer::FitFlatScreen(float aspect)
{
    engine::MeshRenderer* renderer = screen2D.renderer.get();
    if (!renderer)
        return;
    engine::Transform& transform = renderer->transform();
    transform.setLocalScale(engine::Vec3 { aspect, 1.0f, 1.0f });
    if (const engine::Camera* camera = cameraScreens.get())
        Helpers::FitObjectToFov(*camera, transform);
}

// Shows one picture on one screen, from the cache at once or after a download. The screen is
// cleared first, so the viewer receives the clear before the load message.
void ContentPlayer::LoadImage(
    const std::shared_ptr<ContentItem>& item, ScreenData& screen, StereoMode stereo, bool sendEvents)
{
    ClearScreen(screen);
    auto message = std::make_shared<NetMessageSystem::LoadImage>(*item);
    (&screen == &screen2D ? _loadImage2DCur : _loadImage360Cur) = message;
    Send(message);
    const ContentDataImage* data = item->image();
    if (!data)
        throw std::runtime_error(fmt::format("Image [{0}] has no image data", item->id));
    const std::optional<std::string> meta = data->meta;
    if (data->file.existsInCache()) {
        LoadImagePath(Cache::ContentFilePath(data->file.uri), meta, screen, stereo, sendEvents);
        return;
    }
    // Read after ClearScreen has raised it, so it identifies this very load.
    const uint64_t generation = screen.loadGeneration;
    const std::optional<std::string> uri = data->file.uri;
    // Capturing the bare pointer and the screen works because DownloadFile calls back only while
    // the player exists. The address and key are copied, as the item itself is not held.
    DownloadFile(data->file, [this, &screen, generation, uri, meta, stereo, sendEvents](bool success) {
        if (screen.loadGeneration != generation)
            return; // The screen moved on to another picture meanwhile.
        if (!success) {
            OnImageFailed(sendEvents);
            SetShown(goImageLoading, false);
            return;
        }
        // Runs outside PlayItem's try block, so an exception has to be turned into the error
        // display here.
        try {
            LoadImagePath(Cache::ContentFilePath(uri), meta, screen, stereo, sendEvents);
        } catch (const std::exception& failure) {
            FailPlay(failure.what());
        }
    });
}

void ContentPlayer::LoadImagePath(const std::string& path, const std::optional<std::string>& meta,
    ScreenData& screen, StereoMode stereo, bool sendEvents)
{
    // Done before loading, so the renderer already has its fresh image material when OnImageLoaded
    // sets the texture on it.
    SetScreenStereoMode(screen, stereo, Media::Image);
    // Recorded before the result arrives, so that ClearScreen can release the picture even while
    // it is loading.
    screen.loadedImagePath = path;
    // Raised once more, so each decode has its own number: if ClearScreen made it 4, the download
    // waited with 4 and this decode answers to 5.
    const uint64_t generation = ++screen.loadGeneration;
    ImageLoader::LoadNative(path, meta,
        [self = engine::Ref<ContentPlayer>(*this), &screen, generation, path, stereo, sendEvents](
            const ImageLoader::NativeResult& result) {
            // The player has to be tested before the screen is read, because the screen is part of
            // the player and goes with it.
            ContentPlayer* player = self.get();
            // A result for a picture this screen no longer shows changes nothing.
            if (!player || screen.loadGeneration != generation)
                return;
            if (result.texture) {
                player->OnImageLoaded(result.texture, screen, stereo, sendEvents);
                return;
            }
            // Forgotten after a failure, so the next ClearScreen does not dispose of a picture
            // that never loaded.
            screen.loadedImagePath.reset();
            player->OnImageFailed(sendEvents);
            if (!result.error || result.error->empty())
                return;
            if (Log::canError)
                Log::Error("[ContentPlayer] Image [" + path + "] loading error [" + *result.error + "]");
            Message::Info("Ошибка загрузки изображения:\n\n" + path + "\n\n" + *result.error);
        });
}

void ContentPlayer::OnImageFailed(bool sendEvents)
{
    // Mirrors the count made in PrepareItem; a model's surroundings were not counted and must not
    // lower it.
    if (sendEvents)
        --_loadingImageCount;
}

// Puts the texture on the screen and, for a counted load, takes one off the pictures awaited. The
// final one hides the indicator, shows the controls, starts the waiting audio and sends
// ImagesLoaded.
void ContentPlayer::OnImageLoaded(
    const std::shared_ptr<engine::Texture>& texture, ScreenData& screen, StereoMode stereo, bool sendEvents)
{
    if (engine::MeshRenderer* renderer = screen.renderer.get()) {
        renderer->setEnabled(true);
        if (const auto material = renderer->material())
            material->setTexture(texture);
    }
    if (&screen == &screen2D) {
        const float height = static_cast<float>(texture->height());
        // A mono picture keeps its own shape, 1 if the height is 0. A stereo one is shown at 2 to
        // 1 whatever its pixel size, as the texture holds two views.
        const float aspect
            = stereo == StereoMode::Mono ? (height > 0 ? texture->width() / height : 1.0f) : 2.0f;
        FitFlatScreen(aspect);
    }
    if (!sendEvents)
        return;
    // Holds the count before the decrement, so 1 means this was the last one. From 2 the function
    // returns and leaves the rest to the other picture.
    const int32_t before = _loadingImageCount--;
    if (before != 1)
        return;
    if (Log::canDebug)
        Log::Debug("[ContentPlayer] All images loaded");
    SetShown(goImageLoading, false);
    SetShown(goPlayerUi, true);
    // The audio starts only from its very beginning, so a track that has already played for a
    // while and was paused is not set going again.
    if (IMediaPlayer* player = audio();
        player && player->MediaOpened() && !player->IsPlaying() && player->GetCurrentTime() == 0.0)
        player->Play();
    Events::Session::ImagesLoaded().Send();
}

// Checks the model's data and key before sending anything, then hands the file over from the cache
// or after a download.
void ContentPlayer::LoadModel(const std::shared_ptr<ContentItem>& item)
{
    const ContentDataModel* data = item->model();
    if (!data)
        throw std::runtime_error(fmt::format("Model [{0}] has no model data", item->id));
    if (!data->meta || data->meta->empty())
        throw std::runtime_error(fmt::format("Model [{0}] has no key", item->id));
    _loadModelCur = std::make_shared<NetMessageSystem::LoadModel>(*item);
    Send(_loadModelCur);
    if (data->file.existsInCache()) {
        HandOverModel(item, Cache::ContentFilePath(data->file.uri));
        return;
    }
    const uint64_t generation = _contentGeneration;
    DownloadFile(data->file, [this, item, generation](bool success) {
        // Content opened since then has raised the number, and its screens must not receive this
        // model.
        if (generation != _contentGeneration)
            return;
        if (!success) {
            SetShown(goImageLoading, false);
            return;
        }
        // The captured item keeps its model data alive until the download ends, so the path can be
        // read from it here.
        HandOverModel(item, Cache::ContentFilePath(item->model()->file.uri));
    });
}

// Passes a cached model file to the view and waits for one of its callbacks. Without a view it
// reports the error at once and hides the indicator it has just shown.
void ContentPlayer::HandOverModel(const std::shared_ptr<ContentItem>& item, const std::string& path)
{
    SetShown(goImageLoading, true);
    IModelView* view = modelView();
    if (!view) {
        const std::string error = "The 3D model view is not available";
        if (Log::canError)
            Log::Error("[ContentPlayer] Model [" + path + "] loading error [" + error + "]");
        SetShown(goImageLoading, false);
        Message::Info("Ошибка загрузки модели:\n\n" + error);
        return;
    }
    // Loading may outlast the content, so both callbacks compare this number before they touch the
    // indicator or the audio.
    const uint64_t generation = _contentGeneration;
    const engine::Ref<ContentPlayer> self(*this);
    view->Load(
        item, path, /*crypted=*/true, [](float) {},
        [self, generation](engine::SceneObject&) {
            ContentPlayer* player = self.get();
            if (!player || generation != player->_contentGeneration)
                return;
            SetShown(player->goImageLoading, false);
            SetShown(player->goPlayerUi, true);
            // Audio opened by CheckAudioPlay has waited for the model and starts with it.
            if (IMediaPlayer* audioOut = player->audio();
                audioOut && audioOut->MediaOpened() && !audioOut->IsPlaying())
                audioOut->Play();
        },
        [self, generation](const std::string& error) {
            ContentPlayer* player = self.get();
            if (!player || generation != player->_contentGeneration)
                return;
            SetShown(player->goImageLoading, false);
            Message::Info("Ошибка загрузки модели:\n\n" + error);
        });
}

// Starts a tagged download and reports its end through onComplete on the main thread. If the
// content is closed meanwhile, onComplete is not called at all, so callers must not depend on it
// for clean-up.
void ContentPlayer::DownloadFile(const ContentFile& file, std::function<void(bool success)> onComplete)
{
    const auto request = ContentServer::DownloadFile(file, /*sequential=*/true, /*canResume=*/true);
    // This tag is what CloseContent passes to AbortRequest; without it the download would run on
    // after the content closed.
    Ext::SetId(request, static_cast<const void*>(this));
    // The handlers run on the server client's threads: each moves its work to the main thread and
    // finds the player (and the load it was for) still there first.
    const engine::Ref<ContentPlayer> self(*this);
    const uint64_t generation = _contentGeneration;
    // Wraps each handler's work so that the player and the generation are tested when the work
    // runs on the main thread, not when it is queued. Content may change in between.
    auto onMain = [self, generation](std::function<void(ContentPlayer&)> work) {
        ThreadDispatcher::RunOnMainThread(
            [self, generation, work = std::move(work)] {
                if (ContentPlayer* player = self.get(); player && player->_contentGeneration == generation)
                    work(*player);
            },
            /*addIfAppPaused=*/true);
    };
    // Shared because both the completion and the abort handler need the same function, and each is
    // copied into queued work.
    auto done = std::make_shared<std::function<void(bool)>>(std::move(onComplete));
    Ext::OnStartDownload(request, [onMain] {
        onMain([](ContentPlayer& player) {
            if (ContentTransferDialog* dialog = player.transferDialog.get())
                dialog->Open();
        });
    });
    Ext::OnProgress(request, [onMain](int64_t size, int64_t cur, float) {
        onMain([size, cur](ContentPlayer& player) {
            if (ContentTransferDialog* dialog = player.transferDialog.get())
                dialog->OnProgress(size, cur);
        });
    });
    Ext::OnComplete(request, [onMain, done](bool success, const std::string&, const std::string&) {
        // The dialog closes before the result is passed on, so whatever the load does next, such
        // as showing an error, is not covered by it.
        onMain([done, success](ContentPlayer& player) {
            if (ContentTransferDialog* dialog = player.transferDialog.get())
                dialog->Close();
            (*done)(success);
        });
    });
    // An abort by anyone else (a failed download aborts the rest) is a failed load, not a hang.
    Ext::OnAbort(request, [onMain, done] {
        onMain([done](ContentPlayer& player) {
            if (ContentTransferDialog* dialog = player.transferDialog.get())
                dialog->Close();
            (*done)(false);
        });
    });
}

} // namespace podium
