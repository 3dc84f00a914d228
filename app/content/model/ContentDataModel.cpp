/*
 * Writes a 3D model and its pins as records with a fixed key order, the pins last and under the
 * same resolver as the model.
 */
#include "content/model/ContentDataModel.h"

#include "content/model/ModelJson.h"
#include "foundation/Vector3Converter.h"

namespace podium {

Json ModelPinData::ToJson(const IgnorePropertiesResolver* resolver) const
{
    JsonRecordWriter record(resolver);
    ReserveMembers(record, 3);
    // A pin's rotation is written as one vector, unlike the model's, which is two separate
    // numbers.
    record.Add("position", Vector3Converter::Write(position))
        .Add("rotation", Vector3Converter::Write(rotation));
    AddMoved(record, "name", name.ToJson());
    return record.Take();
}

Json ContentDataModel::ToJson(const IgnorePropertiesResolver* resolver) const
{
    JsonRecordWriter record(resolver);
    // Nine is the largest number of keys: four for placement, then info, meta, file, thumbnail and
    // pins. Without `meta` eight are added.
    ReserveMembers(record, 9);
    record.Add("position", Vector3Converter::Write(position))
        .Add("rotation_x", rotationX)
        .Add("rotation_y", rotationY)
        .Add("scale", scale);
    AddMoved(record, "info", info.ToJson());
    if (meta)
        record.Add("meta", *meta);
    AddMoved(record, "file", file.ToJson(resolver));
    AddMoved(record, "thumbnail", thumbnail.ToJson(resolver));
    AddRecordList(record, "pins", pins, resolver);
    return record.Take();
}

} // namespace podium
