#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace podium {

// The stores' first check of a list from the server or a cache file: the text must be a JSON array
// whose every element is an object. A null document, a null element or a value of another kind throws
// CatalogueError with the reason, before anything is read or replaced. Any thread.
void RequireObjectArray(std::string_view json);

// How a store names a list in its log and in its message to the user.
struct StoreListNames {
    std::string_view tag; // "ContentDB"
    std::string_view what; // "content"
    std::string_view message; // "Ошибка загрузки данных контента!"
};

// Checks `json` with RequireObjectArray, then `take` reads and installs it (and throws for a list it
// cannot take). True when both succeeded; otherwise an Error "[<tag>] Error loading <what> JSON
// [<reason>]", the message "<message>\n\n<reason>" for the user, and false. Main thread.
bool LoadStoreList(std::string_view json, const StoreListNames& names, const std::function<void()>& take);

// Downloads `url` into the scratch file of the cache file `cacheFile`, so the cached list is replaced
// only once a new one has arrived whole and reads as one. On the main thread (while the app is paused
// too) the text is taken out of the scratch file and, when the download succeeded, given to `take`.
void DownloadStoreList(
    const std::string& url, std::string_view cacheFile, std::function<void(const std::string& text)> take);

} // namespace podium
