#pragma once

#include "content/model/ContentFile.h"
#include "content/model/Fwd.h"
#include "content/stores/ContentDownloadJob.h"
#include "foundation/ContentEnums.h"
#include "foundation/Json.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace podium {

// The presenter's playlists in two static lists: the full list (playlists the presenter owns or may
// play, with their entries) and the preview list (rows only to look at). Loads both from the server,
// writes the full list to "playlists.json", finds playlists and entries, gives the entry after another,
// keeps playlists in line with changed catalogue items, and works out, downloads and clears the files a
// playlist needs (PlaylistDBContent.cpp). Main thread only, except the download jobs' handlers (see
// ContentDownloadJob). No instance.
class PlaylistDB {
public:
    using PlaylistPtr = std::shared_ptr<Playlist>;
    using PlaylistContentItemPtr = std::shared_ptr<PlaylistContentItem>;
    using ContentItemPtr = std::shared_ptr<ContentItem>;

    // An element of "playlists_order.json": a playlist id and its local order.
    // A plain record: both keys are written; a missing one reads as 0.
    struct Order {
        int32_t id { 0 };
        int32_t index { 0 };

        Json ToJson() const;
        // Throws for a value that is not an object or a member that is not a 32-bit whole number.
        static Order FromJson(const Json& object);
    };

    static const std::vector<PlaylistPtr>& items();
    static const std::vector<PlaylistPtr>& previewItems();

    // --- Serialising (compact JSON arrays).
    static std::string Serialize();
    // The fully downloaded playlists, without "timestamp".
    static std::string SerializeDownloaded();
    static std::string SerializeOrder();
    static void SaveDownloadedPlaylists();

    // --- Loading.
    static void LoadFromServer();
    static void LoadPreviewFromServer();
    // Replaces the preview list (preview) or the full list with `json`, a JSON array of playlists.
    // Anything else keeps the old list, logs the reason and sends the user's message; false then.
    static bool LoadJson(std::string_view json, bool preview, bool sendEvent);
    static bool LoadFromCache();
    static void LoadFromUrl(const std::string& url);
    static void ApplyOrder();

    // --- Lookups, all in the full list.
    static PlaylistPtr FindPlaylist(int32_t id);
    static bool FindPlaylist(int32_t id, PlaylistPtr& playlist);
    static PlaylistContentItemPtr FindPlaylistContentItem(const PlaylistPtr& playlist, int32_t id);
    static PlaylistContentItemPtr FindPlaylistContentItem(int32_t playlistId, int32_t contentItemId);
    static bool FindPlaylistContentItem(
        const PlaylistPtr& playlist, int32_t contentItemId, PlaylistContentItemPtr& contentItem);
    static bool FindPlaylistContentItem(
        int32_t playlistId, int32_t contentItemId, PlaylistContentItemPtr& contentItem);
    // The entry after `contentItem` in its playlist (compared by entry id); null after the last one and
    // for an entry whose playlist is not in the full list.
    static PlaylistContentItemPtr FindNextPlaylistContentItem(const PlaylistContentItem& contentItem);

    // --- Editing. The entry operations log an Error and change nothing when the entry's playlist is not
    // in the full list.
    static void Clear(bool clearCache);
    static void AddPlaylist(const PlaylistPtr& playlist);
    static void UpdatePlaylist(const PlaylistPtr& playlist);
    static void DeletePlaylist(const PlaylistPtr& playlist);
    static void AddPlaylistContentItem(const PlaylistContentItemPtr& contentItem);
    static void UpdatePlaylistContentItem(const PlaylistContentItemPtr& contentItem);
    static void DeletePlaylistContentItem(const PlaylistContentItemPtr& contentItem);
    static void UpdateContentItem(const ContentItemPtr& contentItem);
    static void DeleteContentItem(const ContentItemPtr& contentItem);

    // --- Files of playlists (PlaylistDBContent.cpp).
    // The files the playlists need, each uri once, in the order collected. COUNT: the current
    // Settings::videoQuality; another quality is used for this call only.
    static std::vector<ContentFile> GetUniqueContentFiles(
        const PlaylistPtr& playlist, VideoQuality videoQuality);
    static std::vector<ContentFile> GetUniqueContentFiles(
        const std::vector<PlaylistPtr>& playlists, VideoQuality videoQuality);
    static int64_t CalculateContentSizeToDownload(const std::vector<ContentFile>& files);
    static int64_t CalculateContentSizeToDownload(const PlaylistPtr& playlist);
    static int64_t CalculateContentSizeToDownload(const std::vector<PlaylistPtr>& playlists);
    static bool IsContentDownloaded(const std::vector<PlaylistPtr>& playlists);
    static bool IsContentDownloaded(const PlaylistPtr& playlist, bool previewItem);
    static bool IsContentDownloaded(const Playlist& playlist, bool previewItem);
    static void DownloadContent(const PlaylistPtr& playlist, DownloadProgressHandler onProgress,
        DownloadCompleteHandler onComplete, const void* cancelationId, DownloadUserValue userValue);
    static void DownloadContent(const std::vector<PlaylistPtr>& playlists, DownloadProgressHandler onProgress,
        DownloadCompleteHandler onComplete, const void* cancelationId, DownloadUserValue userValue);
    static void DownloadContent(DownloadProgressHandler onProgress, DownloadCompleteHandler onComplete,
        const void* cancelationId, DownloadUserValue userValue);
    static void ClearCache(int32_t playlistId);
    // Null clears the whole content cache.
    static void ClearCache(const PlaylistPtr& playlist);
    static bool IsContentUniqueUsage(const std::vector<PlaylistPtr>& downloadedPlaylists,
        int32_t sourcePlaylistId, const ContentItemPtr& contentItem);
    static void ClearExtraContent();
    static void AddCacheDir(const ContentItemPtr& contentItem, std::vector<std::string>& list);

    // Changes whenever the full list is replaced or edited.
    static uint64_t generation() { return _generation; }

    static void ResetForTesting();

private:
    enum class ContentItemChange { Updated, Deleted };
    static void ReferToChangedContentItem(const ContentItemPtr& contentItem, ContentItemChange change);
    static void SavePlaylists();
    static void Changed() { ++_generation; }
    static void SaveEdit()
    {
        Changed();
        SavePlaylists();
    }

    static inline std::vector<PlaylistPtr> _items;
    static inline std::vector<PlaylistPtr> _previewItems;
    static inline uint64_t _generation { 1 };
};

} // namespace podium
