#pragma once

#include "engine/core/Clock.h"
#include "engine/core/Scene.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace engine {

namespace detail {
class World;
}

// What main() (or the test fixture) tells the engine; the engine knows nothing else of the app.
struct EngineConfig {
    std::string appName { "podium" };
    // The app's data directory; unset: $XDG_DATA_HOME/<appName> (platform module).
    std::optional<std::filesystem::path> dataDirOverride;
    int32_t windowWidth { 1080 };
    int32_t windowHeight { 1920 };
    // Named on/off switches for modules ("touch", "ar.supported", ...); absent reads as the caller's default.
    std::map<std::string, bool> features;

    bool feature(const std::string& name, bool fallback = false) const
    {
        auto found = features.find(name);
        return found == features.end() ? fallback : found->second;
    }
};

enum class Stage : int32_t {
    Earliest, // right after the back ends start (Engine::Start)
    BeforeFirstScene, // just before the first scene's builder runs
};

// The engine instance: the scene, the persistent set, the loop's state, time and the inbox. The thread
// that constructs it is the main thread. One at a time per process; main() and the test fixture
// construct it. Destroying it runs the shutdown hooks (latest first), then destroys the scene and the
// persistent set with their OnDeactivate and OnDestroy.
class Engine {
public:
    explicit Engine(EngineConfig config = {}, std::shared_ptr<Clock> clock = nullptr);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The live engine, or null.
    static Engine* instance();

    const EngineConfig& config() const { return _config; }
    Clock& clock() const { return *_clock; }

    // A hook for a stage that has already run runs at once.
    void AddStartupHook(Stage stage, std::function<void()> hook);
    // Back ends and services that must stop before the scene goes (players, importer workers).
    void AddShutdownHook(std::function<void()> hook);

    // Runs the Earliest hooks; call once the back ends have started.
    void Start();
    // Loads a scene now (not at the end of a frame): the old scene is destroyed, the builder runs in a
    // CreationBatch, then the creation pass. The first load runs the BeforeFirstScene hooks first.
    // Returns false (Error logged) for an unknown name.
    bool LoadSceneNow(const std::string& name);
    void LoadSceneNow(Scene::Builder builder, std::string name = "");

    // The desktop loop: frames at the target rate with steady-clock deltas until Quit. While paused it
    // runs the idle hooks instead (an event pump that notices the window coming back).
    void Run();
    void Quit() { _quit = true; }
    bool quitRequested() const { return _quit; }
    int32_t targetFrameRate() const { return _targetFrameRate; }
    void setTargetFrameRate(int32_t rate) { _targetFrameRate = rate > 0 ? rate : 60; }
    void AddIdleHook(std::function<void()> hook);

    detail::World& world() const { return *_world; }

private:
    EngineConfig _config;
    std::shared_ptr<Clock> _clock;
    std::unique_ptr<detail::World> _world;
    bool _quit { false };
    int32_t _targetFrameRate { 60 };
};

// Forwards to the live engine's AddStartupHook (Error logged without one).
void AddStartupHook(Stage stage, std::function<void()> hook);

} // namespace engine
