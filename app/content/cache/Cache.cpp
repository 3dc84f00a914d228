/*
 * Maps catalogue uris to files in the content directory, and reads, writes, measures and clears
 * what is stored there. A uri goes through ContentFilePath, which answers with an empty string for
 * a name it refuses; the methods built on it take that as "no such file". Catalogue lists are
 * saved atomically and read back as raw JSON text for the caller to parse. Paths are derived anew
 * on each call from the data path, whose override is the state the methods share. Failures of
 * single files are logged or sent as a message instead of thrown.
 */
#include "content/cache/Cache.h"

#include "content/model/CacheResolver.h"
#include "content/model/ContentFile.h"
#include "content/model/ContentItem.h"
#include "engine/core/Files.h"
#include "engine/platform/App.h"
#include "foundation/Events.h"
#include "foundation/Log.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace podium {

namespace fs = std::filesystem;

namespace {

bool HasControlCharacter(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        // The cast matters where char is signed: a UTF-8 byte such as 0xD0 would be -48, fall
        // below 0x20 and get every Cyrillic name refused.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

// The files the cache keeps for itself directly in the content directory; no catalogue uri may name one.
constexpr const char* OwnFiles[] = { Cache::CONTENT_CACHE_FILE, Cache::PLAYLISTS_CACHE_FILE,
    Cache::DOWNLOADED_PLAYLISTS_CACHE_FILE, Cache::PLAYLISTS_ORDER_CACHE_FILE };

// True when the checked `candidate` below `root` is one of the cache's own files or lies in the scratch
// directory.
bool NamesOwnFile(const fs::path& candidate, const fs::path& root)
{
    // Compared by components below the root: "12/a.mp4" has two and is ordinary content, while
    // "content.json" has one and is an own file.
    const fs::path relative = candidate.lexically_relative(root);
    const auto first = relative.begin();
    // lexically_relative gives an empty path when it cannot relate the two; counting that as an
    // own file makes the caller refuse it.
    if (first == relative.end())
        return true;
    // Testing the first component covers whatever lies below the scratch directory, at any depth.
    if (*first == Cache::TEMP_DIR)
        return true;
    // The own files lie directly in the root, so the same name inside a subdirectory is free for
    // content.
    if (std::next(first) != relative.end())
        return false;
    return std::any_of(
        std::begin(OwnFiles), std::end(OwnFiles), [&relative](const char* name) { return relative == name; });
}

// A temporary file of a catalogue save that was interrupted: the atomic writer's own, or the
// "<file>.~<digits>" name older versions used.
bool IsInterruptedSave(const std::string& name)
{
    if (engine::Files::IsAtomicTemporary(name))
        return true;
    // "content.json.~1234" matches and "content.json.~12a" does not. The length test is needed
    // because all_of is true for an empty range, which would let the bare "content.json.~"
    // through.
    return std::any_of(std::begin(OwnFiles), std::end(OwnFiles), [&name](const char* file) {
        const std::string prefix = std::string(file) + ".~";
        return name.size() > prefix.size() && name.starts_with(prefix)
            && std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                [](char c) { return c >= '0' && c <= '9'; });
    });
}

void LogError(const std::string& text)
{
    if (Log::canError)
        Log::Error("[Cache] " + text);
}

void LogInfo(const std::string& text)
{
    if (Log::canInfo)
        Log::Info("[Cache] " + text);
}

void RemoveDirectoryTree(const fs::path& directory)
{
    // A directory that is already gone is no error for remove_all. A failure is logged and the
    // caller carries on with the next directory.
    std::error_code error;
    fs::remove_all(directory, error);
    if (error)
        LogError("Cannot clear [" + directory.string() + "] [" + error.message() + "]");
}

// A missing or unreadable file yields the text of an empty list, so a first start looks like an
// empty catalogue. A missing file is not logged as an error.
std::string ReadCatalogueFile(const std::string& what, const std::string& path)
{
    LogInfo("Read " + what + " cache file [" + path + "]");
    std::error_code error;
    const auto status = fs::status(path, error);
    if (!fs::exists(status))
        return "[]";
    std::ifstream file(path, std::ios::binary);
    // The type is checked besides the stream because opening a directory for reading can succeed
    // on some systems.
    if (!fs::is_regular_file(status) || !file) {
        LogError("Cannot read [" + path + "]");
        return "[]";
    }
    std::string text;
    char buffer[65536];
    // The last block is usually short and makes read fail, so gcount decides whether bytes remain.
    // A file of 70000 bytes gives 65536, then 4464 with a failed read, then 0, which ends the
    // loop.
    while (file.read(buffer, sizeof(buffer)) || file.gcount() > 0)
        text.append(buffer, static_cast<size_t>(file.gcount()));
    if (file.bad()) {
        LogError("Cannot read [" + path + "]");
        return "[]";
    }
    return text;
}

void SaveCatalogueFile(const std::string& what, const std::string& path, std::string_view json)
{
    LogInfo("Save " + what + " cache file [" + path + "]");
    std::error_code error;
    // The content directory may not exist yet, and the file cannot be written without it.
    fs::create_directories(Cache::contentPath(), error);
    if (error) {
        Cache::ErrorFileSave(path, error.message());
        return;
    }
    std::string reason;
    if (!engine::Files::WriteAtomically(path, json, &reason))
        Cache::ErrorFileSave(path, reason);
}

// The records' questions about their files, answered by the cache. A program that holds the cache has
// it installed before main() runs; Init installs it again after a test took it away.
class CacheFiles final : public CacheResolver {
public:
    std::string ContentFilePath(const std::optional<std::string>& uri) override
    {
        return Cache::ContentFilePath(uri);
    }
    bool ContentFileExists(const ContentFile& file) override { return Cache::ContentFileExists(file); }
};

// A local static is constructed on first use, so the object is ready when the initialiser below
// asks for it, whatever the order of the other static objects.
CacheFiles& Files()
{
    static CacheFiles files;
    return files;
}

// The variable exists for its initialiser: the comma expression installs the resolver and then
// yields true.
[[maybe_unused]] const bool filesInstalled = (CacheResolver::SetCurrent(&Files()), true);

} // namespace

