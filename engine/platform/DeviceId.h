#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// A stable identifier of this install that reveals nothing of the machine: 32 lower-case hex digits,
// the first 16 bytes of HMAC-SHA256 keyed with the app identifier over the systemd machine id. Another
// app on the same machine gets another id. Without a machine id, a random id is made once and kept in
// Prefs under "engine.deviceId". Main thread only.
class DeviceId {
public:
    static std::string Get();

    // The id a machine id gives, for a given app identifier.
    static std::string FromMachineId(std::string_view machineId, std::string_view appIdentifier);

    static void SetMachineIdPathForTesting(std::filesystem::path path);
    static void ResetForTesting();

    static constexpr const char* PrefsKey = "engine.deviceId";
};

} // namespace engine
