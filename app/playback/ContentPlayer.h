#pragma once

#include "content/model/Fwd.h"
#include "engine/core/Fwd.h"
#include "engine/core/Ref.h"
#include "engine/media/Fwd.h"
#include "engine/render/Fwd.h"
#include "engine/ui/Fwd.h"
#include "foundation/ContentEnums.h"
#include "foundation/SmartBehaviour.h"
#include "link/Fwd.h"
#include "playback/Fwd.h"
#include "playback/IMediaPlayer.h"
#include "toolkit/Fwd.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace podium {

// The presenter's player of every kind of content. It follows the session channels, plays an entry's
// visual and audio items (and a playlist's cover, pause and environment pictures) on the flat screen or
// the 360-degree sphere, hands models to the model view and quizzes to the quiz screen, and mirrors
// every step to the accepted viewer, keeping the last messages so that a viewer that connects later is
// brought up to date. Per frame it drives the progress bar, the pause buttons and the slides.
//
// One in the main scene, reached through instance(). Main thread only: download reports are moved to
// it through the dispatcher.
class ContentPlayer : public SmartBehaviour {
public:
    // One of the two screens, filled in by the scene.
    class ScreenData {
    public:
        engine::Ref<engine::MeshRenderer> renderer;
        std::shared_ptr<engine::Material> materialVideo;
        std::shared_ptr<engine::Material> materialImage;
        engine::Ref<engine::VideoSurface> applyToMesh;
        // The full path of the native image shown or loading here; none when clear.
        std::optional<std::string> loadedImagePath;
        // Moves on with every load and clear, so a result that arrives for an earlier load is ignored.
        uint64_t loadGeneration { 0 };
    };

    std::string TypeName() const override { return "ContentPlayer"; }

    // --- Scene references.
    engine::Ref<StreamMediaPlayerAdapter> videoPlayer;
    engine::Ref<StreamMediaPlayerAdapter> audioPlayer;
    // The 3D model view: a component that implements IModelView (none: model entries fail visibly).
    engine::Ref<engine::Component> modelManager;
    ScreenData screen360;
    ScreenData screen2D;
    engine::Ref<engine::Camera> cameraScreens;
    engine::Ref<UiEvents> screenEvents;
    engine::Ref<engine::SceneObject> goPlayerUi;
    engine::Ref<engine::SceneObject> goProgress;
    engine::Ref<engine::SceneObject> goImageLoading;
    engine::Ref<engine::SceneObject> goVideoError;
    engine::Ref<engine::Slider> sliderProgress;
    engine::Ref<UiButton> buttonPause;
    engine::Ref<UiButton> buttonUnpause;
    engine::Ref<UiToggle> toggleAutoNext;
    engine::Ref<ContentTransferDialog> transferDialog;

    static engine::Ref<ContentPlayer> instance() { return _instance; }
    // Images of the current item are still loading.
    static bool isBusy();

    void PlayItem(const std::shared_ptr<ContentItem>& visual, const std::shared_ptr<ContentItem>& audio,
        const std::shared_ptr<ContentItem>& environment, bool sendCloseEvent);
    void CloseContent(bool sendCloseEvent);
    void PlayNext();
    void AutoNextImage();
    // The player the progress bar and seeking follow: the audio player while it has media (none until
    // that media can play), else the video player when it can play.
    IMediaPlayer* GetMainPlayer() const;
    void OnMediaPlayerEvent(
        IMediaPlayer* player, MediaPlayerEventType type, const std::optional<std::string>& error);

    // State, read by the screens and tests.
    int32_t loadingImageCount() const { return _loadingImageCount; }
    bool autoNext() const { return _autoNext; }
    bool isPlaying() const { return _isPlaying; }
    bool slideshow() const { return _slideshow; }
    int32_t slideshowItemCurIndex() const { return _slideshowItemCurIndex; }
    const std::shared_ptr<PlaylistContentItem>& playlistContent() const { return _playlistContent; }

    static constexpr const char* AutoNextTimer = "AutoNextImage";
    static constexpr float TapSeconds = 0.2f;

protected:
    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    enum class Media { Image, Video };

    void OnPlayContent(const std::shared_ptr<PlaylistContentItem>& entry);
    void OnStopContent();
    void ResendToViewer();
    void PrepareItem(const std::shared_ptr<ContentItem>& visual, const std::shared_ptr<ContentItem>& audio,
        const std::shared_ptr<ContentItem>& environment);
    void PlaySlideshow(const ContentItem& visual);
    void PlayVideo(const std::shared_ptr<ContentItem>& visual, ScreenData& screen);
    void CheckAudioPlay(const std::shared_ptr<ContentItem>& audio);
    // A preparation failure: logged and shown, the session goes on.
    void FailPlay(const std::string& reason);

    void ClearScreen(ScreenData& screen);
    void LoadImage(
        const std::shared_ptr<ContentItem>& item, ScreenData& screen, StereoMode stereo, bool sendEvents);
    void LoadImagePath(const std::string& path, const std::optional<std::string>& meta, ScreenData& screen,
        StereoMode stereo, bool sendEvents);
    void OnImageLoaded(const std::shared_ptr<engine::Texture>& texture, ScreenData& screen, StereoMode stereo,
        bool sendEvents);
    void OnImageFailed(bool sendEvents);
    void LoadModel(const std::shared_ptr<ContentItem>& item);
    void HandOverModel(const std::shared_ptr<ContentItem>& item, const std::string& path);
    void DownloadFile(const ContentFile& file, std::function<void(bool success)> onComplete);

    void SetScreenStereoMode(ScreenData& screen, StereoMode stereo, Media media);
    void SetVideoStereoMode(StereoMode stereo);
    void SetMeta(IMediaPlayer& player, const std::optional<std::string>& meta);
    void StartAudioIfOpen();
    void FitFlatScreen(float aspect);
    void Send(std::shared_ptr<NetMessageSystem::INetMessage> message);

    void UpdateProgress();
    void UpdateButtons();
    void UpdateSlides();
    void OnSeek(float value);
    void OnScreenUp();
    void SetPaused(bool pause);

    IModelView* modelView() const;
    IMediaPlayer* video() const;
    IMediaPlayer* audio() const;
    static void SetShown(const engine::Ref<engine::SceneObject>& object, bool shown);
    static void SetShown(const engine::Ref<UiButton>& button, bool shown);

    static inline engine::Ref<ContentPlayer> _instance;

    std::shared_ptr<Playlist> _playlist;
    std::shared_ptr<PlaylistContentItem> _playlistContent;
    bool _autoNext { false };
    bool _isPlaying { false };
    double _screenDownTime { 0.0 };
    std::shared_ptr<ContentItem> _environment;
    int32_t _loadingImageCount { 0 };
    bool _slideshow { false };
    int32_t _slideshowItemCurIndex { -1 };
    // The slideshow being played (its slides drive the slide step).
    std::shared_ptr<ContentItem> _slideshowItem;
    // Moves on with every CloseContent: a model or download result of an earlier item is ignored.
    uint64_t _contentGeneration { 0 };

    std::shared_ptr<NetMessageSystem::LoadImage> _loadImage360Cur;
    std::shared_ptr<NetMessageSystem::LoadImage> _loadImage2DCur;
    std::shared_ptr<NetMessageSystem::LoadModel> _loadModelCur;
    std::shared_ptr<NetMessageSystem::PlayVideo> _playVideoCur;
    std::shared_ptr<NetMessageSystem::PlayAudio> _playAudioCur;
};

} // namespace podium
