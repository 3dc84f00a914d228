#pragma once

#include "content/model/ContentResolver.h"
#include "content/model/Fwd.h"
#include "foundation/IgnorePropertiesResolver.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace podium {

// One entry of a playlist: a visual item played with an optional audio item. Held by std::shared_ptr.
// Declared keys "id", "playlist_id", "visual_id", "audio_id", "sort_order". Main thread only.
class PlaylistContentItem {
public:
    int32_t id { 0 };
    int32_t playlistId { 0 };
    int32_t visualId { 0 };
    int32_t audioId { 0 };
    int32_t sortOrder { 0 };

    // The playlist of `playlistId` in the store's full list; null when only a preview row has it.
    std::shared_ptr<Playlist> playlist() const { return ResolvePlaylist(_playlist, playlistId); }
    std::shared_ptr<ContentItem> visual() const { return ResolveContentItem(_visual, visualId); }
    std::shared_ptr<ContentItem> audio() const { return ResolveContentItem(_audio, audioId); }
    bool isNew() const { return id == 0; }

    std::string Serialize() const;
    Json ToJson(const IgnorePropertiesResolver* resolver = nullptr) const;
    // One entry from JSON text; throws CatalogueError for text that is not one entry.
    static std::shared_ptr<PlaylistContentItem> Deserialize(std::string_view json);

private:
    RememberedReference<Playlist> _playlist;
    RememberedReference<ContentItem> _visual;
    RememberedReference<ContentItem> _audio;
};

} // namespace podium
