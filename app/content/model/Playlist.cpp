/*
 * Writes a playlist as JSON through a single ToJson and derives the smaller request bodies by
 * passing it a resolver that names the keys to leave out. The same resolver is handed down to the
 * thumbnail and the entries, so a skipped name applies there too. Reading is left to
 * CatalogueReader, and the download checks go to the installed ContentResolver.
 */
#include "content/model/Playlist.h"

#include "content/model/CatalogueReader.h"
#include "content/model/ContentResolver.h"
#include "content/model/ModelJson.h"
#include "foundation/Helpers.h"

namespace podium {

namespace {

// Compact text; invalid UTF-8 becomes U+FFFD, where a plain dump() would throw.
std::string Dump(const Json& json)
{
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

Playlist::Playlist()
    : timestamp(Helpers::Timestamp())
{
}

// Delegates to the default constructor so that an owned playlist gets its timestamp as well.
Playlist::Playlist(int32_t owner)
    : Playlist()
{
    ownerId = owner;
}

Json Playlist::ToJson(const IgnorePropertiesResolver* resolver) const
{
    JsonRecordWriter record(resolver);
    // Only reserves capacity: a different number of keys changes the allocations, not the output.
    ReserveMembers(record, 17);
    WriteEntity(record);
    record.Add("type", static_cast<int32_t>(type));
    if (coverThumbnail)
        AddMoved(record, "thumbnail", coverThumbnail->ToJson(resolver));
    record.Add("cover_id", coverId).Add("pause_id", pauseId).Add("environment_id", environmentId);
    AddMoved(record, "info", info.ToJson());
    record.Add("tags", tags)
        .Add("status", static_cast<int32_t>(status))
        .Add("previewable", previewable)
        .Add("use_environment_for_content", useEnvironmentForContent);
    if (timestamp)
        record.Add("timestamp", *timestamp);
    // Asked before the loop so that the entries are not serialised just to be dropped by AddMoved.
    if (record.Wants("content")) {
        Json list = Json::array();
        for (const auto& entry : content) {
            if (entry)
                list.push_back(entry->ToJson(resolver));
        }
        AddMoved(record, "content", std::move(list));
    }
    return record.Take();
}

bool Playlist::isContentDownloaded() const
{
    ContentResolver* stores = ContentResolver::current();
    return stores && stores->IsContentDownloaded(*this, /*previewItem=*/false);
}

bool Playlist::isContentDownloadedPreview() const
{
    ContentResolver* stores = ContentResolver::current();
    return stores && stores->IsContentDownloaded(*this, /*previewItem=*/true);
}

std::string Playlist::Serialize() const
{
    return Dump(ToJson());
}

std::string Playlist::SerializeWithoutContent() const
{
    // An empty description would otherwise still be written as an object with a "dict" key. Empty
    // includes entries whose texts are all null or "".
    if (info.IsEmpty()) {
        const IgnorePropertiesResolver skip { "content", "info" };
        return Dump(ToJson(&skip));
    }
    const IgnorePropertiesResolver skip { "content" };
    return Dump(ToJson(&skip));
}

std::string Playlist::SerializeContentSortOrder() const
{
    // Of the five keys an entry writes, this leaves "id" and "sort_order". The numbers are those
    // stored in the entries; they are not recomputed from the position in the list.
    const IgnorePropertiesResolver skip { "visual_id", "playlist_id", "audio_id", "info" };
    Json list = Json::array();
    for (const auto& entry : content) {
        if (entry)
            list.push_back(entry->ToJson(&skip));
    }
    return Dump(list);
}

std::string Playlist::SerializeTags() const
{
    // The form is defined by what it omits, so a key added to ToJson also appears here unless it
    // is listed.
    const IgnorePropertiesResolver skip { "name", "cover_id", "pause_id", "environment_id", "timestamp",
        "content", "info" };
    return Dump(ToJson(&skip));
}

std::shared_ptr<Playlist> Playlist::Deserialize(std::string_view json)
{
    return CatalogueReader::ReadPlaylist(json);
}

std::string Playlist::TextType(PlaylistType type)
{
    switch (type) {
    case PlaylistType::Mixed:
        return "Смешанный";
    case PlaylistType::Video:
        return "Видео";
    case PlaylistType::Slideshow:
        return "Слайдшоу";
    case PlaylistType::Quiz:
        return "Квизы";
    case PlaylistType::Model:
        return "Модели";
    case PlaylistType::App:
        return "Приложения";
    default:
        return "-";
    }
}

} // namespace podium
