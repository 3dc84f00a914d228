/*
 * Converts the access administration records to JSON text and reads an access list entry back. The
 * two request bodies are flat objects of ids, while an entry nests a group and a user, either of
 * which may be absent.
 */
#include "content/accounts/ObjectAccess.h"

namespace podium {

std::string UserGroupId::Serialize() const
{
    Json object = Json::object();
    object["user_id"] = userId;
    object["group_id"] = groupId;
    return object.dump();
}

std::string ObjectAccessSet::Serialize() const
{
    Json object = Json::object();
    object["object_id"] = objectId;
    object["group_id"] = groupId;
    object["user_id"] = userId;
    object["set"] = set;
    return object.dump();
}

std::string ObjectAccessGet::Serialize() const
{
    Json object = Json::object();
    // An absent side is written as null, which Deserialize passes over, so the pointer comes back
    // empty.
    object["group"] = group ? group->ToJson() : Json(nullptr);
    object["user"] = user ? user->ToJson() : Json(nullptr);
    object["set"] = set;
    return object.dump();
}

ObjectAccessGet ObjectAccessGet::Deserialize(std::string_view json)
{
    const Json object = Json::parse(json);
    ObjectAccessGet access;
    // The key is checked first because operator[] on a const Json requires it to exist.
    if (object.contains("group") && object["group"].is_object())
        access.group = Group::FromJson(object["group"]);
    if (object.contains("user") && object["user"].is_object())
        access.user = User::Deserialize(object["user"].dump());
    ReadMember(object, "set", access.set);
    return access;
}

} // namespace podium
