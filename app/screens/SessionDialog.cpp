/*
 * Shows an open playlist as a sorted list of rows and turns row clicks into playback events.
 * LoadPlaylist fills the header and rebuilds the rows; a click then sends PlayContent at once, or
 * is queued while the player is busy and sent when ImagesLoaded arrives. The dialog listens to its
 * own PlayContent and stop events, and it is there that the current and queued entries are
 * updated. Logging out, pressing Escape and clearing the playlist's files all go through the stop
 * button's event, so they share one closing path.
 */
#include "screens/SessionDialog.h"

#include "content/model/ContentItem.h"
#include "content/model/Playlist.h"
#include "content/model/PlaylistContentItem.h"
#include "engine/core/Objects.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "foundation/DelayedCall.h"
#include "foundation/Log.h"
#include "playback/FullscreenHandler.h"
#include "screens/ContentImageUi.h"
#include "screens/PlaybackReach.h"
#include "screens/PlaylistContentListItem.h"
#include "screens/ScreenObjects.h"
#include "toolkit/Message.h"
#include "toolkit/UiButtons.h"
#include "toolkit/UiCanvas.h"

#include <algorithm>

namespace podium {

namespace {

constexpr const char* StopPlaylistId = "STOP_PLAYLIST";

// Imitates a click on the stop button, so OnStopPlaylistClick does the full closing work whoever
// asks for it.
void SendStopPlaylist() { UiButtons::Send(StopPlaylistId, UiButtons::EventType::CLICK); }

} // namespace

void SessionDialog::OnStart()
{
    UpdateLayout();
    Events::Session::LoadPlaylist().Listen(*this, [this](const PlaylistPtr& playlist) { LoadPlaylist(playlist); });
    UiButtons::OnClick(*this, StopPlaylistId, [this](const UserValue&) { OnStopPlaylistClick(); });
    UiButtons::OnClick(*this, "STOP_CONTENT", [this](const UserValue&) {
        SetActive(goButtonContentItemInfo, false);
        Events::Session::StopContent().Send();
    });
    PlaylistContentListItem::onClick().Listen(
        *this, [this](const PlaylistContentItemPtr& item) { OnRowClick(item); });
    Events::LogOut().Listen(*this, [] { SendStopPlaylist(); });
    Events::Session::ImagesLoaded().Listen(*this, [this] { OnImagesLoaded(); });
    // Stopping the playlist forgets everything, while StopContent below keeps _playlist, so the
    // list stays usable for another click.
    Events::Session::StopPlaylist().Listen(*this, [this] {
        SetActive(goApp, false);
        Forget(true);
    });
    Events::Session::PlayContent().Listen(
        *this, [this](const PlaylistContentItemPtr& item) { OnPlayContent(item); });
    Events::Session::StopContent().Listen(*this, [this] {
        SetActive(goApp, false);
        Forget(false);
    });
    Events::PlaylistContentCleared().Listen(*this, [this](const PlaylistPtr& cleared) {
        // An empty playlist means the whole cache went, the open playlist's files with it.
        if (!cleared || (_playlist && cleared->id == _playlist->id))
            SendStopPlaylist();
    });
}

// Escape closes the playlist only while one is loaded, its canvas is shown and the player is not
// fullscreen.
void SessionDialog::OnUpdate()
{
    if (!_playlist || PlaybackReach::IsFullscreen(fullscreenHandler.get()) || !canvas || !canvas->isShowed())
        return;
    if (engine::Input::keyPressed(engine::Key::Escape))
        SendStopPlaylist();
}

// Sizes come from the shorter side, so turning the same rectangle changes nothing. For 1920 by
// 1080 the side is 1080: the media gets a minimum height of 540, its parent a minimum width of
// 1080 and a minimum height of 540 + 120 = 660.
void SessionDialog::UpdateLayout()
{
    if (!rectRoot)
        return;
    const engine::Rect rect = rectRoot->rect();
    const float side = std::min(rect.width, rect.height);
    if (layoutElementMedia)
        layoutElementMedia->setMinHeight(side * 0.5f);
    if (layoutElementMediaParent) {
        layoutElementMediaParent->setMinWidth(side);
        const float mediaHeight = layoutElementMedia ? layoutElementMedia->minHeight() : 0.0f;
        layoutElementMediaParent->setMinHeight(mediaHeight + 120.0f);
    }
}

void SessionDialog::LoadPlaylist(const PlaylistPtr& playlist)
{
    // A null playlist is stored too, but the header, rows and canvas are then left as they are.
    _playlist = playlist;
    if (!playlist)
        return;
    if (contentImagePlaylistCover)
        contentImagePlaylistCover->LoadThumbnail(playlist->cover());
    if (textPlaylistName)
        textPlaylistName->setText(playlist->name.text());
    SetActive(goButtonContentItemInfo, false);
    const std::string info = playlist->info.text();
    if (!info.empty() && textPlaylistInfo)
        textPlaylistInfo->setText(info);
    // With no info the old text stays in the label, so hiding its object is what keeps it from
    // showing.
    SetActive(goPlaylistInfo, !info.empty());

    ClearContentList();
    UpdateContentList();
    // Waits a frame so the scroll position is set after the new rows are in the list. It captures
    // the scrollbar's Ref rather than the dialog, and tests it, as it may be gone by then.
    DelayedCall::SkipFrame(
        [scrollbar = scrollbarContent] {
            if (scrollbar)
                scrollbar->setValue(1.0f);
        },
        1);
    if (canvas)
        canvas->Show();
}

// Null entries are dropped first, so the comparison and the callers can dereference freely. The
// sort is stable: entries A, B, C with orders 2, 1, 2 come out as B, A, C. The playlist's own
// order is not changed.
std::vector<PlaylistContentItemPtr> SessionDialog::SortedEntries(const Playlist& playlist)
{
    std::vector<PlaylistContentItemPtr> entries;
    for (const auto& entry : playlist.content) {
        if (entry)
            entries.push_back(entry);
    }
    std::stable_sort(entries.begin(), entries.end(),
        [](const PlaylistContentItemPtr& left, const PlaylistContentItemPtr& right) {
            return left->sortOrder < right->sortOrder;
        });
    return entries;
}

std::vector<PlaylistContentListItem*> SessionDialog::rows() const
{
    std::vector<PlaylistContentListItem*> found;
    if (!transParent)
        return found;
    for (int32_t index = 0; index < transParent->childCount(); ++index) {
        engine::SceneObject& child = transParent->GetChild(index).sceneObject();
        // A row without an item is left out, such as a template under the same parent that was
        // never given an entry.
        if (auto* row = child.GetComponent<PlaylistContentListItem>(); row && row->item())
            found.push_back(row);
    }
    return found;
}

void SessionDialog::ClearContentList()
{
    if (transParent)
        DestroyRows(*transParent, contentRowTemplate ? &contentRowTemplate->sceneObject() : nullptr);
}

void SessionDialog::UpdateContentList()
{
    if (!_playlist || !contentRowTemplate || !transParent)
        return;
    for (const auto& entry : SortedEntries(*_playlist)) {
        // An entry whose visual cannot be found is reported and skipped; the remaining entries
        // still get their rows.
        if (!entry->visual()) {
            Message::ErrorContentItemNotFound(entry->visualId);
            continue;
        }
        auto& row = engine::Instantiate(*contentRowTemplate, transParent.get());
        row.sceneObject().setName("Entry " + std::to_string(entry->id));
        row.sceneObject().setActive(true);
        row.Init(entry);
    }
}

// The queue holds a single entry, so a later click while the player is busy replaces the earlier
// one.
void SessionDialog::OnRowClick(const PlaylistContentItemPtr& item)
{
    if (!PlaybackReach::IsPlayerBusy()) {
        Events::Session::PlayContent().Send(item);
        return;
    }
    if (Log::canDebug)
        Log::Debug(
            "[SessionDialog] ContentPlayer is busy, queue item [" + std::to_string(item ? item->id : 0) + "]");
    _playlistContentQueued = item;
}

void SessionDialog::OnImagesLoaded()
{
    if (!_playlistContentQueued || _playlistContentQueued == _playlistContent)
        return;
    // OnPlayContent clears the queued field in answer to this event, so a local copy keeps the
    // entry for the whole send.
    const PlaylistContentItemPtr queued = _playlistContentQueued;
    Events::Session::PlayContent().Send(queued);
}

// A null item, or one without a visual, counts as having no info and hides the info button and the
// app object. Clearing the queue here means a directly started entry also cancels a waiting one.
void SessionDialog::OnPlayContent(const PlaylistContentItemPtr& item)
{
    const ContentItemPtr visual = item ? item->visual() : nullptr;
    const std::string info = visual ? visual->info() : std::string();
    if (textContentItemInfo)
        textContentItemInfo->setText(info);
    SetActive(goContentItemInfo, false);
    SetActive(goButtonContentItemInfo, !info.empty());
    SetActive(goApp, visual && visual->type == ContentType::App);
    _playlistContent = item;
    _playlistContentQueued = nullptr;
}

// Does not clear _playlist itself; the StopPlaylist listener set up in OnStart does that through
// Forget.
void SessionDialog::OnStopPlaylistClick()
{
    if (contentImagePlaylistCover)
        contentImagePlaylistCover->Dispose();
    ClearContentList();
    Events::Session::StopPlaylist().Send();
    if (canvas)
        canvas->Hide();
}

void SessionDialog::Forget(bool playlistToo)
{
    if (playlistToo)
        _playlist = nullptr;
    _playlistContent = nullptr;
    _playlistContentQueued = nullptr;
}

// Covers the scene references only; the playlist and the current and queued entries are session
// state and are not remapped.
void SessionDialog::RemapRefs(engine::RefRemap& remap)
{
    remap(canvas);
    remap(contentRowTemplate);
    remap(transParent);
    remap(scrollbarContent);
    remap(contentImagePlaylistCover);
    remap(textPlaylistName);
    remap(rectRoot);
    remap(rectMedia);
    remap(layoutElementMediaParent);
    remap(layoutElementMedia);
    remap(goApp);
    remap(goButtonContentItemInfo);
    remap(goContentItemInfo);
    remap(textContentItemInfo);
    remap(goPlaylistInfo);
    remap(textPlaylistInfo);
    remap(fullscreenHandler);
}

} // namespace podium
