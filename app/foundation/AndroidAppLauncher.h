#pragma once

#include <optional>
#include <string>

namespace podium {

// Starts other installed apps through the engine's Android bridge and reads what a launching app
// passed in. An entry of kind App names the bundle id that Launch takes. Every operation catches the
// platform's errors, writes them to the engine's log and answers false or null. Main thread only.
class AndroidAppLauncher {
public:
    // The launch intent's extra that carries the starting app's package name.
    static constexpr const char* CallerPackageExtra = "CALLER_PACKAGE";

    // Starts the app with that package name, telling it this app's identifier; true when it started.
    static bool Launch(const std::string& bundleId);
    // The package name that the app which started this one declared in its launch intent.
    static std::optional<std::string> GetCallerPackage();
    // Whether the named caller may be trusted as one of this publisher's apps.
    static bool VerifyCallerIsTrusted(const std::optional<std::string>& callerPackage);
};

} // namespace podium
