#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine::desktop {

// What a desktop program runs: its engine configuration, its window's title, set-up work and its first
// scene (a registered name, or a builder when the name is empty).
struct DesktopApp {
    EngineConfig config;
    std::string windowTitle { "Podium" };
    // Runs once the engine, platform services, window, renderer and fonts are up, before Engine::Start
    // and the first scene: register scenes, add start-up and shutdown hooks, install factories.
    std::function<void(Engine& engine)> setup;
    std::string firstScene;
    Scene::Builder firstSceneBuilder;
};

// The command line the desktop back end understands; everything else is left to the program.
struct DesktopOptions {
    // --screenshot FILE: write the window to a PNG after `frames` frames, then quit.
    std::optional<std::filesystem::path> screenshot;
    // --frames N: with --screenshot the frame to capture (default 5); alone, quit after N frames.
    std::optional<int32_t> frames;
    // --frame-stats: print the frames' work time (everything but the wait for the next frame) at exit.
    bool frameStats { false };
    // Arguments not taken above, in order (argv[0] excluded).
    std::vector<std::string> rest;
    // Set when an option was malformed (a missing or bad value).
    std::optional<std::string> error;

    static DesktopOptions Parse(int argc, char** argv);
};

// Runs a desktop program: SDL video, the window with its GL 3.3 context (the configured size, shrunk with
// its aspect kept when the display is smaller), the Engine (this thread becomes the main thread),
// platform services, input, the GL renderer, SDL_ttf font metrics, the native texture library's GL
// uploads; then `setup`, Engine::Start, the first scene and the frame loop until App::Quit or the window
// closes. Returns the process exit code: 0, 1 when the window or the first scene could not be made (the
// reason logged), 2 for a malformed command line.
int RunDesktop(DesktopApp app, int argc, char** argv);

} // namespace engine::desktop
