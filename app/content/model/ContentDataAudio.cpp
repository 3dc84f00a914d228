/*
 * Writes the file list and then the media key text, whose key is added only when the text is set.
 */
#include "content/model/ContentDataAudio.h"

#include "content/model/ModelJson.h"
namespace podium {

Json ContentDataAudio::ToJson(const IgnorePropertiesResolver* resolver) const
{
    JsonRecordWriter record(resolver);
    ReserveMembers(record, 2);
    AddRecordList(record, "files", files, resolver);
    if (meta)
        record.Add("meta", *meta);
    return record.Take();
}

} // namespace podium
