/*
 * Holds two static lists, the full playlists and the preview rows; lookups and edits work on the
 * full ones. An edit of a playlist or of its entries goes through one sequence: a null check with
 * a Debug line, the change itself, SaveEdit, then the event. Loads meet in LoadJson, which fills
 * one list or the other and leaves writing the cache file to its caller. When a content item is
 * updated or deleted, ReferToChangedContentItem walks the playlists and drops the references it no
 * longer fits.
 */
#include "content/stores/PlaylistDB.h"

#include "content/cache/Cache.h"
#include "content/model/CatalogueReader.h"
#include "content/model/ContentItem.h"
#include "content/model/Playlist.h"
#include "content/model/PlaylistContentItem.h"
#include "content/server/ContentServer.h"
#include "content/server/ContentServerRequestExt.h"
#include "content/stores/ContentDB.h"
#include "content/stores/StoreJson.h"
#include "foundation/Events.h"
#include "foundation/Log.h"
#include "foundation/ThreadDispatcher.h"

#include <algorithm>
#include <fmt/format.h>
#include <stdexcept>

namespace podium {

namespace {

using PlaylistPtr = PlaylistDB::PlaylistPtr;

std::string Dump(const Json& json)
{
    // Invalid UTF-8 is replaced instead of making dump throw, so one bad name cannot stop the
    // whole list from being written.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool IsImageNotUsedAs(const ContentItem& item, ImageUsage usage)
{
    // Only images are tied to a use; an item of another type gives false here and so fits every
    // usage.
    return item.type == ContentType::Image && item.imageUsage() != usage;
}

// False for no playlist; otherwise the edit is logged at Debug with the playlist it changes.
bool StartEdit(const char* operation, const PlaylistPtr& playlist)
{
    if (!playlist)
        return false;
    // Callers come here before they touch a list, so for an added or deleted entry the line shows
    // the playlist as it was before the edit.
    if (Log::canDebug)
        Log::Debug(std::string("[PlaylistDB] ") + operation + " [" + playlist->Serialize() + "]");
    return true;
}

} // namespace

const std::vector<PlaylistPtr>& PlaylistDB::items()
{
    return _items;
}

const std::vector<PlaylistPtr>& PlaylistDB::previewItems()
{
    return _previewItems;
}

std::string PlaylistDB::Serialize()
{
    std::string text = "[";
    for (const auto& playlist : _items) {
        if (text.size() > 1)
            text += ',';
        text += playlist->Serialize();
    }
    return text + "]";
}

std::string PlaylistDB::SerializeDownloaded()
{
    const IgnorePropertiesResolver withoutTimestamp { "timestamp" };
    Json list = Json::array();
    for (const auto& playlist : _items) {
        // Checked at the time of the call: a playlist that finishes downloading later appears only
        // when the text is built again.
        if (playlist->isContentDownloaded())
            list.push_back(playlist->ToJson(&withoutTimestamp));
    }
    return Dump(list);
}

Json PlaylistDB::Order::ToJson() const
{
    return Json { { "id", id }, { "index", index } };
}

PlaylistDB::Order PlaylistDB::Order::FromJson(const Json& object)
{
    // The throw is caught per element in ApplyOrder, so a malformed record costs only itself.
    if (!object.is_object())
        throw std::invalid_argument(std::string("A playlist order is a JSON ") + object.type_name());
    Order record;
    ReadMember(object, "id", record.id);
    ReadMember(object, "index", record.index);
    return record;
}

std::string PlaylistDB::SerializeOrder()
{
    Json list = Json::array();
    for (const auto& playlist : _items) {
        // The playlist's `order` is stored under "index": id 7 with order 2 gives
        // {"id":7,"index":2}. Playlists that are not downloaded get no record, so ApplyOrder finds
        // nothing to set for them.
        if (playlist->isContentDownloaded())
            list.push_back(Order { playlist->id, playlist->order }.ToJson());
    }
    return Dump(list);
}

void PlaylistDB::SaveDownloadedPlaylists()
{
    Cache::SaveDownloadedPlaylistsCacheFile(SerializeDownloaded());
}

void PlaylistDB::SavePlaylists()
{
    Cache::SavePlaylistsCacheFile(Serialize());
}

void PlaylistDB::LoadFromServer()
{
    ContentServerRequestExt::OnComplete(
        ContentServer::GetPlaylists(), [](bool success, const std::string&, const std::string& data) {
            // LoadJson does not write the playlists file, so it is saved here, after
            // PlaylistLoaded has gone out.
            if (success && LoadJson(data, false, true))
                SavePlaylists();
        });
}

void PlaylistDB::LoadPreviewFromServer()
{
    ContentServerRequestExt::OnComplete(
        ContentServer::GetPlaylistsPreview(), [](bool success, const std::string&, const std::string& data) {
            // Loaded without the event, because the rows are not complete until `available` is set
            // below; the event follows the loop.
            if (!success || !LoadJson(data, true, false))
                return;
            for (const auto& row : _previewItems) {
                PlaylistPtr full;
                // A row is available when the full list holds its id; `full` itself is not used.
                // Rows loaded while the full list is still empty all come out unavailable.
                row->available = FindPlaylist(row->id, full);
            }
            Events::PlaylistLoaded().Send();
        });
}

bool PlaylistDB::LoadJson(std::string_view json, bool preview, bool sendEvent)
{
    return LoadStoreList(json, { "PlaylistDB", "playlists", "Ошибка загрузки данных плейлистов!" },
        [json, preview, sendEvent] {
            // Read into a local first, so a throw from the reader leaves both lists untouched.
            auto playlists = CatalogueReader::ReadPlaylists(json);
            // Taken before the move, since the size of a moved-from vector cannot be relied on.
            const size_t count = playlists.size();
            if (preview) {
                _previewItems = std::move(playlists);
            } else {
                _items = std::move(playlists);
                // Only the full list counts for the generation, as FindPlaylist does not search
                // the preview rows.
                Changed();
            }
            ContentDB::InstallResolver();
            if (Log::canDebug)
                Log::Debug(fmt::format("[PlaylistDB] Playlists [{0}] loaded", count));
            if (sendEvent)
                Events::PlaylistLoaded().Send();
        });
}

bool PlaylistDB::LoadFromCache()
{
    // Unlike ContentDB::LoadFromCache, this does not write the list back to the file it came from.
    return LoadJson(Cache::ReadPlaylistsCacheFile(), false, true);
}

void PlaylistDB::LoadFromUrl(const std::string& url)
{
    DownloadStoreList(url, Cache::PLAYLISTS_CACHE_FILE, [](const std::string& text) {
        // The downloaded text is saved as received, not serialized again from the list, and only
        // once it has loaded.
        if (LoadJson(text, false, true))
            Cache::SavePlaylistsCacheFile(text);
    });
}

void PlaylistDB::ApplyOrder()
{
    Json orders;
    try {
        // Text that does not parse, empty text included, throws and leaves every playlist's order
        // as it was.
        orders = Json::parse(Cache::ReadPlaylistsOrderCacheFile());
    } catch (const std::exception& error) {
        if (Log::canError)
            Log::Error(std::string("[PlaylistDB] Error reading the playlist order [") + error.what() + "]");
        return;
    }
    if (!orders.is_array())
        return;
    std::vector<Order> records;
    for (const auto& element : orders) {
        // The try stands inside the loop so that good records survive a bad one: of three elements
        // with a string in the middle, two are kept.
        try {
            records.push_back(Order::FromJson(element));
        } catch (const std::exception& error) {
            if (Log::canError)
                Log::Error(
                    std::string("[PlaylistDB] Skipped a playlist order record [") + error.what() + "]");
        }
    }
    for (const auto& playlist : _items) {
        // Playlists without a record keep their order, and of two records with one id the first
        // counts. Only the field is set; the list itself is not sorted here.
        const auto found = std::find_if(
            records.begin(), records.end(), [&](const Order& record) { return record.id == playlist->id; });
        if (found != records.end())
            playlist->order = found->index;
    }
}

PlaylistPtr PlaylistDB::FindPlaylist(int32_t id)
{
    PlaylistPtr playlist;
    // Unlike ContentDB::FindItem, an unknown id gives null without a log line.
    FindPlaylist(id, playlist);
    return playlist;
}

bool PlaylistDB::FindPlaylist(int32_t id, PlaylistPtr& playlist)
{
    // Id 0 gets no special treatment here: it matches a playlist whose id is 0, if the list holds
    // one.
    const auto found = std::find_if(_items.begin(), _items.end(),
        [id](const PlaylistPtr& candidate) { return candidate && candidate->id == id; });
    playlist = found == _items.end() ? nullptr : *found;
    return playlist != nullptr;
}

PlaylistDB::PlaylistContentItemPtr PlaylistDB::FindPlaylistContentItem(
    const PlaylistPtr& playlist, int32_t id)
{
    PlaylistContentItemPtr entry;
    FindPlaylistContentItem(playlist, id, entry);
    return entry;
}

PlaylistDB::PlaylistContentItemPtr PlaylistDB::FindPlaylistContentItem(
    int32_t playlistId, int32_t contentItemId)
{
    PlaylistContentItemPtr entry;
    FindPlaylistContentItem(playlistId, contentItemId, entry);
    return entry;
}

bool PlaylistDB::FindPlaylistContentItem(
    const PlaylistPtr& playlist, int32_t contentItemId, PlaylistContentItemPtr& contentItem)
{
    contentItem.reset();
    if (!playlist)
        return false;
    for (const auto& entry : playlist->content) {
        if (entry && entry->id == contentItemId) {
            contentItem = entry;
            return true;
        }
    }
    return false;
}

bool PlaylistDB::FindPlaylistContentItem(
    int32_t playlistId, int32_t contentItemId, PlaylistContentItemPtr& contentItem)
{
    // An unknown playlist id becomes a null playlist, which the other overload answers with false
    // and an empty `contentItem`.
    return FindPlaylistContentItem(FindPlaylist(playlistId), contentItemId, contentItem);
}

PlaylistDB::PlaylistContentItemPtr PlaylistDB::FindNextPlaylistContentItem(
    const PlaylistContentItem& contentItem)
{
    const PlaylistPtr playlist = FindPlaylist(contentItem.playlistId);
    if (!playlist)
        return nullptr;
    const auto& entries = playlist->content;
    // Matched by id rather than by address, so a copy of the entry, or one kept from before a
    // reload, still finds its place.
    const auto found = std::find_if(entries.begin(), entries.end(),
        [&contentItem](const PlaylistContentItemPtr& entry) { return entry && entry->id == contentItem.id; });
    // The end check must come first, as stepping past the end is undefined. There is no
    // wrap-around: with entries 4, 9 and 12, 9 gives 12 and 12 gives null.
    if (found == entries.end() || std::next(found) == entries.end())
        return nullptr;
    return *std::next(found);
}

void PlaylistDB::Clear(bool clearCache)
{
    _items.clear();
    Changed();
    // Without clearCache only memory is emptied: the file stays, so LoadFromCache can bring the
    // playlists back, and no event is sent. ContentDB::Clear, in contrast, saves and announces
    // either way.
    if (!clearCache)
        return;
    SavePlaylists();
    Events::PlaylistCleared().Send();
}

void PlaylistDB::AddPlaylist(const PlaylistPtr& playlist)
{
    if (!StartEdit("Add playlist", playlist))
        return;
    _items.push_back(playlist);
    SaveEdit();
    Events::PlaylistAdded().Send(playlist);
}

void PlaylistDB::UpdatePlaylist(const PlaylistPtr& playlist)
{
    if (!StartEdit("Update playlist", playlist))
        return;
    // The caller has already changed the shared playlist in place, so only saving and announcing
    // are left.
    SaveEdit();
    Events::PlaylistUpdated().Send(playlist);
}

void PlaylistDB::DeletePlaylist(const PlaylistPtr& playlist)
{
    if (!StartEdit("Delete playlist", playlist))
        return;
    // Compares pointers, so another object with the same id stays in the list.
    std::erase(_items, playlist);
    SaveEdit();
    Events::PlaylistDeleted().Send(playlist);
}

namespace {

// The entry's playlist, with the edit logged, or null (and an Error) when the playlist is not in the list.
PlaylistPtr PlaylistOfEntry(const PlaylistDB::PlaylistContentItemPtr& contentItem, const char* operation)
{
    if (!contentItem)
        return nullptr;
    PlaylistPtr playlist;
    // FindPlaylist has to be the left operand because it fills `playlist`; with the operands
    // swapped, the lookup would be skipped whenever Error logging is off.
    if (!PlaylistDB::FindPlaylist(contentItem->playlistId, playlist) && Log::canError)
        Log::Error(fmt::format("[PlaylistDB] {0}: playlist [{1}] of entry [{2}] is not in the list",
            operation, contentItem->playlistId, contentItem->id));
    // StartEdit refuses null, so a playlist that was not found ends here as null too.
    return StartEdit(operation, playlist) ? playlist : nullptr;
}

} // namespace

void PlaylistDB::AddPlaylistContentItem(const PlaylistContentItemPtr& contentItem)
{
    // The playlist is found through the entry's own playlistId, which must therefore be set before
    // the call.
    const PlaylistPtr playlist = PlaylistOfEntry(contentItem, "Add playlist content item");
    if (!playlist)
        return;
    playlist->content.push_back(contentItem);
    SaveEdit();
    Events::PlaylistContentItemAdded().Send(contentItem);
}

void PlaylistDB::UpdatePlaylistContentItem(const PlaylistContentItemPtr& contentItem)
{
    const PlaylistPtr playlist = PlaylistOfEntry(contentItem, "Update playlist content item");
    if (!playlist)
        return;
    SaveEdit();
    Events::PlaylistContentItemUpdated().Send(contentItem);
}

void PlaylistDB::DeletePlaylistContentItem(const PlaylistContentItemPtr& contentItem)
{
    const PlaylistPtr playlist = PlaylistOfEntry(contentItem, "Delete playlist content item");
    if (!playlist)
        return;
    // Removes this very object; an equal entry read from elsewhere would not match.
    std::erase(playlist->content, contentItem);
    SaveEdit();
    Events::PlaylistContentItemDeleted().Send(contentItem);
}

void PlaylistDB::UpdateContentItem(const ContentItemPtr& contentItem)
{
    ReferToChangedContentItem(contentItem, ContentItemChange::Updated);
}

void PlaylistDB::DeleteContentItem(const ContentItemPtr& contentItem)
{
    ReferToChangedContentItem(contentItem, ContentItemChange::Deleted);
}

// An updated item keeps the references it still fits (an image keeps only the use it now has); a deleted
// item keeps none. Every playlist that referred to the item hears of it, once per reference.
void PlaylistDB::ReferToChangedContentItem(const ContentItemPtr& contentItem, ContentItemChange change)
{
    if (!contentItem)
        return;
    const bool deleted = change == ContentItemChange::Deleted;
    if (Log::canDebug)
        Log::Debug(std::string("[PlaylistDB] ") + (deleted ? "Delete" : "Update") + " content item ["
            + contentItem->Serialize() + "]");
    const int32_t id = contentItem->id;
    if (id == 0)
        return; // An item the server has not created is referred to by no playlist.
    // A deleted item keeps no use. An updated image fits only its present one: when its use goes
    // from Cover to Pause, cover references are cleared and pause references stay. Updated items
    // of other types keep all.
    const auto keepsUse
        = [&](ImageUsage usage) { return !deleted && !IsImageNotUsedAs(*contentItem, usage); };
    // Events wait until every playlist is done, so a handler sees the final state and cannot
    // change the lists under the loops. A playlist with the deleted item as cover and in two
    // entries is noted three times.
    std::vector<PlaylistPtr> noted;
    for (const auto& playlist : _items) {
        if (playlist->coverId == id) {
            if (!keepsUse(ImageUsage::Cover))
                playlist->coverId = 0;
            noted.push_back(playlist);
        }
        if (playlist->pauseId == id && !keepsUse(ImageUsage::Pause)) {
            playlist->pauseId = 0;
            noted.push_back(playlist);
        }
        if (playlist->environmentId == id && !keepsUse(ImageUsage::Environment)) {
            playlist->environmentId = 0;
            noted.push_back(playlist);
        }
        auto& entries = playlist->content;
        // Runs backwards because entries may be erased: only positions already visited shift. The
        // test decrements before the body, so three entries give 2, 1, 0, and an empty list is not
        // entered although the index is unsigned.
        for (size_t index = entries.size(); index-- > 0;) {
            const auto entry = entries[index];
            bool matched = false;
            // An entry outlives its audio: deletion only sets the reference to 0, and an update
            // leaves it alone, as image uses do not concern it.
            if (entry->audioId == id) {
                if (deleted)
                    entry->audioId = 0;
                matched = true;
            }
            if (entry->visualId == id) {
                // Without its visual the entry goes altogether, its audio reference included.
                if (!keepsUse(ImageUsage::Content))
                    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
                matched = true;
            }
            if (matched)
                noted.push_back(playlist);
        }
    }
    // Bumped before the events, and even when no playlist referred to the item, so handlers that
    // compare generations already see the new value.
    Changed();
    for (const auto& playlist : noted)
        Events::PlaylistUpdated().Send(playlist);
}

void PlaylistDB::ResetForTesting()
{
    _items.clear();
    _previewItems.clear();
    // The resolver stays installed here; ContentDB::ResetForTesting takes it out.
    Changed();
}

} // namespace podium
