#pragma once

#include "content/model/Group.h"
#include "content/model/User.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace podium {

// The small request and answer records of the access administration commands.

// Body of "get-granted-content".
struct UserGroupId {
    UserGroupId(int32_t userId, int32_t groupId)
        : userId(userId)
        , groupId(groupId)
    {
    }
    int32_t userId { 0 };
    int32_t groupId { 0 };

    std::string Serialize() const;
};

// Body of "set-access-content" and "set-access-playlist": grant (set) or withdraw an object's access.
struct ObjectAccessSet {
    ObjectAccessSet(int32_t objectId, int32_t groupId, int32_t userId, bool set)
        : objectId(objectId)
        , groupId(groupId)
        , userId(userId)
        , set(set)
    {
    }
    int32_t objectId { 0 };
    int32_t groupId { 0 };
    int32_t userId { 0 };
    bool set { false };

    std::string Serialize() const;
};

// One entry of an object's access list.
struct ObjectAccessGet {
    std::shared_ptr<Group> group;
    std::shared_ptr<User> user;
    bool set { false };

    std::string Serialize() const;
    static ObjectAccessGet Deserialize(std::string_view json);
};

} // namespace podium
