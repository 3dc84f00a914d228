#include "content/model/Group.h"

#include <set>

namespace podium {

namespace {

using GroupList = std::vector<std::shared_ptr<Group>>;

void CollectOwned(
    int32_t ownerId, const GroupList& allGroups, std::set<const Group*>& visited, GroupList& out)
{
    for (const auto& group : allGroups) {
        if (!group || group->ownerGroup != ownerId || !visited.insert(group.get()).second)
            continue;
        out.push_back(group);
        CollectOwned(group->id, allGroups, visited, out);
    }
}

} // namespace

std::optional<std::string> Group::Name() const
{
    switch (id) {
    case ID_ADMINS:
        return NAME_ADMINS;
    case ID_ALL:
        return NAME_ALL;
    case ID_PUBLIC:
        return NAME_PUBLIC;
    default:
        return name;
    }
}

Json Group::ToJson() const
{
    Json object = Json::object();
    object["id"] = id;
    object["owner_group"] = ownerGroup;
    object["name"] = podium::ToJson(name);
    object["info"] = podium::ToJson(info);
    object["rights"] = rights;
    object["content_access"] = contentAccess;
    object["disk_quota"] = diskQuota;
    object["date"] = podium::ToJson(date);
    object["Name"] = podium::ToJson(Name());
    return object;
}

std::string Group::Serialize() const
{
    return ToJson().dump();
}

std::shared_ptr<Group> Group::FromJson(const Json& object)
{
    if (!object.is_object())
        throw std::invalid_argument(std::string("A group must be a JSON object, not ") + object.type_name());
    auto group = std::make_shared<Group>();
    ReadMember(object, "id", group->id);
    ReadMember(object, "owner_group", group->ownerGroup);
    ReadMember(object, "name", group->name);
    ReadMember(object, "info", group->info);
    ReadMember(object, "rights", group->rights);
    ReadMember(object, "content_access", group->contentAccess);
    ReadMember(object, "disk_quota", group->diskQuota);
    ReadMember(object, "date", group->date);
    return group;
}

std::shared_ptr<Group> Group::Deserialize(std::string_view json)
{
    return FromJson(Json::parse(json));
}

GroupList Group::GetOwningGroups(const GroupList* allGroups) const
{
    GroupList owned;
    if (!allGroups || id == 0)
        return owned;
    std::set<const Group*> visited { this };
    CollectOwned(id, *allGroups, visited, owned);
    return owned;
}

GroupList Group::GetOwnerGroups(const GroupList* allGroups) const
{
    GroupList owners;
    if (ownerGroup == 0 || !allGroups)
        return owners;
    std::set<const Group*> visited { this };
    int32_t ownerId = ownerGroup;
    do {
        std::shared_ptr<Group> owner;
        for (const auto& group : *allGroups) {
            if (group && group->id == ownerId) {
                owner = group;
                break;
            }
        }
        if (!owner || !visited.insert(owner.get()).second)
            break;
        owners.push_back(owner);
        ownerId = owner->ownerGroup;
    } while (ownerId > 0);
    return owners;
}

std::string GroupContentInfo::Serialize() const
{
    Json object = Json::object();
    object["content_size"] = contentSize;
    object["quota_min"] = quotaMin;
    object["quota_max"] = quotaMax;
    return object.dump();
}

GroupContentInfo GroupContentInfo::Deserialize(std::string_view json)
{
    const Json object = Json::parse(json);
    GroupContentInfo info;
    ReadMember(object, "content_size", info.contentSize);
    ReadMember(object, "quota_min", info.quotaMin);
    ReadMember(object, "quota_max", info.quotaMax);
    return info;
}

} // namespace podium
