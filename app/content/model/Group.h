#pragma once

#include "foundation/Json.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace podium {

// A user group, the body of the group administration commands. Groups own other groups through
// "owner_group". Main thread only.
class Group {
public:
    static constexpr int32_t ID_ADMINS = 1;
    static constexpr int32_t ID_ALL = 2;
    static constexpr int32_t ID_PUBLIC = 3;
    static constexpr const char* NAME_ADMINS = "<Администраторы>";
    static constexpr const char* NAME_ALL = "<Все>";
    static constexpr const char* NAME_PUBLIC = "<Внешние пользователи>";

    Group() = default;

    int32_t id { 0 };
    int32_t ownerGroup { 0 };
    std::optional<std::string> name;
    std::optional<std::string> info;
    int32_t rights { 5 };
    int32_t contentAccess { 2147483647 };
    int32_t diskQuota { 0 };
    std::optional<std::string> date;

    bool isNew() const { return id == 0; }
    bool IsRightSet(int32_t right) const { return (rights & right) != 0; }
    // The fixed name of the three built-in groups, whatever `name` holds; `name` for the others.
    std::optional<std::string> Name() const;

    std::string Serialize() const;
    Json ToJson() const;
    static std::shared_ptr<Group> Deserialize(std::string_view json);
    static std::shared_ptr<Group> FromJson(const Json& object);

    // Every group this one owns, directly or through others, depth first in list order. Each group is
    // visited once, so owners that form a cycle end the walk instead of looping.
    std::vector<std::shared_ptr<Group>> GetOwningGroups(
        const std::vector<std::shared_ptr<Group>>* allGroups) const;
    // The chain of owners, nearest first; it ends at an owner id with no group or one already listed.
    std::vector<std::shared_ptr<Group>> GetOwnerGroups(
        const std::vector<std::shared_ptr<Group>>* allGroups) const;
};

// A group's stored-content figures.
struct GroupContentInfo {
    int64_t contentSize { 0 };
    int32_t quotaMin { 0 };
    int32_t quotaMax { -1 };

    // contentSize in units of 2^30 bytes.
    float contentSizeGb() const { return static_cast<float>(contentSize) / 1073741824.0f; }

    std::string Serialize() const;
    static GroupContentInfo Deserialize(std::string_view json);
};

} // namespace podium
