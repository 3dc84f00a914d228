// The window app's content player drawn by the GL back end under a private Xvfb (software GL): a flat
// picture lands on the flat screen the right way round, a top-bottom stereo picture shows its top eye
// only, and a video plays on the flat screen with the controls over it. A few pixels are checked.
#include "engine/render/Texture.h"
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

constexpr int RunTimeoutMs = 120000;

struct Rgb {
    int r, g, b;
};

class PlayerWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string reason = _x.Start();
        if (!reason.empty())
            GTEST_SKIP() << reason;
        _ffmpeg = FindProgram("ffmpeg");
        ASSERT_TRUE(_ffmpeg) << "ffmpeg is not installed";
    }

    // Makes a file with ffmpeg's generators.
    void Make(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> command { _ffmpeg->string(), "-loglevel", "error", "-nostdin", "-y" };
        command.insert(command.end(), arguments.begin(), arguments.end());
        const pid_t child = Spawn(command, {});
        ASSERT_GT(child, 0);
        ASSERT_EQ(WaitFor(child, RunTimeoutMs), 0);
    }

    // Runs the shot tool and reads its screenshot.
    std::shared_ptr<engine::Texture> Shoot(const std::string& name, const std::vector<std::string>& arguments)
    {
        const fs::path png = _directory / (name + ".png");
        std::vector<std::string> command { PODIUM_PLAYER_SHOT_PATH };
        command.insert(command.end(), arguments.begin(), arguments.end());
        command.insert(command.end(), { "--screenshot", png.string(), "--frames", "60" });
        const pid_t child = Spawn(command,
            { "DISPLAY=" + _x.display(), "LIBGL_ALWAYS_SOFTWARE=1", "SDL_VIDEODRIVER=x11",
                "SDL_AUDIODRIVER=dummy", "PODIUM_DATA_DIR=" + (_directory / ("data-" + name)).string(),
                "PODIUM_LINK_ADDRESSES=127.0.0.1", "LSAN_OPTIONS=detect_leaks=0" });
        EXPECT_GT(child, 0);
        EXPECT_EQ(WaitFor(child, RunTimeoutMs), 0);
        std::ifstream file(png, std::ios::binary);
        const std::vector<uint8_t> bytes { std::istreambuf_iterator<char>(file),
            std::istreambuf_iterator<char>() };
        auto picture = engine::Texture::Create(1, 1);
        EXPECT_TRUE(picture->Decode(bytes)) << png;
        return picture;
    }

    // The pixel at a share of the picture's width and height, measured from the top-left.
    static Rgb PixelAt(const engine::Texture& picture, double x, double y)
    {
        const auto pixels = picture.pixels();
        const int column = static_cast<int>(x * picture.width());
        // Rows are stored bottom first.
        const int row = picture.height() - 1 - static_cast<int>(y * picture.height());
        const size_t at
            = (static_cast<size_t>(row) * static_cast<size_t>(picture.width()) + static_cast<size_t>(column))
            * 4;
        return { pixels[at], pixels[at + 1], pixels[at + 2] };
    }
    static bool IsRed(Rgb pixel) { return pixel.r > 200 && pixel.g < 60 && pixel.b < 60; }
    static bool IsBlue(Rgb pixel) { return pixel.b > 200 && pixel.r < 60 && pixel.g < 60; }

    testsupport::TempDir _temp;
    const fs::path _directory = _temp.path();
    testsupport::XServer _x;
    std::optional<fs::path> _ffmpeg;
};

TEST_F(PlayerWindowTest, AFlatPictureFillsTheWidthTheRightWayRound)
{
    // Left half red, right half blue, 2:1.
    const std::string image = (_directory / "halves.png").string();
    Make({ "-f", "lavfi", "-i", "color=c=red:size=1200x600,drawbox=x=600:y=0:w=600:h=600:color=blue:t=fill",
        "-frames:v", "1", image });
    const auto shot = Shoot("flat", { "--image", image });
    ASSERT_GT(shot->width(), 0);
    EXPECT_TRUE(IsRed(PixelAt(*shot, 0.25, 0.5)));
    EXPECT_TRUE(IsBlue(PixelAt(*shot, 0.75, 0.5)));
    // A 2:1 picture across a portrait window leaves the background above and below it.
    EXPECT_FALSE(IsRed(PixelAt(*shot, 0.25, 0.1)));
    EXPECT_FALSE(IsBlue(PixelAt(*shot, 0.75, 0.9)));
}

TEST_F(PlayerWindowTest, ATopBottomStereoPictureShowsItsTopEyeOnly)
{
    // Top half red, bottom half blue: the left eye is the top one.
    const std::string image = (_directory / "stacked.png").string();
    Make({ "-f", "lavfi", "-i", "color=c=red:size=1024x512,drawbox=x=0:y=256:w=1024:h=256:color=blue:t=fill",
        "-frames:v", "1", image });
    const auto shot = Shoot("stereo", { "--image", image, "--stereo", "TB" });
    ASSERT_GT(shot->width(), 0);
    for (double y : { 0.45, 0.5, 0.55 }) {
        SCOPED_TRACE(y);
        EXPECT_TRUE(IsRed(PixelAt(*shot, 0.5, y)));
    }
}

TEST_F(PlayerWindowTest, AVideoPlaysOnTheFlatScreenWithItsControls)
{
    const std::string video = (_directory / "red.mp4").string();
    Make({ "-f", "lavfi", "-i", "color=c=red:size=640x360:rate=25:duration=4", "-c:v", "libx264", "-pix_fmt",
        "yuv420p", video });
    const auto shot = Shoot("video", { "--video", video });
    ASSERT_GT(shot->width(), 0);
    EXPECT_TRUE(IsRed(PixelAt(*shot, 0.5, 0.5)));
    // The progress bar's fill is drawn in the control bar at the bottom.
    bool barDrawn = false;
    for (double x = 0.05; x < 0.5; x += 0.01)
        barDrawn = barDrawn || PixelAt(*shot, x, 0.885).b > 180;
    EXPECT_TRUE(barDrawn);
}

} // namespace
