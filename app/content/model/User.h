#pragma once

#include "content/model/Fwd.h"
#include "foundation/Json.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace podium {

// The authentication form of an account, sent as the form field "token" of every command that is not a
// login: {"id","token"}.
struct ApiToken {
    int32_t id { 0 };
    std::optional<std::string> token;

    std::string Serialize() const;
};

// The signed-in account: the "data" of a successful login, the stored record "User", and the body of
// the account administration commands. Globals::user holds it; every login makes a new one. The record
// holds the token, so it is kept only in the encrypted record store and never logged. Main thread only.
class User {
public:
    static constexpr const char* STORAGE_KEY = "User";

    int32_t id { 0 };
    int32_t groupId { 0 };
    std::optional<std::string> groupName;
    std::optional<std::string> login;
    int32_t code { 0 };
    bool useTotp { false };
    std::optional<std::string> name;
    std::optional<std::string> info;
    std::optional<std::string> phone;
    int32_t rights { 0 };
    int32_t contentAccess { 0 };
    std::optional<std::string> token;
    int32_t consoleConnections { 0 };
    std::optional<std::string> date;

    bool isNew() const { return id == 0; }
    bool isAdmin() const;
    bool isPublic() const;
    // Some catalogue item, or else some playlist of the full list, is owned by this account.
    bool hasOwningContent() const;
    bool IsRightSet(int32_t right) const { return (rights & right) != 0; }

    std::string Serialize() const;
    Json ToJson() const;
    // Throws nlohmann::json exceptions for text that is not a JSON object of the record.
    static std::shared_ptr<User> Deserialize(std::string_view json);

    // The token form, built once: later calls give the first text even when id or token changed.
    const std::string& SerializeToken();

    // The guest account of the login screen: "Гость", an empty token, the group of all users, rights 5.
    static std::shared_ptr<User> Guest();

    // --- The stored record "User" in the encrypted record store.
    // False and null when there is no record, an empty one, or one that cannot be read (that text is
    // left in the store and logged by its size only).
    static bool StorageRead(std::shared_ptr<User>& user);
    bool StorageSave() const;
    static void StorageDelete();

private:
    std::optional<std::string> _apiToken;
};

} // namespace podium
