#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct EngineConfig;

// What the back end passes to App::Start, taken from the engine's configuration.
struct AppConfig {
    // Names the data directory under the user's data home.
    std::string appName;
    // Replaces every other choice of data directory (tests, the demo).
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::filesystem::path> resourceDir;
    // The encrypted store's secret; when empty the environment may give one (SecurePrefs::Configure).
    std::optional<std::string> securePrefsKey;
};

// The application's identity and paths. Start runs once as the back end starts, before any scene:
// it chooses and creates the data directory, opens the preferences under it and configures the
// encrypted store; Stop saves them. Main thread only.
class App {
public:
    static bool Start(const AppConfig& config);
    // The engine's configuration; the encrypted store's secret then comes from the environment.
    static bool Start(const EngineConfig& config);
    static void Stop();
    static bool isStarted();

    // The data directory: the configured override, else $PODIUM_DATA_DIR, else
    // $XDG_DATA_HOME/<appName>, else ~/.local/share/<appName>.
    static std::filesystem::path ResolveDataDir(
        std::string_view appName, const std::optional<std::filesystem::path>& configured = std::nullopt);

    static const std::filesystem::path& dataDir();
    // The app's read-only resource files: the configured folder, else the folder ResourceFolderName
    // beside the running program, where the build copies them.
    static const std::filesystem::path& resourceDir();
    static const std::string& appName();
    static std::string version();
    static std::string identifier();
    static bool isEditor() { return false; }
    static bool isMobile() { return false; }

    // The target frame rate the back end paces to (the live Engine's, when there is one).
    static int32_t frameRate();
    static void setFrameRate(int32_t framesPerSecond);

    // Asks the back end (and the live Engine) to end the run after the current frame.
    static void Quit();
    static bool quitRequested();

    static void ResetForTesting();

    static constexpr int32_t DefaultFrameRate = 60;
    static constexpr const char* DataDirVariable = "PODIUM_DATA_DIR";
    static constexpr const char* ResourceFolderName = "resources";
};

} // namespace engine
