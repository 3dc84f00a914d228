#pragma once

#include "content/model/Fwd.h"

#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace podium {

// A catalogue text that is not what it should be; what() says where and why.
class CatalogueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads catalogue JSON into the model in one pass. The catalogue is read on the main thread while the
// screen waits, so the text is parsed on demand (simdjson) straight into the records rather than
// through a document tree.
//
// Reading rules: every record starts at its constructor values and takes only the keys present;
// unknown keys are ignored; a null for a declared member leaves it as it is; nested records, lists
// and texts are filled in place; enumerations accept their names and numbers, and a number outside
// the known set is kept. A null document reads as an empty list and null elements of lists are
// skipped. Anything else that does not fit (a text where a number belongs, broken JSON, text after
// the end) fails the whole read with a CatalogueError, and nothing half-read is returned.
// Stateless; any thread.
class CatalogueReader {
public:
    static std::vector<std::shared_ptr<ContentItem>> ReadContentItems(std::string_view json);
    static std::shared_ptr<ContentItem> ReadContentItem(std::string_view json);
    static std::vector<std::shared_ptr<Playlist>> ReadPlaylists(std::string_view json);
    static std::shared_ptr<Playlist> ReadPlaylist(std::string_view json);
    static std::shared_ptr<PlaylistContentItem> ReadPlaylistContentItem(std::string_view json);
};

} // namespace podium
