// The presenter demo runs the app's main job as a user would see it: a real content server on
// 127.0.0.1, the demo and the command-line viewer as separate processes, talking over real sockets.

#include "CatalogueServer.h"
#include "ContentCipher.h"
#include "SampleCatalogue.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace podium::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string ReadText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A child process with its standard output and error in files; killed and reaped when dropped.
class Child {
public:
    Child(const std::vector<std::string>& arguments, const fs::path& output, const fs::path& errors,
        const std::vector<std::string>& extraEnvironment)
        : _output(output)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<char*> argv;
        for (const auto& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        std::vector<std::string> environment(extraEnvironment);
        for (char** entry = environ; *entry; ++entry)
            environment.emplace_back(*entry);
        std::vector<char*> envp;
        for (auto& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        const int failed = ::posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0)
            throw std::runtime_error("cannot start " + arguments[0]);
    }
    ~Child()
    {
        if (_pid > 0 && !_status) {
            ::kill(_pid, SIGTERM);
            int status = 0;
            // A viewer ends on SIGTERM at its next frame; a hung one is killed outright.
            if (!WaitFor(5s, status)) {
                ::kill(_pid, SIGKILL);
                ::waitpid(_pid, &status, 0);
            }
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // The exit code once the process ended within the bound; none when it is still running then.
    std::optional<int> Wait(std::chrono::seconds bound)
    {
        int status = 0;
        if (!_status && WaitFor(bound, status))
            _status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return _status;
    }
    std::string Output() const { return ReadText(_output); }
    bool Running() const { return !_status; }

private:
    bool WaitFor(std::chrono::seconds bound, int& status)
    {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        for (;;) {
            if (::waitpid(_pid, &status, WNOHANG) == _pid)
                return true;
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(20ms);
        }
    }

    pid_t _pid { -1 };
    fs::path _output;
    std::optional<int> _status;
};

// Polls the child's output for a whole line that begins with `prefix` until the bound, or until the
// child has ended without one; the rest of that line. (No std::regex here: compiling one races with the
// content server's own in libstdc++'s shared ctype cache, which ThreadSanitizer reports.)
std::optional<std::string> WaitForLine(
    Child& child, const std::string& prefix, std::chrono::seconds bound, std::string& text)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        const bool ended = child.Wait(0s).has_value();
        text = child.Output();
        for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
            const size_t end = text.find('\n', at);
            if ((at == 0 || text[at - 1] == '\n') && end != std::string::npos)
                return text.substr(at + prefix.size(), end - at - prefix.size());
        }
        if (ended || std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(20ms);
    }
}

// A UDP port nobody holds right now, for the viewer's announcement receiver.
int FreeUdpPort()
{
    const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

class PresenterDemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        _key.fill(0);
        for (size_t index = 0; index < _key.size(); ++index)
            _key[index] = static_cast<uint8_t>(index * 7 + 3);
        contentserver::GenerateSampleCatalogue(_dir.path() / "server", _key);
        WriteKey(_dir.path() / "master.key", _key);
        contentserver::ServerOptions options;
        options.folder = _dir.path() / "server";
        _server = std::make_unique<contentserver::CatalogueServer>(options);
        _server->Start();
    }

    static void WriteKey(const fs::path& path, const contentserver::MasterKey& key)
    {
        std::ofstream(path) << contentserver::Hex(std::vector<uint8_t>(key.begin(), key.end())) << "\n";
    }

    std::unique_ptr<Child> StartPresenter(const fs::path& keyFile, const std::vector<std::string>& extra = {})
    {
        std::vector<std::string> arguments { PODIUM_PRESENTER_DEMO_PATH, "--server", _server->BaseUrl(),
            "--data", (_dir.path() / "presenter").string(), "--link-port", "0", "--link-bind", "127.0.0.1",
            "--no-announce", "--master-key-file", keyFile.string() };
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return std::make_unique<Child>(arguments, _dir.path() / "presenter.out",
            _dir.path() / "presenter.err",
            std::vector<std::string> { "PODIUM_SECURE_PREFS_KEY=scene tests' secret" });
    }

    std::unique_ptr<Child> StartViewer(int linkPort)
    {
        fs::create_directories(_dir.path() / "viewer");
        return std::make_unique<Child>(
            std::vector<std::string> { PODIUM_VIEWER_PATH, "--id", "1", "--presenter", "127.0.0.1", "--port",
                std::to_string(linkPort), "--announce-port", std::to_string(FreeUdpPort()), "--cache",
                (_dir.path() / "viewer").string() },
            _dir.path() / "viewer.out", _dir.path() / "viewer.err", std::vector<std::string> {});
    }

    testsupport::TempDir _dir;
    contentserver::MasterKey _key {};
    std::unique_ptr<contentserver::CatalogueServer> _server;
};

