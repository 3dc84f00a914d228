/*
 * Checks ownership against Globals::user, so nothing is mine while nobody is signed in, and writes
 * the shared members ahead of a derived record's own.
 */
#include "content/model/Entity.h"

#include "content/model/ModelJson.h"
#include "content/model/User.h"
#include "foundation/Globals.h"

namespace podium {

bool Entity::isMine() const
{
    return Globals::user && ownerId == Globals::user->id;
}

void Entity::WriteEntity(JsonRecordWriter& record) const
{
    record.Add("id", id).Add("owner_id", ownerId);
    if (author)
        record.Add("author", *author);
    AddMoved(record, "name", name.ToJson());
}

} // namespace podium
