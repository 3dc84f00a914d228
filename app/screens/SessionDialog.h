#pragma once

#include "engine/core/Fwd.h"
#include "engine/core/Ref.h"
#include "engine/ui/Fwd.h"
#include "foundation/Events.h"
#include "foundation/SmartBehaviour.h"
#include "playback/Fwd.h"
#include "screens/Fwd.h"
#include "toolkit/Fwd.h"

#include <vector>

namespace podium {

// The presenting screen of an opened playlist: its name and info and one row per entry in sort order.
// A tap on a row asks the player to play the entry, or keeps it in a one-slot queue while the player
// still loads the images of the previous one and plays it once they are in. "STOP_CONTENT" goes back
// to the pause picture, "STOP_PLAYLIST" (also Escape, a logout and clearing the open playlist's files)
// closes the playlist. Main thread only; one per scene.
class SessionDialog : public engine::Cloneable<SessionDialog, SmartBehaviour> {
public:
    // --- Scene fields.
    engine::Ref<UiCanvas> canvas;
    engine::Ref<PlaylistContentListItem> contentRowTemplate;
    engine::Ref<engine::Transform> transParent;
    engine::Ref<engine::Scrollbar> scrollbarContent;
    engine::Ref<ContentImageUi> contentImagePlaylistCover;
    engine::Ref<engine::Text> textPlaylistName;
    engine::Ref<engine::RectTransform> rectRoot;
    engine::Ref<engine::RectTransform> rectMedia;
    engine::Ref<engine::LayoutElement> layoutElementMediaParent;
    engine::Ref<engine::LayoutElement> layoutElementMedia;
    engine::Ref<engine::SceneObject> goApp;
    engine::Ref<engine::SceneObject> goButtonContentItemInfo;
    engine::Ref<engine::SceneObject> goContentItemInfo;
    engine::Ref<engine::Text> textContentItemInfo;
    engine::Ref<engine::SceneObject> goPlaylistInfo;
    engine::Ref<engine::Text> textPlaylistInfo;
    engine::Ref<FullscreenHandler> fullscreenHandler;

    const PlaylistPtr& openedPlaylist() const { return _playlist; }
    const PlaylistContentItemPtr& playlistContent() const { return _playlistContent; }
    const PlaylistContentItemPtr& playlistContentQueued() const { return _playlistContentQueued; }

    // The rows now under transParent, in list order.
    std::vector<PlaylistContentListItem*> rows() const;

    // The entries in the order the screen lists them: by sort order, equal values in playlist order.
    static std::vector<PlaylistContentItemPtr> SortedEntries(const Playlist& playlist);

    void RemapRefs(engine::RefRemap& remap) override;

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    void LoadPlaylist(const PlaylistPtr& playlist);
    void ClearContentList();
    void UpdateContentList();
    void OnRowClick(const PlaylistContentItemPtr& item);
    void OnImagesLoaded();
    void OnPlayContent(const PlaylistContentItemPtr& item);
    void OnStopPlaylistClick();
    void Forget(bool playlistToo);
    void UpdateLayout();

    PlaylistPtr _playlist;
    PlaylistContentItemPtr _playlistContent;
    // The last entry tapped while the player was busy; emptied whenever an entry becomes current.
    PlaylistContentItemPtr _playlistContentQueued;
};

} // namespace podium
