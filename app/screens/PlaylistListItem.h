#pragma once

#include "content/model/Fwd.h"
#include "content/stores/ContentDownloadJob.h"
#include "engine/core/Fwd.h"
#include "engine/core/Ref.h"
#include "engine/ui/Fwd.h"
#include "foundation/SmartScrollerBehaviour.h"
#include "screens/Fwd.h"
#include "toolkit/Fwd.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace podium {

// One row of the playlists list: the playlist's name and cover, the lock of a catalogue entry the user
// does not have, and its download controls (download; abort with the progress fill; clear). The list
// reuses rows while scrolling, so a running download lives in a table keyed by playlist id that
// outlives every row; the row that shows the playlist attaches its handlers to the entry. Main thread
// only: download callbacks are moved here before they touch the table or a row.
class PlaylistListItem : public engine::Cloneable<PlaylistListItem, SmartScrollerBehaviour> {
public:
    // The state of one running download, kept while rows come and go.
    class DownloadingHandler {
    public:
        std::function<void(int64_t total, int64_t done, const DownloadUserValue& userValue)> onProgress;
        std::function<void(bool success, const DownloadUserValue& userValue)> onComplete;
        float progress { 0.0f };
    };

    // --- Scene fields.
    engine::Ref<ContentImageUi> contentImage;
    engine::Ref<engine::Text> textName;
    engine::Ref<engine::SceneObject> goLockedIcon;
    engine::Ref<engine::SceneObject> goDownload;
    engine::Ref<engine::SceneObject> goCover;
    engine::Ref<UiButton> buttonDownload;
    engine::Ref<UiButton> buttonAbort;
    engine::Ref<UiButton> buttonClear;
    engine::Ref<engine::Image> imageDownloadProgress;
    // The row's own button: a click opens the playlist.
    engine::Ref<UiButton> buttonRow;

    void Init(const std::shared_ptr<Playlist>& item, bool preview);
    void Release();
    void DownloadContent();
    void AbortDownloading();
    void ClearContent();
    void OnClick();

    const std::shared_ptr<Playlist>& item() const { return _item; }
    bool preview() const { return _preview; }
    bool isDownloading() const;

    // The running downloads by playlist id; they outlive rows and screens.
    static const std::map<int32_t, std::shared_ptr<DownloadingHandler>>& downloadingHandlers()
    {
        return _downloadingHandlers;
    }
    // Forgets every entry (the downloads themselves are the server client's); for tests.
    static void ResetForTesting() { _downloadingHandlers.clear(); }

    void RemapRefs(engine::RefRemap& remap) override;

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void UpdateUi();
    void UpdateDownloadUi();
    void Attach();
    void OnDownloadProgress(int64_t total, int64_t done, const DownloadUserValue& userValue);
    void OnDownloadComplete(bool success, const DownloadUserValue& userValue);
    bool ShowsPlaylist(const std::shared_ptr<Playlist>& playlist) const;
    // The running download of the playlist this row names, or none.
    std::shared_ptr<DownloadingHandler> RunningDownload() const;

    std::shared_ptr<Playlist> _item;
    bool _preview { false };
    // Between Init and Release: the row is on screen and owns the download of its playlist.
    bool _shown { false };

    static inline std::map<int32_t, std::shared_ptr<DownloadingHandler>> _downloadingHandlers;
};

} // namespace podium
