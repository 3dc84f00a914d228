/*
 * Writes a model item and its pins as JSON records. The item nests one record per pin, in stored
 * order, and hands its resolver down to the pins, the file and the thumbnail.
 */
#include "content/ContentDataModel.h"

#include "foundation/Vector3Converter.h"

namespace podium {

Json ModelPinData::ToJson(const IgnorePropertiesResolver* resolver) const
{
    JsonRecordWriter record(resolver);
    record.Add("position", Vector3Converter::Write(position))
        .Add("rotation", Vector3Converter::Write(rotation));
    // The name takes no resolver, so once wanted it is written whole.
    if (record.Wants("name"))
        record.Add("name", name.ToJson());
    return record.Take();
}

Json ContentDataModel::ToJson(const IgnorePropertiesResolver* resolver) const
{
    JsonRecordWriter record(resolver);
    record.Add("position", Vector3Converter::Write(position))
        .Add("rotation_x", rotationX)
        .Add("rotation_y", rotationY)
        .Add("scale", scale);
    if (record.Wants("info"))
        record.Add("info", info.ToJson());
    if (meta)
        record.Add("meta", *meta);
    if (record.Wants("file"))
        record.Add("file", file.ToJson(resolver));
    if (record.Wants("thumbnail"))
        record.Add("thumbnail", thumbnail.ToJson(resolver));
    if (record.Wants("pins")) {
        // Without pins the member is an empty array, not null.
        Json list = Json::array();
        for (const auto& pin : pins)
            list.push_back(pin.ToJson(resolver));
        record.Add("pins", list);
    }
    return record.Take();
}

} // namespace podium