void Cache::SetDataPath(const fs::path& dataPath)
{
    // A relative path is fixed against the current directory now, so a later change of that
    // directory does not move the cache. An empty path removes the override and returns to the
    // app's data directory.
    _dataPathOverride = dataPath.empty() ? fs::path() : fs::absolute(dataPath).lexically_normal();
}

std::string Cache::dataPath()
{
    if (!_dataPathOverride.empty())
        return _dataPathOverride.string();
    return fs::absolute(engine::App::dataDir()).lexically_normal().string();
}

std::string Cache::contentPath()
{
    return (fs::path(dataPath()) / CONTENT_DIR).string();
}
std::string Cache::tempPath()
{
    return (fs::path(contentPath()) / TEMP_DIR).string();
}
std::string Cache::contentCachePath()
{
    return (fs::path(contentPath()) / CONTENT_CACHE_FILE).string();
}
std::string Cache::playlistsCachePath()
{
    return (fs::path(contentPath()) / PLAYLISTS_CACHE_FILE).string();
}
std::string Cache::downloadedPlaylistsCachePath()
{
    return (fs::path(contentPath()) / DOWNLOADED_PLAYLISTS_CACHE_FILE).string();
}
std::string Cache::playlistsOrderCachePath()
{
    return (fs::path(contentPath()) / PLAYLISTS_ORDER_CACHE_FILE).string();
}

// Prepares the directories and removes what interrupted saves left behind. Meant to run before the
// cache is used; repeating it is harmless to the catalogue files, whose names match neither
// temporary pattern.
void Cache::Init()
{
    CacheResolver::SetCurrent(&Files());
    std::error_code error;
    // The scratch directory lies inside the content directory, so this creates both.
    fs::create_directories(tempPath(), error);
    if (error)
        LogError("Cannot create [" + tempPath() + "] [" + error.message() + "]");
    // Saves cut short by a crash leave their temporary files; the catalogue files themselves are whole.
    engine::Files::SweepStaleTemporaries(contentPath());
    for (fs::directory_iterator entry(contentPath(), error); !error && entry != fs::directory_iterator();
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        std::error_code removeError;
        if (!engine::Files::IsAtomicTemporary(name) && IsInterruptedSave(name))
            fs::remove(entry->path(), removeError);
    }
}

