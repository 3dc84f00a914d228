/*
 * Tests an entity's ownership and writes the JSON members that entities share.
 */
#include "content/Entity.h"

#include "content/ModelJson.h"
#include "content/User.h"
#include "foundation/Globals.h"

namespace podium {

bool Entity::isMine() const
{
    // Without a signed-in user nothing is mine.
    return Globals::user && ownerId == Globals::user->id;
}

void Entity::WriteEntity(JsonRecordWriter& record) const
{
    record.Add("id", id).Add("owner_id", ownerId);
    // An absent author is left out, not written as null.
    if (author)
        record.Add("author", *author);
    AddMoved(record, "name", name.ToJson());
}

} // namespace podium
