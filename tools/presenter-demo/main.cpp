// podium-presenter-demo: the presenter's main job without a window, against a running content server
// and viewer. Prints one line per step and exits non-zero at the first step that fails.

#include "PresenterDemo.h"

#include <climits>
#include <iostream>
#include <optional>
#include <string>

namespace {

// Goes to standard error, so standard output carries nothing but the step lines. The numbers in
// this text are written out by hand, so a changed default in DemoOptions has to be changed here
// too.
void Usage()
{
    std::cerr
        << "usage: podium-presenter-demo --server URL --data DIR [--phone LOGIN] [--viewer-id N]\n"
           "                             [--link-port TCP] [--announce-port UDP] [--no-announce]\n"
           "                             [--link-bind ADDR] [--master-key-file PATH] [--timeout SECONDS]\n"
           "  --server URL          the content server's base URL (its \"listening:\" line)\n"
           "  --data DIR            the app's data directory for this run\n"
           "  --phone LOGIN         the account to sign in with (default 7-9990000001)\n"
           "  --viewer-id N         the viewer to accept (default 1)\n"
           "  --link-port TCP       the presenter's link port (default 5432; 0: any free port)\n"
           "  --announce-port UDP   where the presenter announces itself (default 4321)\n"
           "  --no-announce         do not announce on the local network\n"
           "  --link-bind ADDR      the link's listening address (default 0.0.0.0)\n"
           "  --master-key-file P   the content master key (default: PODIUM_CONTENT_MASTER_KEY_FILE)\n"
           "  --timeout SECONDS     the longest wait of one step (default 30)\n";
}

// Accepts text only when the whole of it is one number within the two limits, both included. stoll
// stops at the first character it cannot use, so "12x" gives 12 with used at 2 against a length of
// 3 and is refused. Text without digits, or too large for long long, makes it throw, which ends in
// the same empty result.
std::optional<int32_t> ParseNumber(const std::string& text, int32_t lowest, int32_t highest)
{
    try {
        std::size_t used = 0;
        const long long value = std::stoll(text, &used);
        if (used != text.size() || value < lowest || value > highest)
            return std::nullopt;
        return static_cast<int32_t>(value);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// An empty result stands for a request for help as well as for a mistake; a mistake has already
// printed its reason by then. An option given twice keeps its last value.
std::optional<podium::demo::DemoOptions> Parse(int argc, char** argv)
{
    podium::demo::DemoOptions options;
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        // Options that stand alone come before the test for a following value, or --no-announce as
        // the last argument would be refused.
        if (argument == "--no-announce") {
            options.announce = false;
            continue;
        }
        if (argument == "--help" || argument == "-h")
            return std::nullopt;
        if (index + 1 >= argc) {
            std::cerr << "podium-presenter-demo: " << argument << " needs a value\n";
            return std::nullopt;
        }
        // Moving index here keeps the loop from reading the value as an option. The value is taken
        // as it stands, even when it begins with dashes.
        const std::string value = argv[++index];
        auto number = [&](int32_t lowest, int32_t highest) -> std::optional<int32_t> {
            auto parsed = ParseNumber(value, lowest, highest);
            if (!parsed)
                std::cerr << "podium-presenter-demo: " << argument << " takes a number from " << lowest
                          << " to " << highest << ", not \"" << value << "\"\n";
            return parsed;
        };
        if (argument == "--server") {
            options.serverUrl = value;
        } else if (argument == "--data") {
            options.dataDir = value;
        } else if (argument == "--phone") {
            options.phone = value;
        } else if (argument == "--link-bind") {
            options.linkBindAddress = value;
        } else if (argument == "--master-key-file") {
            options.masterKeyFile = value;
        } else if (argument == "--viewer-id") {
            auto parsed = number(0, INT32_MAX);
            if (!parsed)
                return std::nullopt;
            options.viewerId = *parsed;
        } else if (argument == "--link-port") {
            auto parsed = number(0, 65535);
            if (!parsed)
                return std::nullopt;
            options.linkPort = *parsed;
        } else if (argument == "--announce-port") {
            // Unlike the link port, 0 is refused: an announcement needs a definite port to go to.
            auto parsed = number(1, 65535);
            if (!parsed)
                return std::nullopt;
            options.announcePort = *parsed;
        } else if (argument == "--timeout") {
            auto parsed = number(1, 3600);
            if (!parsed)
                return std::nullopt;
            options.stepTimeout = std::chrono::seconds(*parsed);
        } else {
            std::cerr << "podium-presenter-demo: unknown option " << argument << "\n";
            return std::nullopt;
        }
    }
    // Checked after the loop, so the options may come in any order; an empty value for either
    // counts as missing.
    if (options.serverUrl.empty() || options.dataDir.empty()) {
        std::cerr << "podium-presenter-demo: --server and --data are required\n";
        return std::nullopt;
    }
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    const auto options = Parse(argc, argv);
    if (!options) {
        Usage();
        return 2;
    }
    // endl flushes each line, so a program reading through a pipe sees a step as soon as it is
    // reported. Exit code 2 is kept for the command line; 0 and 1 come from the run.
    return podium::demo::RunPresenterDemo(
        *options, [](const std::string& line) { std::cout << line << std::endl; });
}
