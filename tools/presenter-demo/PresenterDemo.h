#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace podium::demo {

struct DemoOptions {
    // The content server's base URL, as its "listening:" line prints it.
    std::string serverUrl;
    // The app's data directory for this run (preferences, encrypted records, content cache).
    std::filesystem::path dataDir;
    // The account that signs in through the simulated confirmation call.
    std::string phone { "7-9990000001" };
    int32_t viewerId { 1 };
    // The presenter's link: 0 takes any free port (printed on the "link:" line).
    int32_t linkPort { 5432 };
    int32_t announcePort { 4321 };
    bool announce { true };
    std::string linkBindAddress { "0.0.0.0" };
    // A file holding the content master key as text; unset: the environment (see Cryptor).
    std::optional<std::filesystem::path> masterKeyFile;
    // The longest any one step may wait for the server, the downloads or the viewer.
    std::chrono::seconds stepTimeout { 30 };
};

// Runs the presenter's main job without a window, on the app's own main scene and stores: sign in,
// load the catalogue, tags, parameters, billing and playlists, download the first playlist into the
// cache, decipher one enciphered picture, accept the viewer, send it link messages and upload a usage
// event. Prints one line per step through `print`; returns 0 when every step passed, 1 at the first
// failed step (its line names the reason). Owns the engine for the run: one at a time per process.
int RunPresenterDemo(const DemoOptions& options, const std::function<void(const std::string&)>& print);

} // namespace podium::demo
