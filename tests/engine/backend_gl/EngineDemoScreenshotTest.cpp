// engine-demo drawn by the GL back end under a private Xvfb (Mesa's software GL): the screenshot shows the
// panels where the layout put them (so y runs up from the bottom), the mask's clip, the group's fade, the
// label's glyphs and the two camera views. A few pixels are checked, not a golden image.
#include "engine/render/Texture.h"
#include "support/Skip.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int StartTimeoutMs = 20000;
constexpr int RunTimeoutMs = 120000;

struct Rgb {
    int r, g, b;
};

std::optional<fs::path> FindProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string directories = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= directories.size()) {
        const size_t end = directories.find(':', start);
        const fs::path candidate = fs::path(directories.substr(start, end - start)) / name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return std::nullopt;
}

// Waits for the child to end within the bound; its exit code, or nullopt when it did not end (it is then
// killed).
std::optional<int> WaitFor(pid_t child, int timeoutMs)
{
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    if (pidfd >= 0) {
        pollfd watch { pidfd, POLLIN, 0 };
        const int ready = poll(&watch, 1, timeoutMs);
        close(pidfd);
        if (ready <= 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            return std::nullopt;
        }
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return std::nullopt;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
    const posix_spawn_file_actions_t* actions = nullptr)
{
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The extra entries replace inherited ones of the same name.
    std::vector<std::string> environment = extraEnvironment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string inherited = *entry;
        const std::string name = inherited.substr(0, inherited.find('=') + 1);
        bool replaced = false;
        for (const auto& extra : extraEnvironment)
            replaced = replaced || extra.rfind(name, 0) == 0;
        if (!replaced)
            environment.push_back(inherited);
    }
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t child = -1;
    if (posix_spawn(&child, argv[0], actions, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return child;
}

// A private X server on a display it picks itself; stopped at the end.
class XServer {
public:
    // Empty reason: started.
    std::string Start()
    {
        auto program = FindProgram("Xvfb");
        if (!program)
            return "Xvfb is not installed";
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return "no pipe for Xvfb's display number";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        _pid = Spawn(
            { program->string(), "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp" }, {},
            &actions);
        posix_spawn_file_actions_destroy(&actions);
        close(pipeEnds[1]);
        if (_pid < 0) {
            close(pipeEnds[0]);
            return "Xvfb could not be started";
        }
        // Xvfb writes the display number once it accepts clients.
        std::string number;
        pollfd watch { pipeEnds[0], POLLIN, 0 };
        while (number.find('\n') == std::string::npos && poll(&watch, 1, StartTimeoutMs) > 0) {
            char buffer[16];
            const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
            if (got <= 0)
                break;
            number.append(buffer, static_cast<size_t>(got));
        }
        close(pipeEnds[0]);
        if (number.empty() || number.find('\n') == std::string::npos)
            return "Xvfb did not report a display";
        number.erase(number.find('\n'));
        _display = ":" + number;
        return {};
    }

    ~XServer()
    {
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            if (!WaitFor(_pid, StartTimeoutMs))
                kill(_pid, SIGKILL);
        }
    }

    const std::string& display() const { return _display; }

private:
    pid_t _pid { -1 };
    std::string _display;
};

class EngineDemoScreenshot : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/podium-demo-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        _directory = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(_directory, ignored);
    }

    std::optional<int> RunDemo(const std::string& display, const std::vector<std::string>& arguments)
    {
        std::vector<std::string> command { ENGINE_DEMO_PATH };
        command.insert(command.end(), arguments.begin(), arguments.end());
        const pid_t child = Spawn(command,
            { "DISPLAY=" + display, "LIBGL_ALWAYS_SOFTWARE=1", "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                "PODIUM_DATA_DIR=" + (_directory / "data").string(),
                // Under the sanitizers, Mesa and D-Bus keep allocations to the end of the process; the
                // leak check is left to the in-process tests, every other check stays on.
                "LSAN_OPTIONS=detect_leaks=0" });
        if (child < 0)
            return std::nullopt;
        return WaitFor(child, RunTimeoutMs);
    }

    fs::path _directory;
};

Rgb PixelAt(const engine::Texture& picture, int x, int y)
{
    const auto pixels = picture.pixels();
    const size_t at
        = (static_cast<size_t>(y) * static_cast<size_t>(picture.width()) + static_cast<size_t>(x)) * 4;
    return { pixels[at], pixels[at + 1], pixels[at + 2] };
}

