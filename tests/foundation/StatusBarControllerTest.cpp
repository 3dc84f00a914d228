/*
 * Checks what hiding and showing the status bar does to the full-screen state, the window flags
 * and the cutout mode, and that window errors are passed on.
 */
#include "foundation/StatusBarController.h"

#include "engine/platform/AndroidBridge.h"
#include "engine/platform/Screen.h"
#include "support/AppStatics.h"

#include <gtest/gtest.h>

namespace podium {
namespace {

using engine::AndroidBridge;

class StatusBarControllerTest : public ::testing::Test {
protected:
    // Flags and injected failures are static state, so they are reset on both sides of a test.
    void SetUp() override { testing::ResetAppStatics(); }
    void TearDown() override { testing::ResetAppStatics(); }
};

constexpr int32_t OtherFlag = 0x80; // keep-screen-on: not the status bar's business

TEST_F(StatusBarControllerTest, HideGoesFullScreenIntoTheCutoutAndShowUndoesIt)
{
    AndroidBridge::AddWindowFlags(OtherFlag | AndroidBridge::FlagForceNotFullscreen);

    StatusBarController::Hide();
    EXPECT_TRUE(engine::Screen::fullScreen());
    EXPECT_EQ(AndroidBridge::windowFlags(), OtherFlag | 0x400 | 0x800);
    EXPECT_EQ(AndroidBridge::cutoutMode(), AndroidBridge::CutoutModeShortEdges);

    StatusBarController::Show();
    EXPECT_FALSE(engine::Screen::fullScreen());
    // The force flag set before Hide is gone as well, while the unrelated flag survives both
    // calls.
    EXPECT_EQ(AndroidBridge::windowFlags(), OtherFlag);
}

TEST_F(StatusBarControllerTest, AWindowErrorReachesTheCaller)
{
    AndroidBridge::FailCalls(AndroidBridge::Call::Window, "window gone");
    EXPECT_THROW(StatusBarController::Hide(), engine::AndroidError);
    // The injected failure still applies to this second call.
    EXPECT_THROW(StatusBarController::Show(), engine::AndroidError);
}

} // namespace
} // namespace podium
