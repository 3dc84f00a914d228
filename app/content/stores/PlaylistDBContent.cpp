// The files a playlist needs: which they are, whether they are cached, their download as one job, and
// clearing them without touching what another fully downloaded playlist still needs.

#include "content/cache/Cache.h"
#include "content/model/ContentItem.h"
#include "content/model/Playlist.h"
#include "content/model/PlaylistContentItem.h"
#include "content/stores/PlaylistDB.h"
#include "foundation/Events.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"

#include <fmt/format.h>
#include <set>

namespace podium {

namespace {

using PlaylistPtr = PlaylistDB::PlaylistPtr;
using ContentItemPtr = PlaylistDB::ContentItemPtr;

// Puts Settings::videoQuality back however the scope is left.
class VideoQualityScope {
public:
    // Copies the current setting before the body may overwrite it. UniqueFiles gives files() no
    // quality argument, so the wanted quality can reach it only through this global setting.
    explicit VideoQualityScope(VideoQuality videoQuality)
        : _saved(Settings::videoQuality)
    {
        // COUNT leaves the setting as it is, and the destructor then writes back the same value.
        if (videoQuality != VideoQuality::COUNT)
            Settings::videoQuality = videoQuality;
    }
    ~VideoQualityScope() { Settings::videoQuality = _saved; }
    // A copy would write the saved quality back a second time, at the end of its own scope.
    VideoQualityScope(const VideoQualityScope&) = delete;
    VideoQualityScope& operator=(const VideoQualityScope&) = delete;

private:
    VideoQuality _saved;
};

// Looks in the same five places that UniqueFiles collects from (cover, pause, environment, each
// entry's visual and audio) but compares ids, so the items themselves are not fetched. A new kind
// of reference must be added in both functions and in ClearCache and ClearExtraContent, or files
// still in use could be cleared.
bool Uses(const Playlist& playlist, int32_t id)
{
    if (playlist.coverId == id || playlist.pauseId == id || playlist.environmentId == id)
        return true;
    for (const auto& entry : playlist.content) {
        if (entry && (entry->visualId == id || entry->audioId == id))
            return true;
    }
    return false;
}

// Each uri once, in the order collected: cover, pause, environment, then each entry's visual and audio.
std::vector<ContentFile> UniqueFiles(const std::vector<const Playlist*>& playlists, VideoQuality videoQuality)
{
    // Must be declared before the first collect call and stay alive until the last one, because
    // the quality is switched for exactly this scope.
    const VideoQualityScope quality(videoQuality);
    std::vector<ContentFile> unique;
    std::set<std::optional<std::string>> seen;
    const auto collect = [&](const ContentItemPtr& item) {
        if (!item)
            return;
        for (auto& file : item->files()) {
            // The insert copies the uri before the file is moved out, so the order matters. An
            // empty optional is a key like any other: of several files without a uri only the
            // first is kept.
            if (seen.insert(file.uri).second)
                unique.push_back(std::move(file));
        }
    };
    for (const Playlist* playlist : playlists) {
        collect(playlist->cover());
        collect(playlist->pause());
        collect(playlist->environment());
        for (const auto& entry : playlist->content) {
            if (!entry)
                continue;
            collect(entry->visual());
            collect(entry->audio());
        }
    }
    return unique;
}

} // namespace

std::vector<ContentFile> PlaylistDB::GetUniqueContentFiles(
    const PlaylistPtr& playlist, VideoQuality videoQuality)
{
    // A null playlist is dropped by the list overload, so the result is then empty.
    return GetUniqueContentFiles(std::vector<PlaylistPtr> { playlist }, videoQuality);
}

std::vector<ContentFile> PlaylistDB::GetUniqueContentFiles(
    const std::vector<PlaylistPtr>& playlists, VideoQuality videoQuality)
{
    // Borrowed pointers: the caller's shared pointers keep the playlists alive during the call.
    std::vector<const Playlist*> present;
    for (const auto& playlist : playlists) {
        if (playlist)
            present.push_back(playlist.get());
    }
    return UniqueFiles(present, videoQuality);
}

// A file counts with its full size or not at all. With files of 100 (cached), 250 and 50 bytes the
// result is 300. The list should hold each uri once, as GetUniqueContentFiles returns it, or a
// shared file is added twice.
int64_t PlaylistDB::CalculateContentSizeToDownload(const std::vector<ContentFile>& files)
{
    int64_t size = 0;
    for (const auto& file : files) {
        if (!file.existsInCache())
            size += file.size;
    }
    return size;
}

int64_t PlaylistDB::CalculateContentSizeToDownload(const PlaylistPtr& playlist)
{
    return CalculateContentSizeToDownload(GetUniqueContentFiles(playlist, VideoQuality::COUNT));
}

int64_t PlaylistDB::CalculateContentSizeToDownload(const std::vector<PlaylistPtr>& playlists)
{
    return CalculateContentSizeToDownload(GetUniqueContentFiles(playlists, VideoQuality::COUNT));
}

// Nothing left to fetch means downloaded, so an empty list, or one holding only nulls, gives true.
bool PlaylistDB::IsContentDownloaded(const std::vector<PlaylistPtr>& playlists)
{
    return CalculateContentSizeToDownload(playlists) == 0;
}

// Null gives false here, unlike a null inside the list overload, which is skipped.
bool PlaylistDB::IsContentDownloaded(const PlaylistPtr& playlist, bool previewItem)
{
    return playlist && IsContentDownloaded(*playlist, previewItem);
}

// For a preview row the files are not measured on the row itself: the playlist with the same id in
// the full list decides. The nested call passes false, so it goes one level deep at most.
bool PlaylistDB::IsContentDownloaded(const Playlist& playlist, bool previewItem)
{
    if (!previewItem)
        return CalculateContentSizeToDownload(UniqueFiles({ &playlist }, VideoQuality::COUNT)) == 0;
    if (!playlist.available)
        return false;
    PlaylistPtr full;
    // An available row with no counterpart in the full list has nothing to measure and counts as
    // downloaded.
    if (!FindPlaylist(playlist.id, full))
        return true;
    return IsContentDownloaded(*full, false);
}

void PlaylistDB::DownloadContent(const PlaylistPtr& playlist, DownloadProgressHandler onProgress,
    DownloadCompleteHandler onComplete, const void* cancelationId, DownloadUserValue userValue)
{
    DownloadContent(std::vector<PlaylistPtr> { playlist }, std::move(onProgress), std::move(onComplete),
        cancelationId, std::move(userValue));
}

void PlaylistDB::DownloadContent(const std::vector<PlaylistPtr>& playlists,
    DownloadProgressHandler onProgress, DownloadCompleteHandler onComplete, const void* cancelationId,
    DownloadUserValue userValue)
{
    // The size and the job use this one list, so the announced total matches the files handed
    // over.
    const auto files = GetUniqueContentFiles(playlists, VideoQuality::COUNT);
    const int64_t total = CalculateContentSizeToDownload(files);
    // Only the log line depends on the total; the job is started for 0 bytes too.
    if (Log::canInfo && total > 0)
        Log::Info(fmt::format(
            "[PlaylistDB] Download playlists count:[{0}] content, [{1}] bytes", playlists.size(), total));
    ContentDownloadJob::Start(files, total, std::move(onProgress), std::move(onComplete), cancelationId,
        std::move(userValue),
        { "[PlaylistDB] Playlists content downloaded successfully",
            "[PlaylistDB] Playlists content download error [" });
}

// Covers the full list only; preview rows are not downloaded.
void PlaylistDB::DownloadContent(DownloadProgressHandler onProgress, DownloadCompleteHandler onComplete,
    const void* cancelationId, DownloadUserValue userValue)
{
    DownloadContent(
        _items, std::move(onProgress), std::move(onComplete), cancelationId, std::move(userValue));
}

void PlaylistDB::ClearCache(int32_t playlistId)
{
    PlaylistPtr playlist;
    // An unknown id must stop here: passing the null pointer on would clear the whole content
    // cache.
    if (FindPlaylist(playlistId, playlist))
        ClearCache(playlist);
}

void PlaylistDB::ClearCache(const PlaylistPtr& playlist)
{
    if (!playlist) {
        Cache::ClearContent();
        Events::PlaylistContentCleared().Send(nullptr);
        return;
    }
    // Taken before anything is deleted: a playlist that shares files with this one counts only when it
    // was complete.
    std::vector<PlaylistPtr> downloaded;
    for (const auto& candidate : _items) {
        if (candidate->isContentDownloaded())
            downloaded.push_back(candidate);
    }
    // Shared pointers, so the items stay alive while their files are cleared. Unset references
    // come in as nulls and are filtered below.
    std::vector<ContentItemPtr> candidates { playlist->cover(), playlist->pause(), playlist->environment() };
    for (const auto& entry : playlist->content) {
        if (!entry)
            continue;
        candidates.push_back(entry->visual());
        candidates.push_back(entry->audio());
    }
    for (const auto& item : candidates) {
        // The check is false for null as well, which makes the dereference below valid. If
        // playlists 1 and 2 both use item 7, clearing 1 keeps item 7 when 2 was fully downloaded
        // and clears it when 2 was not.
        if (IsContentUniqueUsage(downloaded, playlist->id, item))
            Cache::ClearContentItem(*item);
    }
    // Sent even when every item was kept because other playlists use it.
    Events::PlaylistContentCleared().Send(playlist);
}

// The source playlist is skipped by id, so it may itself be in the list. An item that no other
// listed playlist uses gives true, and so does an empty list.
bool PlaylistDB::IsContentUniqueUsage(const std::vector<PlaylistPtr>& downloadedPlaylists,
    int32_t sourcePlaylistId, const ContentItemPtr& contentItem)
{
    if (!contentItem)
        return false;
    for (const auto& playlist : downloadedPlaylists) {
        if (playlist && playlist->id != sourcePlaylistId && Uses(*playlist, contentItem->id))
            return false;
    }
    return true;
}

// Collects the directories of all playlists in the full list, whether downloaded or not, so partly
// downloaded ones are included too. Preview rows add nothing, and an empty full list hands over an
// empty list.
void PlaylistDB::ClearExtraContent()
{
    std::vector<std::string> dirs;
    for (const auto& playlist : _items) {
        AddCacheDir(playlist->cover(), dirs);
        AddCacheDir(playlist->pause(), dirs);
        AddCacheDir(playlist->environment(), dirs);
        for (const auto& entry : playlist->content) {
            if (!entry)
                continue;
            AddCacheDir(entry->visual(), dirs);
            AddCacheDir(entry->audio(), dirs);
        }
    }
    Cache::ClearExtraContent(dirs);
}

// Skips items without a directory and keeps each directory once, in the order first met. The
// linear search runs for every item added.
void PlaylistDB::AddCacheDir(const ContentItemPtr& contentItem, std::vector<std::string>& list)
{
    if (!contentItem || !contentItem->dir || contentItem->dir->empty())
        return;
    if (std::find(list.begin(), list.end(), *contentItem->dir) == list.end())
        list.push_back(*contentItem->dir);
}

} // namespace podium
