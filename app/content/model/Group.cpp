/*
 * Turns groups and their storage figures into JSON and back through one field table per type, and
 * walks the ownership tree of a list supplied by the caller. One walk goes down to the groups a
 * group owns, the other up through its owners. Both follow the ids in `ownerGroup` and start with
 * a visited set that already holds the starting group, so a ring of owners ends the walk.
 */
#include "content/model/Group.h"

#include <set>
#include <tuple>

namespace podium {

namespace {

using GroupList = std::vector<std::shared_ptr<Group>>;

// Appends each group owned by `ownerId`, followed at once by that group's own subtree. If 10 owns
// 11 and 13, and 11 owns 12, the result is 11, 12, 13. The whole list is scanned again for every
// group found.
void CollectOwned(
    int32_t ownerId, const GroupList& allGroups, std::set<const Group*>& visited, GroupList& out)
{
    for (const auto& group : allGroups) {
        // The insert comes last, so only a matching group is marked as visited. The set compares
        // addresses, not ids.
        if (!group || group->ownerGroup != ownerId || !visited.insert(group.get()).second)
            continue;
        out.push_back(group);
        CollectOwned(group->id, allGroups, visited, out);
    }
}

// The members a group is written and read with, in the written order.
constexpr std::tuple GroupFields {
    JsonField { "id", &Group::id },
    JsonField { "owner_group", &Group::ownerGroup },
    JsonField { "name", &Group::name },
    JsonField { "info", &Group::info },
    JsonField { "rights", &Group::rights },
    JsonField { "content_access", &Group::contentAccess },
    JsonField { "disk_quota", &Group::diskQuota },
    JsonField { "date", &Group::date },
};

// The value in gigabytes is not a member here: contentSizeGb() derives it from `content_size`.
constexpr std::tuple GroupContentInfoFields {
    JsonField { "content_size", &GroupContentInfo::contentSize },
    JsonField { "quota_min", &GroupContentInfo::quotaMin },
    JsonField { "quota_max", &GroupContentInfo::quotaMax },
};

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
    WriteFields(object, *this, GroupFields);
    // Written beside the stored "name", so a built-in group carries its fixed name here whatever
    // "name" holds. The namespace is spelled out because the member ToJson hides the free
    // function.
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
    ReadFields(object, *group, GroupFields);
    return group;
}

std::shared_ptr<Group> Group::Deserialize(std::string_view json)
{
    return FromJson(Json::parse(json));
}

GroupList Group::GetOwningGroups(const GroupList* allGroups) const
{
    GroupList owned;
    // An `ownerGroup` of 0 means no owner, so without this check a new group, whose id is 0, would
    // appear to own every top-level group.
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
    // Looks up one owner per pass. With 12 owned by 11, 11 by 10 and 10 by 0, the result for 12 is
    // 11, 10.
    do {
        std::shared_ptr<Group> owner;
        for (const auto& group : *allGroups) {
            if (group && group->id == ownerId) {
                owner = group;
                break;
            }
        }
        // Stops at an owner id absent from the list or at a group already met, before anything is
        // appended.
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
    WriteFields(object, *this, GroupContentInfoFields);
    return object.dump();
}

GroupContentInfo GroupContentInfo::Deserialize(std::string_view json)
{
    const Json object = Json::parse(json);
    GroupContentInfo info;
    ReadFields(object, info, GroupContentInfoFields);
    return info;
}

} // namespace podium
