/*
 * Writes one playlist entry as a flat object of five integers and leaves reading to
 * CatalogueReader. Playlist calls ToJson for its entries with its own resolver, which is how it
 * obtains the short form used for sorting.
 */
#include "content/model/PlaylistContentItem.h"

#include "content/model/CatalogueReader.h"
#include "content/model/ModelJson.h"

namespace podium {

Json PlaylistContentItem::ToJson(const IgnorePropertiesResolver* resolver) const
{
    JsonRecordWriter record(resolver);
    ReserveMembers(record, 5);
    record.Add("id", id)
        .Add("playlist_id", playlistId)
        .Add("visual_id", visualId)
        .Add("audio_id", audioId)
        .Add("sort_order", sortOrder);
    return record.Take();
}

std::string PlaylistContentItem::Serialize() const
{
    return ToJson().dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::shared_ptr<PlaylistContentItem> PlaylistContentItem::Deserialize(std::string_view json)
{
    return CatalogueReader::ReadPlaylistContentItem(json);
}

} // namespace podium
