#include "content/model/Entity.h"

#include "content/model/ModelJson.h"
namespace podium {

void Entity::WriteEntity(JsonRecordWriter& record) const
{
    record.Add("id", id).Add("owner_id", ownerId);
    if (author)
        record.Add("author", *author);
    AddMoved(record, "name", name.ToJson());
}

} // namespace podium
