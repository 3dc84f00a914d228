/*
 * Starts the platform services from an engine's configuration and checks that the data directory,
 * the preference store and the Ui's screen size are set up from it. Later size changes are made
 * through Screen and read back through Ui.
 */
#include "engine/platform/PlatformServices.h"

#include "../prefs/TestSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameLoop.h"
#include "engine/platform/App.h"
#include "engine/platform/Screen.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Ui.h"

#include <gtest/gtest.h>

#include <memory>

namespace engine {
namespace {

TEST(PlatformServices, StartsTheServicesAndKeepsTheUiOnTheScreensSize)
{
    testsupport::TempDir dir;
    testsupport::LogCapture log;
    PlatformServices::ResetForTesting();
    EngineConfig config;
    config.dataDirOverride = dir.path() / "data";
    config.windowWidth = 800;
    config.windowHeight = 1200;
    auto engine = std::make_unique<Engine>(config);
    ASSERT_TRUE(PlatformServices::Start(engine->config()));

    EXPECT_EQ(App::dataDir(), dir.path() / "data");
    EXPECT_TRUE(Prefs::isOpen());
    EXPECT_EQ(Ui::screenSize(), Vec2(800, 1200));

    // The 800x1200 window is portrait, so this request swaps it to 1200x800, but not until a frame
    // runs.
    Screen::setOrientation(ScreenOrientation::LandscapeLeft);
    FrameLoop::RunFrame(FrameLoop::NominalDelta);
    EXPECT_EQ(Ui::screenSize(), Vec2(1200, 800));
    // No frame is needed here: SetSizeNow reaches the Ui at once.
    Screen::SetSizeNow(640, 480);
    EXPECT_EQ(Ui::screenSize(), Vec2(640, 480));

    engine.reset();
    PlatformServices::Stop();
    PlatformServices::ResetForTesting();
    Ui::ResetForTesting();
}

} // namespace
} // namespace engine
