// podium-viewer: joins a presenter on the local network as its viewer, prints every link message it
// receives, and answers the presenter's cache questions from a local folder. Ends on Ctrl-C.

#include "ViewerApp.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "foundation/Log.h"
#include "foundation/ThreadDispatcher.h"
#include "link/ContentViewerClient.h"
#include "link/LinkPorts.h"

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

namespace {

// The only state shared between the signal handler and the engine loop. A handler may portably
// write a volatile sig_atomic_t, and it is never reset, so a stop request cannot be lost.
volatile std::sig_atomic_t g_interrupted = 0;

// Serves both SIGINT and SIGTERM, so the signal number is ignored; a repeated signal just stores 1
// again.
void OnInterrupt(int)
{
    g_interrupted = 1;
}

// Ends the engine's loop once Ctrl-C has been pressed (signal handlers may only set a flag).
class QuitOnInterrupt : public engine::Component {
protected:
    void OnUpdate() override
    {
        // The flag stays set, so Quit is requested again on each further update until the loop
        // ends.
        if (g_interrupted && engine::Engine::instance())
            engine::Engine::instance()->Quit();
    }
};

// The values here apply to options left off the command line. Usage() repeats them as plain text,
// so change both together.
struct Options {
    int32_t viewerId { 1 };
    int32_t port { podium::LinkPorts::Message };
    int32_t announcePort { podium::LinkPorts::Announcement };
    std::string cache { "." };
    // Empty means no address was given, and the viewer relies on announcements alone.
    std::optional<std::string> presenter;
    bool verbose { false };
};

void Usage()
{
    std::cerr << "usage: podium-viewer --id N [--port TCP] [--announce-port UDP] [--cache DIR]\n"
                 "                     [--presenter IPV4] [--verbose]\n"
                 "  --id N              the viewer id the operator types on the presenter (default 1)\n"
                 "  --port TCP          the presenters' link port (default 5432)\n"
                 "  --announce-port UDP the announcement port to listen on (default 4321)\n"
                 "  --cache DIR         the folder whose files answer the cache questions (default .)\n"
                 "  --presenter IPV4    also connect to this presenter without waiting for its announcement\n"
                 "  --verbose           log every frame sent and received\n";
}

// Accepts a number only if the whole text is used and it lies within lowest and highest, both
// included. With "80x", stoll stops after 2 of 3 characters, so the result is empty.
std::optional<int32_t> ParseNumber(const std::string& text, int32_t lowest, int32_t highest)
{
    try {
        std::size_t used = 0;
        // Parsing as long long lets a value such as 3000000000 reach the range check intact
        // instead of being narrowed to 32 bits first.
        const long long value = std::stoll(text, &used);
        if (used != text.size() || value < lowest || value > highest)
            return std::nullopt;
        return value;
    } catch (const std::exception&) {
        // stoll throws on text without a leading number and on values too large for long long;
        // both count as a failed parse.
        return std::nullopt;
    }
}

// Returns empty after printing the reason, and main then adds the usage text. A repeated option
// overwrites the earlier value.
std::optional<Options> Parse(int argc, char** argv)
{
    Options options;
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        const bool hasValue = index + 1 < argc;
        // Handled before the value check because it takes no value and may be the last argument.
        if (argument == "--verbose") {
            options.verbose = true;
            continue;
        }
        if (!hasValue) {
            std::cerr << "podium-viewer: " << argument << " needs a value\n";
            return std::nullopt;
        }
        const std::string value = argv[++index];
        // Stays empty unless a numeric option parses. The text options therefore use continue to
        // skip the check at the end of the loop.
        std::optional<int32_t> number;
        if (argument == "--id") {
            number = ParseNumber(value, 0, INT32_MAX);
            // The 0 is only a filler for a failed parse: the check below then returns, so these
            // options never reach main.
            options.viewerId = number.value_or(0);
        } else if (argument == "--port") {
            number = ParseNumber(value, 1, 65535);
            options.port = number.value_or(0);
        } else if (argument == "--announce-port") {
            number = ParseNumber(value, 1, 65535);
            options.announcePort = number.value_or(0);
        } else if (argument == "--cache") {
            options.cache = value;
            continue;
        } else if (argument == "--presenter") {
            options.presenter = value;
            continue;
        } else {
            std::cerr << "podium-viewer: unknown option " << argument << "\n";
            return std::nullopt;
        }
        if (!number) {
            std::cerr << "podium-viewer: " << argument << " takes a number, not \"" << value << "\"\n";
            return std::nullopt;
        }
    }
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    const auto options = Parse(argc, argv);
    if (!options) {
        Usage();
        // Exit codes: 2 for a bad command line, 1 for an exception, 0 for a normal stop.
        return 2;
    }
    // Installed before the engine starts, so a Ctrl-C during startup is remembered and acted on at
    // the first update.
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    podium::Log::setLevel(options->verbose ? podium::Log::Level::Debug : podium::Log::Level::Info);

    try {
        engine::EngineConfig config;
        config.appName = "podium-viewer";
        engine::Engine engine(config);
        podium::ThreadDispatcher::RegisterStartupHook(engine);
        engine.Start();
        // The callback captures options by reference; that object is declared outside the try
        // block and so outlives the engine.
        engine.LoadSceneNow([&](engine::Scene& scene) {
            auto& object = scene.CreateObject("Viewer");
            auto& client = object.AddComponent<podium::ContentViewerClient>();
            client.port = options->port;
            client.ipBroadcasterPort = options->announcePort;
            auto& app = object.AddComponent<podium::viewer::ViewerApp>();
            app.viewerId = options->viewerId;
            app.cacheFolder = options->cache;
            app.presenterAddress = options->presenter;
            // endl flushes each line, so a program reading through a pipe sees it at once. The
            // notices written here go to stderr, apart from this output.
            app.print = [](const std::string& line) { std::cout << line << std::endl; };
            object.AddComponent<QuitOnInterrupt>();
        });
        std::cerr << "podium-viewer: viewer id " << options->viewerId
                  << ", waiting for a presenter on UDP port " << options->announcePort << "\n";
        // Blocks until QuitOnInterrupt asks the engine to quit.
        engine.Run();
    } catch (const std::exception& failure) {
        std::cerr << "podium-viewer: " << failure.what() << "\n";
        return 1;
    }
    std::cerr << "podium-viewer: stopped\n";
    return 0;
}
