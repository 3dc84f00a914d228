/*
 * Writes a picture as one record in a fixed key order, adding both file references even when they
 * are empty.
 */
#include "content/model/ContentDataImage.h"

#include "content/model/ModelJson.h"

namespace podium {

Json ContentDataImage::ToJson(const IgnorePropertiesResolver* resolver) const
{
    JsonRecordWriter record(resolver);
    // Seven counts `meta` as well; a picture without it adds six keys.
    ReserveMembers(record, 7);
    AddMoved(record, "info", info.ToJson());
    if (meta)
        record.Add("meta", *meta);
    AddMoved(record, "file", file.ToJson(resolver));
    AddMoved(record, "thumbnail", thumbnail.ToJson(resolver));
    record.Add("visual_mode", EnumToJson(visualMode))
        .Add("stereo_mode", EnumToJson(stereoMode))
        .Add("usage", EnumToJson(usage));
    return record.Take();
}

} // namespace podium