// Returns the absolute path of a catalogue uri, or an empty string when the uri names no permitted
// file. The file need not exist. Callers must test for the empty string before using the path.
std::string Cache::ContentFilePath(const std::optional<std::string>& uri)
{
    if (!uri || uri->empty() || HasControlCharacter(*uri))
        return "";
    // Both sides are normalised before they are compared, so ".." is already resolved:
    // "12/../13/a.mp4" becomes "13/a.mp4" below the root, while "../a.mp4" ends up beside it and
    // is refused.
    const fs::path root = fs::path(contentPath()).lexically_normal();
    // A rooted uri stands for itself, as the platform's path join has it.
    const fs::path candidate = (root / fs::path(*uri)).lexically_normal();
    std::string checked = candidate.string();
    // "a/" normalises with a trailing separator; the file it names is "a" (so "content.json/" is the
    // catalogue file and is refused with it).
    while (checked.size() > 1 && checked.back() == '/')
        checked.pop_back();
    // Followed through links: a link inside the content directory that leads outside it names no file.
    if (!engine::Files::IsBelowRoot(root, checked, engine::Files::FollowLinks::Yes)
        || NamesOwnFile(fs::path(checked), root))
        return "";
    return checked;
}

std::string Cache::DataFilePath(std::string_view uri)
{
    return dataPath() + "/" + std::string(uri);
}

std::string Cache::TempFilePath(std::string_view file)
{
    // Made on each call, because ClearContent and ClearExtraContent can remove the scratch
    // directory between two downloads.
    std::error_code error;
    fs::create_directories(tempPath(), error);
    if (error)
        LogError("Cannot create [" + tempPath() + "] [" + error.message() + "]");
    if (file.empty())
        return "";
    return (fs::path(tempPath()) / fs::path(file)).string();
}

// Reads a scratch file and removes it, so a second call for the same name finds nothing. An empty
// file gives an empty string; a missing or unreadable one gives nullopt.
std::optional<std::string> Cache::TakeTempFile(std::string_view file)
{
    const std::string path = TempFilePath(file);
    if (path.empty())
        return std::nullopt;
    // What a failed download of it kept for a resume goes too: the scratch files are never resumed.
    std::error_code partialError;
    fs::remove(path + ".tmp", partialError);
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    const bool readWhole = !stream.bad();
    // Closed before the removal, since some systems refuse to delete an open file.
    stream.close();
    std::error_code error;
    fs::remove(path, error);
    if (!readWhole) {
        LogError("Cannot read [" + path + "]");
        return std::nullopt;
    }
    return text;
}

// Creates the directories above a content file, not the file: for "12/video/a.mp4" these are "12"
// and "12/video". A refused uri creates nothing.
void Cache::CreateDirs(std::string_view uri)
{
    const std::string path = ContentFilePath(std::string(uri));
    if (path.empty())
        return;
    std::error_code error;
    fs::create_directories(contentPath(), error);
    // Skipped after a failure, so that the first error is the one logged and is not overwritten.
    if (!error)
        fs::create_directories(fs::path(path).parent_path(), error);
    if (error)
        LogError("Cannot create the directories of [" + path + "] [" + error.message() + "]");
}

// A file counts as present when its length equals the catalogue's size: 1000 bytes of an expected
// 5000 do not. The content itself is not compared, so a changed file of equal length still passes.
bool Cache::ContentFileExists(const ContentFile& file)
{
    const std::string path = ContentFilePath(file.uri);
    if (path.empty())
        return false;
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return false;
    const auto length = fs::file_size(path, error);
    return !error && static_cast<int64_t>(length) == file.size;
}

