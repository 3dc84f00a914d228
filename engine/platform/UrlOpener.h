#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Opening a link ("tel:", "https:") on the desktop: the request is logged and recorded for tests.
// It never starts a program or a shell, so no text from a server or a user can become a command.
// Main thread only.
class UrlOpener {
public:
    static void OpenUrl(std::string_view url);
    static const std::vector<std::string>& openedUrls();
    static void ResetForTesting();
};

// The vibration motor stand-in: calls are recorded and have no effect. Main thread only.
class Haptics {
public:
    static void setEnabled(bool enabled);
    static bool enabled();
    static void LightImpact();
    // Light impacts asked for while enabled.
    static int32_t lightImpactCount();
    static void ResetForTesting();
};

} // namespace engine
