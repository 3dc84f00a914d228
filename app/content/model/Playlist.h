#pragma once

#include "content/model/ContentFile.h"
#include "content/model/ContentResolver.h"
#include "content/model/Entity.h"
#include "content/model/LocalizedString.h"
#include "content/model/PlaylistContentItem.h"
#include "foundation/ContentEnums.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace podium {

// What the presenter opens and plays: ordered entries, a cover, a pause picture and an environment
// (all referred to by id), a description and tags. Held by std::shared_ptr; the playlist store owns
// its lists. Declared keys in the order of the members below after the entity's; "type" and "status"
// travel as numbers; nulls are left out. Main thread only.
class Playlist : public Entity {
public:
    // The reader's constructor: no owner.
    Playlist();
    explicit Playlist(int32_t ownerId);

    PlaylistType type { PlaylistType::Mixed };
    std::optional<ContentFile> coverThumbnail;
    int32_t coverId { 0 };
    int32_t pauseId { 0 };
    int32_t environmentId { 0 };
    LocalizedString info;
    std::vector<int32_t> tags;
    PlaylistStatus status { PlaylistStatus::Editing };
    bool previewable { false };
    bool useEnvironmentForContent { false };
    // The local time of construction as "yyyy-MM-dd HH:mm:ss" until the server's value replaces it.
    std::optional<std::string> timestamp;
    std::vector<std::shared_ptr<PlaylistContentItem>> content;
    // Local state, never written.
    int32_t order { std::numeric_limits<int32_t>::max() };
    bool available { false };

    std::shared_ptr<ContentItem> cover() const { return ResolveContentItem(_cover, coverId); }
    std::shared_ptr<ContentItem> pause() const { return ResolveContentItem(_pause, pauseId); }
    std::shared_ptr<ContentItem> environment() const
    {
        return ResolveContentItem(_environment, environmentId);
    }
    bool isNew() const { return id == 0; }
    // Every file the playlist needs is in the cache (PlaylistDB::IsContentDownloaded, through the
    // installed resolver; false without one). The preview form is for a row of the preview list: it
    // follows the full list's playlist of the same id.
    bool isContentDownloaded() const;
    bool isContentDownloadedPreview() const;

    std::string Serialize() const;
    // Without "content", and without "info" when the description is empty.
    std::string SerializeWithoutContent() const;
    // The entries as [{"id","sort_order"}, ...].
    std::string SerializeContentSortOrder() const;
    // Without "name", "cover_id", "pause_id", "environment_id", "timestamp", "content", "info".
    std::string SerializeTags() const;
    Json ToJson(const IgnorePropertiesResolver* resolver = nullptr) const;
    // One playlist from JSON text; throws CatalogueError for text that is not one playlist.
    static std::shared_ptr<Playlist> Deserialize(std::string_view json);

    static std::string TextType(PlaylistType type);
    std::string textType() const { return TextType(type); }

private:
    RememberedReference<ContentItem> _cover;
    RememberedReference<ContentItem> _pause;
    RememberedReference<ContentItem> _environment;
};

} // namespace podium
