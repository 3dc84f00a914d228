// engine-demo drawn by the GL back end under a private Xvfb (Mesa's software GL): the screenshot shows the
// panels where the layout put them (so y runs up from the bottom), the mask's clip, the group's fade, the
// label's glyphs and the two camera views. A few pixels are checked, not a golden image.
#include "engine/render/Texture.h"
#include "support/Skip.h"
#include "support/TempDir.h"
#include "support/XServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::FindProgram;
using testsupport::Spawn;
using testsupport::WaitFor;
using testsupport::XServer;

constexpr int RunTimeoutMs = 120000;

struct Rgb {
    int r, g, b;
};

class EngineDemoScreenshot : public ::testing::Test {
protected:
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

    testsupport::TempDir _temp;
    const fs::path _directory = _temp.path();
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