void ExpectNear(const engine::Texture& picture, const char* what, int x, int y, Rgb expected)
{
    SCOPED_TRACE(what);
    const Rgb seen = PixelAt(picture, x, y);
    constexpr int Tolerance = 12;
    EXPECT_NEAR(seen.r, expected.r, Tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(seen.g, expected.g, Tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(seen.b, expected.b, Tolerance) << "at " << x << "," << y;
}

TEST_F(EngineDemoScreenshot, ShowsPanelsMaskFadeTextAndBothCameraViews)
{
    if (!FindProgram("Xvfb"))
        PODIUM_SKIP_FOR_MISSING_PACKAGE("xvfb");
    XServer server;
    if (const std::string reason = server.Start(); !reason.empty())
        GTEST_SKIP() << "no X server could start, so the GL back end cannot be shown: " << reason;

    const fs::path shot = _directory / "out.png";
    const auto exitCode = RunDemo(server.display(), { "--screenshot", shot.string(), "--frames", "5" });
    ASSERT_TRUE(exitCode.has_value()) << "engine-demo did not finish";
    ASSERT_EQ(*exitCode, 0);
    ASSERT_TRUE(fs::exists(shot));
    EXPECT_FALSE(fs::exists(shot.string() + ".part"));

    std::ifstream file(shot, std::ios::binary);
    const std::vector<uint8_t> bytes(
        (std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto picture = engine::Texture::Create(1, 1, engine::TextureFormat::RGBA8);
    ASSERT_TRUE(picture->Decode(bytes));
    ASSERT_EQ(picture->width(), 960);
    ASSERT_EQ(picture->height(), 540);

    // Coordinates from the bottom-left, as the demo lays out its panels.
    ExpectNear(*picture, "red panel above the green one", 144, 375, { 219, 61, 51 });
    ExpectNear(*picture, "green panel", 144, 265, { 51, 179, 82 });
    ExpectNear(*picture, "button", 60, 125, { 242, 173, 38 });
    ExpectNear(*picture, "header", 900, 495, { 41, 51, 82 });
    ExpectNear(*picture, "background", 450, 20, { 26, 28, 36 });
    // The stripe is twice the mask's width: outside the mask only the background shows.
    ExpectNear(*picture, "stripe clipped by the mask", 280, 60, { 26, 28, 36 });
    ExpectNear(*picture, "half-faded stripe inside the mask", 144, 55, { 166, 38, 171 });

    // The greeting's glyphs are white on the header.
    int bright = 0;
    for (int y = 450; y < 540; ++y) {
        for (int x = 24; x < 624; ++x) {
            const Rgb pixel = PixelAt(*picture, x, y);
            bright += (pixel.r > 200 && pixel.g > 200 && pixel.b > 200) ? 1 : 0;
        }
    }
    EXPECT_GT(bright, 1500) << "the greeting's text is missing";

    // The camera views show their pictures, not the background or black.
    for (auto [x, y] :
        { std::pair { 450, 240 }, std::pair { 350, 400 }, std::pair { 700, 290 }, std::pair { 900, 250 } }) {
        const Rgb pixel = PixelAt(*picture, x, y);
        SCOPED_TRACE(::testing::Message() << "view pixel at " << x << "," << y);
        EXPECT_GT(std::max({ pixel.r, pixel.g, pixel.b }), 90);
    }
}

TEST_F(EngineDemoScreenshot, PlaysAClipInTheFlatViewThroughTheMediaBackEnd)
{
    auto encoder = FindProgram("ffmpeg");
    if (!encoder)
        PODIUM_SKIP_FOR_MISSING_PACKAGE("ffmpeg");
    if (!FindProgram("Xvfb"))
        PODIUM_SKIP_FOR_MISSING_PACKAGE("xvfb");
    XServer server;
    if (const std::string reason = server.Start(); !reason.empty())
        GTEST_SKIP() << "no X server could start, so the GL back end cannot be shown: " << reason;

    const fs::path clip = _directory / "clip.mp4";
    const pid_t making
        = Spawn({ encoder->string(), "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    "testsrc=size=320x180:rate=30:duration=1", "-pix_fmt", "yuv420p", clip.string() },
            {});
    ASSERT_GT(making, 0);
    ASSERT_EQ(WaitFor(making, RunTimeoutMs), 0);

    const fs::path shot = _directory / "video.png";
    const auto exitCode = RunDemo(
        server.display(), { "--video", clip.string(), "--screenshot", shot.string(), "--frames", "30" });
    ASSERT_TRUE(exitCode.has_value()) << "engine-demo did not finish";
    EXPECT_EQ(*exitCode, 0);
    EXPECT_TRUE(fs::exists(shot));
}

TEST_F(EngineDemoScreenshot, RefusesAMalformedCommandLineBeforeOpeningAWindow)
{
    for (const std::vector<std::string>& arguments : { std::vector<std::string> { "--frames", "zero" },
             std::vector<std::string> { "--frames", "0" }, std::vector<std::string> { "--screenshot" } }) {
        SCOPED_TRACE(arguments.front() + (arguments.size() > 1 ? " " + arguments[1] : ""));
        // No display: the refusal comes before any window is asked for.
        const auto exitCode = RunDemo(":invalid", arguments);
        ASSERT_TRUE(exitCode.has_value());
        EXPECT_EQ(*exitCode, 2);
    }
}

} // namespace
