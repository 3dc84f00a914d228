#pragma once

#include "content/model/Fwd.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace podium {

// The app's on-device file store: the content directory with one subdirectory per content item, the
// scratch directory "~temp" inside it, and the catalogue files the stores write. All members are
// static; there is no instance and no lock. The stores, the screens and the download requests call it
// on the main thread; download threads write the files it inspects under ".tmp" names until complete.
//
// Every path from the catalogue is resolved strictly below the content directory: a uri is
// normalised, compared component by component and then through the symbolic links of the part that
// exists, and a uri that would leave the directory (also by a link), name the directory itself, name one
// of the cache's own files (the catalogue files, the scratch directory and everything below it) or
// carry a control character names no file at all (""), for every operation.
class Cache {
public:
    static constexpr const char* CONTENT_DIR = "content";
    static constexpr const char* TEMP_DIR = "~temp";
    static constexpr const char* CONTENT_CACHE_FILE = "content.json";
    static constexpr const char* PLAYLISTS_CACHE_FILE = "playlists.json";
    static constexpr const char* DOWNLOADED_PLAYLISTS_CACHE_FILE = "playlists_downloaded.json";
    static constexpr const char* PLAYLISTS_ORDER_CACHE_FILE = "playlists_order.json";

    static constexpr const char* contentFileUri = "content/content.json";
    static constexpr const char* playlistsUri = "content/playlists.json";
    static constexpr const char* downloadedPlaylistsFileUri = "content/playlists_downloaded.json";

    // --- Layout. The data directory is the engine's (App::dataDir()) unless one is set here, as the
    // tests and tools do.
    static void SetDataPath(const std::filesystem::path& dataPath);
    static std::string dataPath();
    static std::string contentPath();
    static std::string tempPath();
    static std::string contentCachePath();
    static std::string playlistsCachePath();
    static std::string downloadedPlaylistsCachePath();
    static std::string playlistsOrderCachePath();

    // Creates the content directory and the scratch directory, and removes what interrupted catalogue
    // saves left behind.
    static void Init();

    // --- Paths.
    // The checked path of `uri` under the content directory; "" for an empty or refused uri. A rooted
    // uri stands for itself and is accepted only when it lies strictly below the content directory.
    static std::string ContentFilePath(const std::optional<std::string>& uri);
    // The data directory, "/" and uri. The local file server refuses escaping paths before it asks.
    static std::string DataFilePath(std::string_view uri);
    // Creates the scratch directory when missing; "" for an empty name, else the scratch path of it.
    static std::string TempFilePath(std::string_view file);
    // The text of the scratch file `file`, which is removed; empty when it is missing or cannot be read.
    static std::optional<std::string> TakeTempFile(std::string_view file);
    // Creates the directory the file of `uri` goes into; nothing for an empty or refused uri.
    static void CreateDirs(std::string_view uri);

    // --- Presence and size.
    // True exactly when the file exists at its checked path with precisely `file.size` bytes.
    static bool ContentFileExists(const ContentFile& file);
    // The length of the file on disk; 0 for an empty or refused uri or a missing file.
    static int64_t CachedFileSize(const ContentFile& file);
    // Every file below the content directory, catalogue files and partial downloads included. What
    // cannot be read is skipped and logged.
    static int64_t CalculateContentSize();

    // --- Deletion. Failures of single files are reported to the user; directory removals that fail
    // are logged and the next one goes on.
    static void Delete(const std::string& path);
    static void DeleteContentFile(std::string_view uri);
    static void DeleteServiceFiles();
    // Removes every subdirectory of the content directory (the scratch one too) and the downloaded and
    // order files; "content.json" and "playlists.json" stay.
    static void ClearContent();
    // Removes the directory named by the first segment of the first file (with a uri) of the item.
    static void ClearContentItem(const ContentItem& item);
    // Removes the subdirectories of the content directory whose name is not in `usedDirs`.
    static void ClearExtraContent(const std::vector<std::string>& usedDirs);

    // --- Catalogue files, replaced atomically. The stores pass the text they serialise.
    static void SaveContentCacheFile(std::string_view json);
    static void SavePlaylistsCacheFile(std::string_view json);
    static void SaveDownloadedPlaylistsCacheFile(std::string_view json);
    static void SavePlaylistsOrderCacheFile(std::string_view json);
    // The whole file, or "[]" when it is missing or cannot be read.
    static std::string ReadContentCacheFile();
    static std::string ReadPlaylistsCacheFile();
    static std::string ReadPlaylistsOrderCacheFile();

    // --- Errors shown to the user.
    static void ErrorFileSave(const std::string& path, const std::string& error);
    static void ErrorFileDelete(const std::string& path, const std::string& error);

    // Writes `data` through engine::Files::WriteAtomically: a crash leaves either the old file or the new
    // one, and the temporary file of a save it interrupted is swept by the next Init and never counted in
    // CalculateContentSize. False (with the reason) on failure.
    static bool WriteFileAtomically(
        const std::string& path, std::string_view data, std::string* error = nullptr);

    static void ResetForTesting();

private:
    // Set by SetDataPath; empty means the engine's data directory. Main thread only.
    static inline std::filesystem::path _dataPathOverride;
};

} // namespace podium
