#pragma once

#include "content/model/ContentFile.h"
#include "content/model/Fwd.h"
#include "content/stores/ContentDownloadJob.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace podium {

// The app's catalogue: one static list of content items loaded from the content server, lookups by id,
// editing that keeps "content.json" in step, size and presence checks over file lists, and downloads
// of an item's files as one job. Every change of the list is written to "content.json" and announced
// on an Events channel. The list and the lookups are main-thread only; the download jobs' handlers run
// on the download threads (see ContentDownloadJob). No instance.
//
// The stores answer the model's lookups by id (ContentResolver): InstallResolver puts them in place,
// and every load does so too.
class ContentDB {
public:
    using ContentItemPtr = std::shared_ptr<ContentItem>;

    static const std::vector<ContentItemPtr>& items();

    static std::string Serialize();
    // Without any "timestamp" key.
    static std::string SerializeToPlayer();

    // --- Loading.
    static void LoadFromServer();
    // Replaces the list with `json`, a JSON array of content items. Anything else (not JSON, null, a
    // null element, a value that is not an item) keeps the old list, logs the reason and sends the
    // user's message; false then.
    static bool LoadJson(std::string_view json);
    static bool LoadFromCache();
    static void LoadFromUrl(const std::string& url);

    // --- Lookups.
    // Null for 0; an id not in the list is logged at Error on every call.
    static ContentItemPtr FindItem(int32_t id);
    static bool FindItem(int32_t id, ContentItemPtr& item);

    // --- Editing.
    static void Clear(bool clearCache);
    static void AddItem(const ContentItemPtr& item);
    static void UpdateItem(const ContentItemPtr& item);
    static void DeleteItem(const ContentItemPtr& item);
    static void DeleteItems(const std::vector<int32_t>& ids);

    // --- File lists.
    static int64_t GetFilesSize(const std::vector<ContentFile>& files);
    static int64_t GetSizeToDownload(const std::vector<ContentFile>& files);
    static bool IsFilesDownloaded(const std::vector<ContentFile>& files);

    // --- Downloads as one job; the owner aborts with ContentServer::AbortRequest(cancelationId).
    static void DownloadContent(const ContentItemPtr& item, DownloadProgressHandler onProgress,
        DownloadCompleteHandler onComplete, const void* cancelationId, DownloadUserValue userValue);
    static void DownloadFiles(const std::vector<ContentFile>& files, DownloadProgressHandler onProgress,
        DownloadCompleteHandler onComplete, const void* cancelationId, DownloadUserValue userValue);

    // Makes the stores the model's lookup (ContentResolver::current()).
    static void InstallResolver();
    // Changes whenever the list is replaced or edited.
    static uint64_t generation() { return _generation; }

    static void ResetForTesting();

private:
    static void Save();
    static void Changed();

    static inline std::vector<ContentItemPtr> _items;
    static inline uint64_t _generation { 1 };
};

} // namespace podium
