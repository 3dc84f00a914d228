/*
 * Writes an image item as a JSON record. Nested records are built only when the writer wants them,
 * and the modes go through EnumToJson, so an undeclared value is written as its number.
 */
#include "content/ContentDataImage.h"

#include "content/EnumJson.h"

namespace podium {

Json ContentDataImage::ToJson(const IgnorePropertiesResolver* resolver) const
{
    JsonRecordWriter record(resolver);
    if (record.Wants("info"))
        record.Add("info", info.ToJson());
    if (meta)
        record.Add("meta", *meta);
    if (record.Wants("file"))
        record.Add("file", file.ToJson(resolver));
    if (record.Wants("thumbnail"))
        record.Add("thumbnail", thumbnail.ToJson(resolver));
    record.Add("visual_mode", EnumToJson(visualMode))
        .Add("stereo_mode", EnumToJson(stereoMode))
        .Add("usage", EnumToJson(usage));
    return record.Take();
}

} // namespace podium
