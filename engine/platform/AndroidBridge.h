#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// What a failing framework call throws (the stand-in's version of a Java exception).
class AndroidError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PackageInfo {
    std::string name;
    // Signing certificates, filled only when asked for with AndroidBridge::GetSignatures.
    std::vector<std::string> signatures;
};

class Intent {
public:
    std::string package;
    int32_t flags { 0 };

    void AddFlags(int32_t added) { flags |= added; }
    Intent& PutExtra(std::string name, std::string value);
    std::optional<std::string> GetStringExtra(std::string_view name) const;
    const std::map<std::string, std::string, std::less<>>& extras() const { return _extras; }

    bool operator==(const Intent&) const = default;

private:
    std::map<std::string, std::string, std::less<>> _extras;
};

// The stand-in for the Android framework objects that code written for the phone reaches: the package
// manager, the current activity's intent and activity start, the window's flags and the system
// settings. Tests or configuration fill it; nothing here touches the desktop. A call can be made to
// fail for tests with FailCalls. Main thread only.
class AndroidBridge {
public:
    // Framework constants, with the platform's values.
    static constexpr int32_t GetSignatures = 0x40;
    static constexpr int32_t FlagActivityNewTask = 0x10000000;
    static constexpr int32_t FlagActivityResetTaskIfNeeded = 0x00200000;
    static constexpr int32_t FlagFullscreen = 0x400;
    static constexpr int32_t FlagForceNotFullscreen = 0x800;
    static constexpr int32_t CutoutModeDefault = 0;
    static constexpr int32_t CutoutModeShortEdges = 1;

    // --- Package manager.
    static std::optional<PackageInfo> GetPackageInfo(std::string_view name, int32_t flags);
    static std::optional<Intent> GetLaunchIntent(std::string_view name);
    // --- Activity.
    static void StartActivity(const Intent& intent);
    static std::optional<Intent> currentIntent();
    // --- Window.
    static void AddWindowFlags(int32_t flags);
    static void ClearWindowFlags(int32_t flags);
    static void SetWindowFlags(int32_t flags, int32_t mask);
    static int32_t windowFlags();
    static void setCutoutMode(int32_t mode);
    static int32_t cutoutMode();
    // --- System settings; nullopt when the setting does not exist.
    static std::optional<int32_t> GetInt(std::string_view name);

    // --- Filling and observing.
    // Fills the stand-in from a JSON document:
    // {"packages": [{"name", "signatures": [...], "launchable": bool}], "settings": {"name": int},
    //  "intent": {"flags": int, "extras": {"name": "text"}}}. Unknown members are ignored; a document
    // of the wrong shape changes nothing and logs an Error.
    static bool Configure(std::string_view json);
    // The app's own package (App::identifier()) is installed from the start with one signature.
    static void InstallPackage(PackageInfo info, std::optional<Intent> launchIntent = std::nullopt);
    static void SetCurrentIntent(std::optional<Intent> intent);
    static void SetSetting(std::string name, int32_t value);
    static const std::vector<Intent>& startedActivities();

    enum class Call { GetPackageInfo, GetLaunchIntent, StartActivity, CurrentIntent, Window, Settings };
    // Until cleared (an empty message), every `call` throws AndroidError(message).
    static void FailCalls(Call call, std::string message);

    static void ResetForTesting();

    static constexpr const char* OwnSignature = "desktop-signature";
};

} // namespace engine
