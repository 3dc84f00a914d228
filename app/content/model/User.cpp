/*
 * Converts an account to and from JSON through one field table and keeps it in SecurePrefs under a
 * single key. StorageSave writes the text that StorageRead later parses. That text includes the
 * account's token, so it must stay out of the log. The role checks compare the group id with the
 * built-in groups and do not look at `rights`.
 */
#include "content/model/User.h"

#include "content/model/ContentResolver.h"
#include "content/model/Entity.h"
#include "content/model/Group.h"
#include "engine/prefs/SecurePrefs.h"
#include "foundation/Globals.h"
#include "foundation/Log.h"

#include <tuple>

namespace podium {

namespace {

// The members an account is written and read with, in the written order.
constexpr std::tuple UserFields {
    JsonField { "id", &User::id },
    JsonField { "group_id", &User::groupId },
    JsonField { "group_name", &User::groupName },
    JsonField { "login", &User::login },
    JsonField { "code", &User::code },
    JsonField { "use_totp", &User::useTotp },
    JsonField { "name", &User::name },
    JsonField { "info", &User::info },
    JsonField { "phone", &User::phone },
    JsonField { "rights", &User::rights },
    JsonField { "content_access", &User::contentAccess },
    JsonField { "token", &User::token },
    JsonField { "console_connections", &User::consoleConnections },
    JsonField { "date", &User::date },
};

} // namespace

std::string ApiToken::Serialize() const
{
    Json object = Json::object();
    object["id"] = id;
    object["token"] = podium::ToJson(token);
    return object.dump();
}

bool User::isAdmin() const
{
    return groupId == Group::ID_ADMINS;
}

bool User::isPublic() const
{
    return groupId == Group::ID_PUBLIC;
}

bool User::hasOwningContent() const
{
    ContentResolver* stores = ContentResolver::current();
    // Also false when no resolver is installed, so false does not prove that the user owns
    // nothing.
    return stores && stores->HasOwnedBy(id);
}

Json User::ToJson() const
{
    Json object = Json::object();
    WriteFields(object, *this, UserFields);
    return object;
}

std::string User::Serialize() const
{
    return ToJson().dump();
}

std::shared_ptr<User> User::Deserialize(std::string_view json)
{
    const Json object = Json::parse(json);
    if (!object.is_object())
        throw std::invalid_argument(
            std::string("An account must be a JSON object, not ") + object.type_name());
    auto user = std::make_shared<User>();
    ReadFields(object, *user, UserFields);
    return user;
}

// Builds the text on the first call and returns the kept copy while `_apiToken` is set, so `id`
// and `token` must be final before that call. The reference points into this object and must not
// outlive it.
const std::string& User::SerializeToken()
{
    if (!_apiToken)
        _apiToken = ApiToken { id, token }.Serialize();
    return *_apiToken;
}

std::shared_ptr<User> User::Guest()
{
    auto guest = std::make_shared<User>();
    guest->name = "Гость";
    guest->token = "";
    // In this group both isAdmin() and isPublic() are false.
    guest->groupId = Group::ID_ALL;
    guest->rights = 5;
    return guest;
}

bool User::StorageRead(std::shared_ptr<User>& user)
{
    // Cleared first so that every false return leaves the caller with a null user.
    user.reset();
    const std::string text = engine::SecurePrefs::GetString(STORAGE_KEY);
    // Empty text counts as no stored account: nothing is logged or moved aside.
    if (text.empty())
        return false;
    // Malformed JSON and the invalid_argument for a non-object both arrive as std::exception.
    // Deserialize throws before the assignment, so `user` stays null.
    try {
        user = Deserialize(text);
        return true;
    } catch (const std::exception&) {
        // The text holds a token: only its size goes to the log. It is kept aside, never overwritten.
        if (Log::canError)
            Log::Error(
                "[User] The stored account cannot be read [" + std::to_string(text.size()) + " bytes]");
        engine::SecurePrefs::MoveAside(STORAGE_KEY);
        return false;
    }
}

bool User::StorageSave() const
{
    return engine::SecurePrefs::SetString(STORAGE_KEY, Serialize());
}

void User::StorageDelete()
{
    engine::SecurePrefs::DeleteKey(STORAGE_KEY);
}

} // namespace podium
