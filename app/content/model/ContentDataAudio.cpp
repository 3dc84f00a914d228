#include "content/model/ContentDataAudio.h"

#include "content/model/ModelJson.h"
namespace podium {

Json ContentDataAudio::ToJson(const IgnorePropertiesResolver* resolver) const
{
    JsonRecordWriter record(resolver);
    ReserveMembers(record, 2);
    if (record.Wants("files")) {
        Json list = Json::array();
        for (const auto& file : files)
            list.push_back(file.ToJson(resolver));
        AddMoved(record, "files", std::move(list));
    }
    if (meta)
        record.Add("meta", *meta);
    return record.Take();
}

} // namespace podium
