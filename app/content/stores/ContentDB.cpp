/*
 * Keeps the catalogue's items in one static list and runs loads and edits through the same steps:
 * bump the generation, write the cache file, send the event. Loads from the server, the cache or a
 * URL meet in LoadJson, which swaps the list only after the whole text has been read. A resolver
 * that forwards to this store and to PlaylistDB lets model objects look up records by id without
 * knowing either store. Downloads are handed to ContentDownloadJob together with the total still
 * to fetch.
 */
#include "content/stores/ContentDB.h"

#include "content/cache/Cache.h"
#include "content/model/CatalogueReader.h"
#include "content/model/ContentItem.h"
#include "content/model/ContentResolver.h"
#include "content/model/Playlist.h"
#include "content/server/ContentServer.h"
#include "content/server/ContentServerRequestExt.h"
#include "content/stores/PlaylistDB.h"
#include "content/stores/StoreJson.h"
#include "foundation/Events.h"
#include "foundation/Log.h"
#include "foundation/ThreadDispatcher.h"

#include <algorithm>
#include <cassert>
#include <fmt/format.h>

namespace podium {

namespace {

// The model's lookups answered by the two stores.
class StoresResolver final : public ContentResolver {
public:
    std::shared_ptr<ContentItem> FindItem(int32_t id) override { return ContentDB::FindItem(id); }
    bool HasItem(int32_t id) override
    {
        // Uses the overload with an out parameter because the other one logs an Error for an
        // unknown id, and a mere presence check has to stay quiet.
        std::shared_ptr<ContentItem> item;
        return ContentDB::FindItem(id, item);
    }
    std::shared_ptr<Playlist> FindPlaylist(int32_t id) override { return PlaylistDB::FindPlaylist(id); }
    bool HasOwnedBy(int32_t ownerId) override
    {
        const auto owned = [ownerId](const auto& record) { return record && record->ownerId == ownerId; };
        return std::any_of(ContentDB::items().begin(), ContentDB::items().end(), owned)
            || std::any_of(PlaylistDB::items().begin(), PlaylistDB::items().end(), owned);
    }
    bool IsContentDownloaded(const Playlist& playlist, bool previewItem) override
    {
        return PlaylistDB::IsContentDownloaded(playlist, previewItem);
    }
    uint64_t contentGeneration() const override { return ContentDB::generation(); }
    uint64_t playlistGeneration() const override { return PlaylistDB::generation(); }
};

StoresResolver& Resolver()
{
    // Built on the first call and kept at one address, which lets ResetForTesting recognise this
    // resolver by its pointer.
    static StoresResolver resolver;
    return resolver;
}

// Every key of every item, an empty "info" included (unlike ContentItem::Serialize, which the commands
// send): the file and the player get each record whole.
std::string Joined(const std::vector<std::shared_ptr<ContentItem>>& items, bool withTimestamp)
{
    const IgnorePropertiesResolver withoutTimestamp { "timestamp" };
    std::string text = "[";
    for (const auto& item : items) {
        // Text longer than the opening bracket means an item is already written, so a comma is
        // due: no items give "[]", two give "[a,b]". The list must hold no null, as each item is
        // dereferenced.
        if (text.size() > 1)
            text += ',';
        // With `replace`, invalid UTF-8 in a record becomes a replacement character; the default
        // handler would throw and lose the whole list.
        text += item->ToJson(withTimestamp ? nullptr : &withoutTimestamp)
                    .dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    return text + "]";
}

std::string ItemLabel(const ContentItem& item)
{
    return std::to_string(item.id) + "/" + item.name.text();
}

} // namespace

const std::vector<ContentDB::ContentItemPtr>& ContentDB::items()
{
    return _items;
}

std::string ContentDB::Serialize()
{
    return Joined(_items, true);
}

std::string ContentDB::SerializeToPlayer()
{
    return Joined(_items, false);
}

void ContentDB::InstallResolver()
{
    ContentResolver::SetCurrent(&Resolver());
}

void ContentDB::Changed()
{
    // Starts at 1 and is only incremented, so a generation remembered earlier differs after an
    // edit even when the list has the same size.
    ++_generation;
}

void ContentDB::Save()
{
    Cache::SaveContentCacheFile(Serialize());
}

void ContentDB::LoadFromServer()
{
    ContentServerRequestExt::OnComplete(
        ContentServer::GetContent(), [](bool success, const std::string&, const std::string& data) {
            // LoadJson has already saved the list and sent ContentLoaded; this second event only
            // adds where the data came from.
            if (success && LoadJson(data))
                Events::ContentLoadedFromServer().Send();
        });
}

bool ContentDB::LoadJson(std::string_view json)
{
    return LoadStoreList(json, { "ContentDB", "content", "Ошибка загрузки данных контента!" }, [json] {
        // Read into a local first: if the reader throws, the old list, its generation and the
        // cache file stay as they were.
        auto items = CatalogueReader::ReadContentItems(json);
        _items = std::move(items);
        Changed();
        InstallResolver();
        if (Log::canDebug)
            Log::Debug(fmt::format("[ContentDB] Content [{0}] loaded", _items.size()));
        Save();
        Events::ContentLoaded().Send();
    });
}

bool ContentDB::LoadFromCache()
{
    // LoadJson ends in Save, so a list read from the cache is also serialized and written back to
    // it.
    if (!LoadJson(Cache::ReadContentCacheFile()))
        return false;
    Events::ContentLoadedFromCache().Send();
    return true;
}

void ContentDB::LoadFromUrl(const std::string& url)
{
    DownloadStoreList(url, Cache::CONTENT_CACHE_FILE, [](const std::string& text) {
        if (LoadJson(text))
            Events::ContentLoadedFromUrl().Send();
    });
}

ContentDB::ContentItemPtr ContentDB::FindItem(int32_t id)
{
    // Id 0 returns before the Error below, so a record without a reference does not fill the log.
    if (id == 0)
        return nullptr;
    ContentItemPtr item;
    if (FindItem(id, item))
        return item;
    if (Log::canError)
        Log::Error(fmt::format("[ContentDB] Item [{0}] is not found!", id));
    return nullptr;
}

bool ContentDB::FindItem(int32_t id, ContentItemPtr& item)
{
    // Reset first, so a failed lookup cannot leave the caller holding an earlier item.
    item.reset();
    if (id == 0)
        return false;
    // With duplicate ids the first item in the list wins; AddItem does not compare ids.
    const auto found = std::find_if(_items.begin(), _items.end(),
        [id](const ContentItemPtr& candidate) { return candidate && candidate->id == id; });
    if (found == _items.end())
        return false;
    item = *found;
    return true;
}

void ContentDB::Clear(bool clearCache)
{
    _items.clear();
    Changed();
    if (clearCache)
        Cache::ClearContent();
    // Runs for both values of clearCache and after the cache is cleared, so the last thing handed
    // to the cache is the empty list "[]".
    Save();
    Events::ContentCleared().Send();
}

void ContentDB::AddItem(const ContentItemPtr& item)
{
    if (!item)
        return;
    if (Log::canDebug)
        Log::Debug("[ContentDB] Add content item [" + item->Serialize() + "]");
    _items.push_back(item);
    Changed();
    Save();
    Events::ContentItemAdded().Send(item);
}

void ContentDB::UpdateItem(const ContentItemPtr& item)
{
    if (!item)
        return;
    if (Log::canDebug)
        Log::Debug("[ContentDB] Update content item [" + item->Serialize() + "]");
    // Nothing is searched for or replaced: the caller has edited the shared object in place.
    // Passing a changed copy would leave the list as it was.
    Changed();
    Save();
    Events::ContentItemUpdated().Send(item);
}

void ContentDB::DeleteItem(const ContentItemPtr& item)
{
    if (!item)
        return;
    if (Log::canDebug)
        Log::Debug("[ContentDB] Delete content item [" + item->Serialize() + "]");
    // Compares pointers, not ids: only this very object leaves the list. The steps below run even
    // when it was not there.
    std::erase(_items, item);
    Changed();
    Cache::ClearContentItem(*item);
    Save();
    Events::ContentItemDeleted().Send(item);
}

void ContentDB::DeleteItems(const std::vector<int32_t>& ids)
{
    for (const int32_t id : ids) {
        // This local pointer keeps the item alive while DeleteItem takes it off the list. Unknown
        // ids are skipped quietly, and each deleted item costs one save and one event.
        ContentItemPtr item;
        if (FindItem(id, item))
            DeleteItem(item);
    }
}

int64_t ContentDB::GetFilesSize(const std::vector<ContentFile>& files)
{
    int64_t size = 0;
    for (const auto& file : files)
        size += file.size;
    return size;
}

int64_t ContentDB::GetSizeToDownload(const std::vector<ContentFile>& files)
{
    int64_t size = 0;
    for (const auto& file : files) {
        // Only files missing from the cache count: with 100 bytes cached and 250 missing the
        // result is 250, where GetFilesSize gives 350.
        if (!Cache::ContentFileExists(file))
            size += file.size;
    }
    return size;
}

bool ContentDB::IsFilesDownloaded(const std::vector<ContentFile>& files)
{
    // An empty list counts as downloaded, since std::all_of finds nothing to refuse.
    return std::all_of(
        files.begin(), files.end(), [](const ContentFile& file) { return Cache::ContentFileExists(file); });
}

void ContentDB::DownloadContent(const ContentItemPtr& item, DownloadProgressHandler onProgress,
    DownloadCompleteHandler onComplete, const void* cancelationId, DownloadUserValue userValue)
{
    // No item is reported as a failure through the handler, before this call returns, so a caller
    // waiting for its completion is not left waiting.
    if (!item) {
        if (onComplete)
            onComplete(false, userValue);
        return;
    }
    const auto files = item->files();
    const int64_t total = item->sizeToDownload();
    if (total > 0 && Log::canInfo)
        Log::Info(
            fmt::format("[ContentDB] Download content: item [{0}], bytes [{1}]", ItemLabel(*item), total));
    // The failure line ends in an open bracket because the job appends the error text and "]".
    ContentDownloadJob::Start(files, total, std::move(onProgress), std::move(onComplete), cancelationId,
        std::move(userValue),
        { "[ContentDB] Content item [" + ItemLabel(*item) + "] downloaded successfully",
            "[ContentDB] Content item [" + ItemLabel(*item) + "] download error [" });
}

void ContentDB::DownloadFiles(const std::vector<ContentFile>& files, DownloadProgressHandler onProgress,
    DownloadCompleteHandler onComplete, const void* cancelationId, DownloadUserValue userValue)
{
    const int64_t total = GetSizeToDownload(files);
    if (total > 0 && Log::canInfo)
        Log::Info(fmt::format("[ContentDB] Download files [{0}], bytes [{1}]", files.size(), total));
    ContentDownloadJob::Start(files, total, std::move(onProgress), std::move(onComplete), cancelationId,
        std::move(userValue),
        { "[ContentDB] All files downloaded successfully", "[ContentDB] Download error [" });
}

void ContentDB::ResetForTesting()
{
    _items.clear();
    Changed();
    // Removes the resolver only when it is this one; a resolver that a test put in place itself
    // stays.
    if (ContentResolver::current() == &Resolver())
        ContentResolver::SetCurrent(nullptr);
}

} // namespace podium
