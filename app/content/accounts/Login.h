#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace podium {

// The body of the command "login". The device id is the engine's app-specific hash of the machine id,
// so the server never sees the raw machine identifier. Main thread only.
class Login {
public:
    static constexpr const char* INSTALL_ID_KEY = "InstallId";

    Login(std::optional<std::string> login, int32_t code, std::optional<std::string> token,
        std::optional<std::string> totpCode);

    std::optional<std::string> deviceId;
    std::optional<std::string> installId; // never set: written as null
    std::optional<std::string> login;
    int32_t code { 0 };
    std::optional<std::string> token;
    std::optional<std::string> totpCode;

    std::string Serialize() const;

    // The installation id kept under "InstallId" in the encrypted record store, made and stored on
    // first use.
    static std::string GetInstallId();
};

} // namespace podium