// Gives the bytes on disk without regard to the catalogue's size, so a file cut short at 1000 of
// 5000 bytes reports 1000. A refused uri, a missing file and a failed query give 0.
int64_t Cache::CachedFileSize(const ContentFile& file)
{
    const std::string path = ContentFilePath(file.uri);
    if (path.empty())
        return 0;
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return 0;
    const auto length = fs::file_size(path, error);
    return error ? 0 : static_cast<int64_t>(length);
}

// Adds up the regular files below the content directory, the catalogue and scratch files included
// and leftovers of interrupted saves excluded. A missing directory counts as 0.
int64_t Cache::CalculateContentSize()
{
    int64_t total = 0;
    std::error_code error;
    if (!fs::is_directory(contentPath(), error))
        return 0;
    fs::recursive_directory_iterator entry(
        contentPath(), fs::directory_options::skip_permission_denied, error);
    if (error) {
        LogError("Cannot list [" + contentPath() + "] [" + error.message() + "]");
        return 0;
    }
    for (; entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        if (error) {
            LogError("Cannot list below [" + contentPath() + "] [" + error.message() + "]");
            break;
        }
        // Separate from the iterator's error, so a file that cannot be measured is left out of the
        // sum without ending the walk.
        std::error_code statError;
        if (!entry->is_regular_file(statError) || IsInterruptedSave(entry->path().filename().string()))
            continue;
        const auto length = entry->file_size(statError);
        if (statError) {
            LogError("Cannot measure [" + entry->path().string() + "] [" + statError.message() + "]");
            continue;
        }
        total += static_cast<int64_t>(length);
    }
    return total;
}

void Cache::Delete(const std::string& path)
{
    if (path.empty())
        return;
    std::error_code error;
    // symlink_status looks at the link itself, so a link whose target is gone is still found and
    // removed. A path that does not exist returns quietly.
    if (!fs::exists(fs::symlink_status(path, error)))
        return;
    LogInfo("Delete file [" + path + "]");
    // remove returns false without an error when the file vanished after the check; the fixed text
    // then stands in for the empty reason.
    if (!fs::remove(path, error) || error)
        ErrorFileDelete(path, error ? error.message() : "not removed");
}

void Cache::DeleteContentFile(std::string_view uri)
{
    // A refused uri becomes an empty path, which Delete ignores.
    Delete(ContentFilePath(std::string(uri)));
}

void Cache::DeleteServiceFiles()
{
    Delete(contentCachePath());
    Delete(playlistsCachePath());
    Delete(downloadedPlaylistsCachePath());
    Delete(playlistsOrderCachePath());
}

// Removes the directories of the content, the scratch directory among them, together with the
// lists of downloaded playlists and of their order. The content and playlists catalogues stay;
// DeleteServiceFiles is what removes those.
void Cache::ClearContent()
{
    LogInfo("Clear content");
    std::error_code error;
    // Collected first and removed afterwards, because it is unspecified whether an iterator
    // notices entries deleted during the walk.
    std::vector<fs::path> directories;
    for (fs::directory_iterator entry(contentPath(), error); !error && entry != fs::directory_iterator();
         entry.increment(error)) {
        std::error_code statError;
        if (entry->is_directory(statError))
            directories.push_back(entry->path());
    }
    // A content directory that was never created simply has nothing to clear.
    if (error && error != std::errc::no_such_file_or_directory)
        LogError("Cannot list [" + contentPath() + "] [" + error.message() + "]");
    for (const auto& directory : directories)
        RemoveDirectoryTree(directory);
    Delete(downloadedPlaylistsCachePath());
    Delete(playlistsOrderCachePath());
}

