/*
 * Builds the JSON body of a login request from the caller's credentials and the engine's device
 * id. Serialising does not consult GetInstallId, which keeps its own value in the encrypted store.
 */
#include "content/accounts/Login.h"

#include "content/accounts/Guid.h"
#include "engine/platform/DeviceId.h"
#include "engine/prefs/SecurePrefs.h"
#include "foundation/Json.h"

namespace podium {

Login::Login(std::optional<std::string> login, int32_t code, std::optional<std::string> token,
    std::optional<std::string> totpCode)
    : deviceId(engine::DeviceId::Get())
    , login(std::move(login))
    , code(code)
    , token(std::move(token))
    , totpCode(std::move(totpCode))
{
}

std::string Login::Serialize() const
{
    Json object = Json::object();
    object["device_id"] = ToJson(deviceId);
    object["install_id"] = ToJson(installId);
    object["login"] = ToJson(login);
    object["code"] = code;
    object["token"] = ToJson(token);
    object["totp_code"] = ToJson(totpCode);
    return object.dump();
}

std::string Login::GetInstallId()
{
    // A stored id wins, so later runs of the same installation get the id that the first call made
    // and stored here.
    if (auto stored = engine::SecurePrefs::TryGetString(INSTALL_ID_KEY))
        return *stored;
    std::string installId = Guid::NewGuid();
    engine::SecurePrefs::SetString(INSTALL_ID_KEY, installId);
    return installId;
}

} // namespace podium
