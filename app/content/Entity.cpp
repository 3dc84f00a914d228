#include "content/Entity.h"

namespace podium {

void Entity::WriteEntity(JsonRecordWriter& record) const
{
    record.Add("id", id).Add("owner_id", ownerId);
    if (author)
        record.Add("author", *author);
    if (record.Wants("name"))
        record.Add("name", name.ToJson());
}

} // namespace podium