// Removes the item's whole top-level directory, found from its first file with a uri: "12/a.mp4"
// leads to "12", and whatever else lies in "12" goes too. An item without such a file changes
// nothing.
void Cache::ClearContentItem(const ContentItem& item)
{
    const auto files = item.files();
    const auto first = std::find_if(
        files.begin(), files.end(), [](const ContentFile& file) { return file.uri && !file.uri->empty(); });
    if (first == files.end())
        return;
    const std::string& uri = *first->uri;
    // Without a slash the segment is the whole uri, which normally names a file and is stopped by
    // the directory test below. A leading slash gives an empty segment, which ContentFilePath
    // refuses.
    const std::string segment = uri.substr(0, uri.find('/'));
    // Going through the same check as a full uri keeps a segment such as ".." or the scratch
    // directory from being removed.
    const std::string directory = ContentFilePath(segment);
    std::error_code error;
    if (directory.empty() || !fs::is_directory(directory, error))
        return;
    LogInfo("Clear content item [" + std::to_string(item.id) + "] [" + segment + "]");
    RemoveDirectoryTree(directory);
}

// Removes the top-level directories whose names are not in usedDirs. The names are compared
// exactly and without a path, so "12" keeps the directory and "12/" does not. The scratch
// directory goes as well unless it is listed, and an empty list removes each directory found.
// Files lying directly in the content directory stay.
void Cache::ClearExtraContent(const std::vector<std::string>& usedDirs)
{
    LogInfo("Clear extra content");
    std::error_code error;
    std::vector<fs::path> directories;
    for (fs::directory_iterator entry(contentPath(), error); !error && entry != fs::directory_iterator();
         entry.increment(error)) {
        std::error_code statError;
        if (!entry->is_directory(statError))
            continue;
        const std::string name = entry->path().filename().string();
        if (std::find(usedDirs.begin(), usedDirs.end(), name) == usedDirs.end())
            directories.push_back(entry->path());
    }
    if (error && error != std::errc::no_such_file_or_directory)
        LogError("Cannot list [" + contentPath() + "] [" + error.message() + "]");
    for (const auto& directory : directories)
        RemoveDirectoryTree(directory);
}

// The first argument serves the log text alone; the path decides which file is replaced.
void Cache::SaveContentCacheFile(std::string_view json)
{
    SaveCatalogueFile("content", contentCachePath(), json);
}
void Cache::SavePlaylistsCacheFile(std::string_view json)
{
    SaveCatalogueFile("playlists", playlistsCachePath(), json);
}
void Cache::SaveDownloadedPlaylistsCacheFile(std::string_view json)
{
    SaveCatalogueFile("downloaded playlists", downloadedPlaylistsCachePath(), json);
}
void Cache::SavePlaylistsOrderCacheFile(std::string_view json)
{
    SaveCatalogueFile("playlists order", playlistsOrderCachePath(), json);
}

std::string Cache::ReadContentCacheFile()
{
    return ReadCatalogueFile("content", contentCachePath());
}
std::string Cache::ReadPlaylistsCacheFile()
{
    return ReadCatalogueFile("playlists", playlistsCachePath());
}
std::string Cache::ReadPlaylistsOrderCacheFile()
{
    return ReadCatalogueFile("playlists order", playlistsOrderCachePath());
}

void Cache::ErrorFileSave(const std::string& path, const std::string& error)
{
    if (Log::canError)
        Log::Error("[Cache] File [" + path + "] saving error [" + error + "]");
    // Sent whatever the log settings are, so a failed save is announced even with error logging
    // off.
    Events::Message().Send("Ошибка сохранения файла!\n\n" + path + "\n\n" + error);
}

void Cache::ErrorFileDelete(const std::string& path, const std::string& error)
{
    if (Log::canError)
        Log::Error("[Cache] File [" + path + "] deletion error [" + error + "]");
    Events::Message().Send("Ошибка удаления файла!\n\n" + path + "\n\n" + error);
}

// Reports a failure through the result and `error` alone; a caller that wants the user told must
// call ErrorFileSave itself.
bool Cache::WriteFileAtomically(const std::string& path, std::string_view data, std::string* error)
{
    return engine::Files::WriteAtomically(path, data, error);
}

void Cache::ResetForTesting()
{
    // Only the path override is dropped; the installed resolver stays as it is.
    _dataPathOverride.clear();
}

} // namespace podium
