#pragma once

#include "content/model/LocalizedString.h"
#include "foundation/IgnorePropertiesResolver.h"

#include <cstdint>
#include <optional>
#include <string>

namespace podium {

// What content items and playlists have in common: the server's id, the owner, the author's name and
// the display name. Declared keys "id", "owner_id", "author", "name"; a null author is left out.
class Entity {
public:
    virtual ~Entity() = default;

    int32_t id { 0 };
    int32_t ownerId { 0 };
    std::optional<std::string> author;
    LocalizedString name;

    // The entity belongs to the signed-in account (Globals::user).
    bool isMine() const;

protected:
    // Adds the entity's members to a record being written, in their declared order.
    void WriteEntity(JsonRecordWriter& record) const;
};

} // namespace podium
