/*
 * Keeps one process-wide record of the app's name, paths, frame rate and quit flag, and brings the
 * preference stores up and down around a run. Start fills the record, creates the data directory,
 * opens Prefs under it and then configures SecurePrefs; Stop closes them again. The name and path
 * getters also work before Start, since they fill in a default on first use. Frame rate and quit
 * requests are stored here and also passed to the live Engine when there is one.
 */
#include "engine/platform/App.h"

#include "engine/core/Engine.h"
#include "engine/core/LogSink.h"
#include "engine/prefs/Prefs.h"
#include "engine/prefs/SecurePrefs.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace engine {

namespace {

struct AppState {
    bool started { false };
    std::string appName;
    std::filesystem::path dataDir;
    // Empty until Start is given a folder or resourceDir() is first called; from then on the value
    // is kept.
    std::optional<std::filesystem::path> resourceDir;
    int32_t frameRate { App::DefaultFrameRate };
    bool quitRequested { false };
};

AppState& State()
{
    static AppState state;
    return state;
}

// An environment path counts only when it is absolute, as the XDG base directory rules say.
std::optional<std::filesystem::path> AbsoluteFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return std::nullopt;
    std::filesystem::path path(value);
    if (!path.is_absolute())
        return std::nullopt;
    return path;
}

// Tries HOME, then the user's entry in the password database, which may be missing, and at last
// the temporary directory, so the caller gets some path in each case.
std::filesystem::path HomeDir()
{
    if (auto home = AbsoluteFromEnvironment("HOME"))
        return *home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return std::filesystem::temp_directory_path();
}

// The folder "resources" beside the running program, where the build copies the app's resource files.
std::filesystem::path ResourcesBesideProgram()
{
    std::error_code error;
    // The link names the running executable whatever the working directory is. The error_code form
    // reports a failure without throwing, and the working directory then stands in.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || program.empty())
        return std::filesystem::current_path(error) / App::ResourceFolderName;
    return program.parent_path() / App::ResourceFolderName;
}

} // namespace

std::filesystem::path App::ResolveDataDir(
    std::string_view appName, const std::optional<std::filesystem::path>& configured)
{
    // An empty configured path counts as not configured.
    if (configured && !configured->empty())
        return *configured;
    // A relative value is accepted here and resolved against the working directory, whereas a
    // relative XDG_DATA_HOME is ignored.
    if (const char* value = std::getenv(DataDirVariable); value && *value)
        return std::filesystem::absolute(value);
    // For the name "demo", XDG_DATA_HOME=/srv/data gives /srv/data/demo; with it unset and
    // HOME=/home/u the result is /home/u/.local/share/demo.
    if (auto dataHome = AbsoluteFromEnvironment("XDG_DATA_HOME"))
        return *dataHome / appName;
    return HomeDir() / ".local" / "share" / appName;
}

bool App::Start(const AppConfig& config)
{
    auto& state = State();
    state.appName = config.appName.empty() ? std::string(PODIUM_APP_NAME) : config.appName;
    state.dataDir = ResolveDataDir(state.appName, config.dataDir);
    if (config.resourceDir)
        state.resourceDir = *config.resourceDir;
    state.quitRequested = false;
    // Set before the steps that can fail, so Stop still does its closing work after a Start that
    // returned false.
    state.started = true;
    std::error_code error;
    std::filesystem::create_directories(state.dataDir, error);
    if (error || !std::filesystem::is_directory(state.dataDir)) {
        LogSink::Error("[App] Cannot create the data directory " + state.dataDir.string() + " ["
            + error.message() + "]");
        return false;
    }
    const bool prefsOpen = Prefs::Open(state.dataDir / "prefs");
    // Runs even when Prefs did not open; the return value reports on Prefs alone.
    SecurePrefs::Configure(config.securePrefsKey);
    return prefsOpen;
}

void App::Stop()
{
    if (!State().started)
        return;
    Prefs::Close();
    SecurePrefs::ResetForTesting();
    State().started = false;
}

bool App::isStarted()
{
    return State().started;
}

const std::filesystem::path& App::dataDir()
{
    // The path is resolved once and then kept, so later changes to the environment do not move it.
    // It is only named here; Start is what creates the directory.
    auto& state = State();
    // Code that runs before the back end starts (a test of one class) still gets a sound location
    // rather than the working directory.
    if (state.dataDir.empty())
        state.dataDir = ResolveDataDir(state.appName.empty() ? PODIUM_APP_NAME : state.appName);
    return state.dataDir;
}

const std::filesystem::path& App::resourceDir()
{
    auto& state = State();
    if (!state.resourceDir)
        state.resourceDir = ResourcesBesideProgram();
    return *state.resourceDir;
}

const std::string& App::appName()
{
    auto& state = State();
    if (state.appName.empty())
        state.appName = PODIUM_APP_NAME;
    return state.appName;
}

std::string App::version()
{
    return PODIUM_APP_VERSION;
}

std::string App::identifier()
{
    return PODIUM_APP_IDENTIFIER;
}

bool App::Start(const EngineConfig& config)
{
    AppConfig appConfig;
    appConfig.appName = config.appName;
    appConfig.dataDir = config.dataDirOverride;
    return Start(appConfig);
}

int32_t App::frameRate()
{
    if (auto* engine = Engine::instance())
        return engine->targetFrameRate();
    return State().frameRate;
}

void App::setFrameRate(int32_t framesPerSecond)
{
    // Zero or less would stop the pacing altogether; keep the default instead.
    const int32_t rate = framesPerSecond > 0 ? framesPerSecond : DefaultFrameRate;
    // Stored even while an Engine is live, so frameRate() can answer once there is none. A request
    // of 0 or -5 stores 60.
    State().frameRate = rate;
    if (auto* engine = Engine::instance())
        engine->setTargetFrameRate(rate);
}

void App::Quit()
{
    // The flag stays set until the next Start or reset, so a request made without an Engine can
    // still be seen through quitRequested().
    State().quitRequested = true;
    if (auto* engine = Engine::instance())
        engine->Quit();
}

bool App::quitRequested()
{
    return State().quitRequested;
}

void App::ResetForTesting()
{
    State() = AppState {};
}

} // namespace engine
