/*
 * Writes an audio item as a JSON record: its files in stored order, then its metadata when there
 * is any.
 */
#include "content/ContentDataAudio.h"

namespace podium {

Json ContentDataAudio::ToJson(const IgnorePropertiesResolver* resolver) const
{
    JsonRecordWriter record(resolver);
    if (record.Wants("files")) {
        // An explicit array, so an item without files writes [] rather than null.
        Json list = Json::array();
        for (const auto& file : files)
            list.push_back(file.ToJson(resolver));
        record.Add("files", list);
    }
    if (meta)
        record.Add("meta", *meta);
    return record.Take();
}

} // namespace podium
