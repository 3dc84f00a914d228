#pragma once

#include "content/model/Fwd.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace podium {

// The server's tags, their use counts in the catalogue and in a list of playlists, and their order for
// the playlists screen's tag filter: by name in the content language (ICU collation, so Cyrillic and
// Latin names sort as a reader expects), then by the count, most used first; the sort is stable. Main
// thread only. No instance.
class TagDB {
public:
    using TagPtr = std::shared_ptr<Tag>;
    using PlaylistPtr = std::shared_ptr<Playlist>;

    static const std::vector<TagPtr>& items();

    // Posts "get-tags"; a reply that is a JSON array of tags replaces the list and sends
    // Events::TagsLoaded, anything else is logged and keeps the list.
    static void LoadFromServer();
    static bool LoadJson(std::string_view json);
    static void Add(const TagPtr& tag);

    static int32_t GetUseCountContent(Tag& tag);
    static int32_t GetUseCountPlaylists(const std::vector<PlaylistPtr>& playlists, Tag& tag);
    static std::vector<int32_t> GetUnusedTags(const std::vector<PlaylistPtr>& playlists);
    static std::vector<TagPtr> GetSortedContent();
    static std::vector<TagPtr> GetSortedPlaylists(const std::vector<PlaylistPtr>& playlists);
    static int32_t GetSortedIndexContent(const Tag& tag);
    static int32_t GetSortedIndexPlaylists(const std::vector<PlaylistPtr>& playlists, const Tag& tag);

    static void ResetForTesting();

private:
    static inline std::vector<TagPtr> _items;
};

} // namespace podium
