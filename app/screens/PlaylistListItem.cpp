/*
 * Shows one playlist in a recycled row and runs its content download. Running downloads live in
 * _downloadingHandlers, a table shared by the rows and keyed by playlist id, so a download can
 * outlast the row's time on screen: Release unhooks the row, and Init attaches whichever row shows
 * the playlist next. Download threads hand their news to the main thread, which updates the shared
 * state and then tells the attached row. The row redraws itself from that stored state, not from
 * the callback arguments.
 */
#include "screens/PlaylistListItem.h"

#include "content/model/Playlist.h"
#include "content/server/ContentServer.h"
#include "content/stores/PlaylistDB.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "foundation/Events.h"
#include "foundation/ThreadDispatcher.h"
#include "screens/ContentImageUi.h"
#include "screens/ScreenObjects.h"
#include "toolkit/Message.h"
#include "toolkit/UiButton.h"

namespace podium {

namespace {

// Gives the playlist id that DownloadContent packed into the request, or nothing if the value
// holds another alternative.
std::optional<int32_t> PlaylistIdOf(const DownloadUserValue& userValue)
{
    if (const auto* id = std::get_if<int32_t>(&userValue))
        return *id;
    return std::nullopt;
}

} // namespace

void PlaylistListItem::OnCreate()
{
    SubscribeClick(buttonDownload, *this, [this] { DownloadContent(); });
    SubscribeClick(buttonAbort, *this, [this] { AbortDownloading(); });
    SubscribeClick(buttonClear, *this, [this] { ClearContent(); });
    SubscribeClick(buttonRow, *this, [this] { OnClick(); });
    SetButtonShown(buttonDownload, false);
    SetButtonShown(buttonAbort, false);
    SetButtonShown(buttonClear, false);

    Events::PlaylistContentDownloaded().Listen(*this, [this](const std::shared_ptr<Playlist>& playlist) {
        if (ShowsPlaylist(playlist))
            UpdateDownloadUi();
    });
    Events::PlaylistContentCleared().Listen(*this, [this](const std::shared_ptr<Playlist>& playlist) {
        // A null playlist is taken to concern every row, so the row refreshes whatever it shows.
        if (!playlist || ShowsPlaylist(playlist))
            UpdateDownloadUi();
    });
}

void PlaylistListItem::OnDestroy()
{
    SmartScrollerBehaviour::OnDestroy();
    // A pooled row still names the playlist it showed last; only a row on screen owns its download.
    if (_shown && isDownloading())
        AbortDownloading();
}

bool PlaylistListItem::ShowsPlaylist(const std::shared_ptr<Playlist>& playlist) const
{
    // Compares ids, since the catalogue's object and the user's own object for one playlist can be
    // different ones.
    return playlist && _item && playlist->id == _item->id;
}

bool PlaylistListItem::isDownloading() const
{
    return RunningDownload() != nullptr;
}

std::shared_ptr<PlaylistListItem::DownloadingHandler> PlaylistListItem::RunningDownload() const
{
    if (!_item)
        return nullptr;
    const auto entry = _downloadingHandlers.find(_item->id);
    return entry == _downloadingHandlers.end() ? nullptr : entry->second;
}

void PlaylistListItem::Init(const std::shared_ptr<Playlist>& item, bool preview)
{
    // Set first, because Attach and both updates look things up through _item.
    _item = item;
    _preview = preview;
    _shown = true;
    Attach();
    UpdateUi();
    UpdateDownloadUi();
}

void PlaylistListItem::Attach()
{
    const auto handler = RunningDownload();
    if (!handler)
        return;
    // Replaces the callbacks of a row attached earlier. The liveness token is checked before the
    // row is touched, as the handler can outlive it.
    handler->onProgress
        = [alive = Liveness(), this](int64_t total, int64_t done, const DownloadUserValue& userValue) {
              if (!alive.expired())
                  OnDownloadProgress(total, done, userValue);
          };
    handler->onComplete = [alive = Liveness(), this](bool success, const DownloadUserValue& userValue) {
        if (!alive.expired())
            OnDownloadComplete(success, userValue);
    };
}

void PlaylistListItem::Release()
{
    _shown = false;
    if (ContentImageUi* image = contentImage.get())
        image->Dispose();
    // Looked up through _item, so this has to run before Init gives the row another playlist, or
    // the old download would keep its callbacks to this row.
    const auto handler = RunningDownload();
    if (!handler)
        return;
    // The download goes on; the row that shows the playlist next attaches again.
    handler->onProgress = nullptr;
    handler->onComplete = nullptr;
}

void PlaylistListItem::UpdateUi()
{
    if (!_item)
        return;
    if (engine::Text* name = textName.get())
        name->setText(_item->name.text());
    if (ContentImageUi* image = contentImage.get()) {
        if (const auto cover = _item->cover())
            image->LoadThumbnail(cover);
        else if (_item->coverThumbnail)
            image->LoadFile(_item->coverThumbnail);
        else
            image->Dispose();
    }
    SetActive(goLockedIcon, _preview && !_item->available);
}

void PlaylistListItem::UpdateDownloadUi()
{
    if (!_item)
        return;
    const bool available = _preview ? _item->available : true;
    SetActive(goDownload, available);
    if (!available)
        return;
    const bool downloaded = PlaylistDB::IsContentDownloaded(_item, _preview);
    const auto handler = RunningDownload();
    const bool downloading = handler != nullptr;
    SetActive(goCover, downloading);
    if (engine::Image* fill = imageDownloadProgress.get()) {
        fill->setEnabled(!downloaded);
        fill->setFillAmount(downloading ? handler->progress : 0.0f);
    }
    // Downloaded content offers clearing, a running download offers aborting, and neither offers
    // downloading; if both hold at once, all three buttons are hidden.
    SetButtonShown(buttonDownload, !downloaded && !downloading);
    SetButtonShown(buttonAbort, downloading && !downloaded);
    SetButtonShown(buttonClear, downloaded && !downloading);
}

void PlaylistListItem::DownloadContent()
{
    if (!_item || isDownloading())
        return;
    std::shared_ptr<Playlist> playlist = _item;
    if (_preview) {
        // A catalogue entry is swapped for the user's own playlist of that id; if there is none,
        // nothing is downloaded.
        playlist = PlaylistDB::FindPlaylist(_item->id);
        if (!playlist)
            return;
    }
    const int32_t playlistId = playlist->id;
    auto handler = std::make_shared<DownloadingHandler>();
    // Listed before the request starts: the table keeps the handler alive, Attach finds it there,
    // and the callbacks hold it weakly, so erasing the entry is what cancels their effect.
    _downloadingHandlers[playlistId] = handler;
    Attach();
    UpdateDownloadUi();

    // Both callbacks run on download threads: they only carry the news to the main thread, where the
    // table and whichever row now shows the playlist are touched.
    std::weak_ptr<DownloadingHandler> weakHandler = handler;
    auto onProgress = [weakHandler](int64_t total, int64_t done, const DownloadUserValue& userValue) {
        ThreadDispatcher::RunOnMainThread(
            [weakHandler, total, done, userValue] {
                const auto entry = weakHandler.lock();
                if (!entry)
                    return; // aborted meanwhile
                // With 30 done of 120 this gives 0.25; a total of 0 gives 0 instead of a division
                // by zero. It is stored even with no row attached, so a row shown later starts
                // from it.
                entry->progress = total > 0 ? static_cast<float>(done) / static_cast<float>(total) : 0.0f;
                if (entry->onProgress)
                    entry->onProgress(total, done, userValue);
            },
            /*addIfAppPaused=*/true);
    };
    auto onComplete = [weakHandler, playlist](bool success, const DownloadUserValue& userValue) {
        ThreadDispatcher::RunOnMainThread(
            [weakHandler, playlist, success, userValue] {
                const auto entry = weakHandler.lock();
                const auto id = PlaylistIdOf(userValue);
                if (!entry || !id)
                    return;
                const auto listed = _downloadingHandlers.find(*id);
                if (listed == _downloadingHandlers.end() || listed->second != entry)
                    return; // aborted, and perhaps started again since
                // Erased before the row is told, so that UpdateDownloadUi no longer finds a
                // running download; entry keeps the handler alive meanwhile.
                _downloadingHandlers.erase(listed);
                if (entry->onComplete)
                    entry->onComplete(success, userValue);
                if (success)
                    Events::PlaylistContentDownloaded().Send(playlist);
            },
            /*addIfAppPaused=*/true);
    };
    // The handler's address identifies the request, and AbortDownloading passes the same address
    // to stop it.
    PlaylistDB::DownloadContent(
        playlist, onProgress, onComplete, handler.get(), DownloadUserValue { playlistId });
}

void PlaylistListItem::OnDownloadProgress(int64_t, int64_t, const DownloadUserValue&)
{
    const auto handler = RunningDownload();
    if (!handler)
        return;
    if (engine::Image* fill = imageDownloadProgress.get())
        fill->setFillAmount(handler->progress);
}

void PlaylistListItem::OnDownloadComplete(bool, const DownloadUserValue&)
{
    UpdateDownloadUi();
}

void PlaylistListItem::AbortDownloading()
{
    const auto handler = RunningDownload();
    if (!handler)
        return;
    // The local handler keeps the object alive after the erase, so its address still belongs to
    // this request when AbortRequest gets it.
    _downloadingHandlers.erase(_item->id);
    ContentServer::AbortRequest(static_cast<const void*>(handler.get()));
    UpdateDownloadUi();
}

void PlaylistListItem::ClearContent()
{
    if (!_item)
        return;
    const int32_t playlistId = _item->id;
    // Captures the id instead of the row, which may show another playlist or be gone by the time
    // the question is answered.
    Message::Question(
        "Удалить контент плейлиста?\n\n" + _item->name.text(), "Удалить", [playlistId](bool yes) {
            if (yes)
                PlaylistDB::ClearCache(playlistId);
        });
}

void PlaylistListItem::OnClick()
{
    if (!_item)
        return;
    if (!_preview) {
        Events::Session::LoadPlaylist().Send(_item);
        return;
    }
    if (_item->available) {
        // An available catalogue entry opens as the user's own playlist, and without one the click
        // does nothing. A locked entry asks for its preview instead.
        if (const auto playlist = PlaylistDB::FindPlaylist(_item->id))
            Events::Session::LoadPlaylist().Send(playlist);
        return;
    }
    Events::Session::LoadPlaylistPreview().Send(_item);
}

void PlaylistListItem::RemapRefs(engine::RefRemap& remap)
{
    remap(contentImage);
    remap(textName);
    remap(goLockedIcon);
    remap(goDownload);
    remap(goCover);
    remap(buttonDownload);
    remap(buttonAbort);
    remap(buttonClear);
    remap(imageDownloadProgress);
    remap(buttonRow);
}

} // namespace podium