TEST_F(PresenterDemoTest, RunsTheMainJobAgainstTheContentServerAndAViewer)
{
    auto presenter = StartPresenter(_dir.path() / "master.key");
    std::string text;
    const auto port = WaitForLine(*presenter, "link: listening on port ", 60s, text);
    ASSERT_TRUE(port) << text << ReadText(_dir.path() / "presenter.err");
    auto viewer = StartViewer(std::stoi(*port));

    const auto status = presenter->Wait(120s);
    text = presenter->Output();
    ASSERT_TRUE(status.has_value()) << "the presenter demo did not end\n" << text;
    EXPECT_EQ(*status, 0) << text << "\nviewer:\n"
                          << viewer->Output() << ReadText(_dir.path() / "viewer.err");
    for (const char* step : { "start", "login", "catalogue", "tags", "params", "billing", "playlists",
             "download", "decrypt", "viewer", "link", "play", "usage" }) {
        SCOPED_TRACE(step);
        EXPECT_NE(text.find(std::string("\nok ") + step + ": "), std::string::npos) << text;
    }
    EXPECT_NE(text.find("download: 100%"), std::string::npos) << text;
    EXPECT_NE(text.find("presenter-demo: all 13 steps passed"), std::string::npos) << text;

    // The viewer printed the two link messages in the order they were sent.
    const std::string viewerText = viewer->Output();
    const size_t clear = viewerText.find("\nClearScreen ");
    const size_t play = viewerText.find("\nPlayVideo ");
    ASSERT_NE(clear, std::string::npos) << viewerText;
    ASSERT_NE(play, std::string::npos) << viewerText;
    EXPECT_LT(clear, play);
    EXPECT_NE(viewerText.find("autoPlay=true"), std::string::npos) << viewerText;
    // The content player mirrored its pictures and sound to the viewer.
    for (const char* message : { "\nCloseContent", "\nLoadImage ", "\nPlayAudio " }) {
        SCOPED_TRACE(message);
        EXPECT_NE(viewerText.find(message), std::string::npos) << viewerText;
    }
    EXPECT_NE(text.find("Слайдшоу (Slideshow, 360°)"), std::string::npos) << text;

    // The server keeps what add-events delivered: the play event, then its stop event.
    const std::string events = ReadText(_dir.path() / "server" / "state" / "events.jsonl");
    const size_t playEvent = events.find("\"type\":300");
    const size_t stopEvent = events.find("\"type\":301");
    ASSERT_NE(playEvent, std::string::npos) << events;
    ASSERT_NE(stopEvent, std::string::npos) << events;
    EXPECT_LT(playEvent, stopEvent);
}

TEST_F(PresenterDemoTest, AFailedStepEndsTheRunWithItsReasonAndANonZeroStatus)
{
    struct Case {
        const char* name;
        bool wrongKey;
        std::vector<std::string> extra;
        const char* failedLine;
    };
    const Case cases[] = {
        // A master key other than the server's: the picture stays unreadable and the run says so.
        { "wrong master key", true, {}, "FAILED decrypt: " },
        // Nobody joins: the wait for the viewer is bounded.
        { "no viewer", false, { "--timeout", "2" }, "FAILED viewer: no viewer with id 1" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        fs::remove_all(_dir.path() / "presenter");
        fs::path keyFile = _dir.path() / "master.key";
        if (test.wrongKey) {
            contentserver::MasterKey other = _key;
            other[0] ^= 0xff;
            keyFile = _dir.path() / "other.key";
            WriteKey(keyFile, other);
        }
        auto presenter = StartPresenter(keyFile, test.extra);
        const auto status = presenter->Wait(120s);
        const std::string text = presenter->Output();
        ASSERT_TRUE(status.has_value()) << text;
        EXPECT_EQ(*status, 1) << text;
        EXPECT_NE(text.find(test.failedLine), std::string::npos) << text;
        EXPECT_EQ(text.find("steps passed"), std::string::npos) << text;
        // Nothing after the failed step ran.
        EXPECT_EQ(text.find("\nok usage: "), std::string::npos) << text;
    }
}

} // namespace
} // namespace podium::testing
