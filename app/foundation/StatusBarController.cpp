/*
 * Switches the status bar through both the engine's screen state and the Android window flags.
 */
#include "foundation/StatusBarController.h"

#include "engine/platform/AndroidBridge.h"
#include "engine/platform/Screen.h"

namespace podium {

using engine::AndroidBridge;

// The header writes the mask as plain numbers; this stops the build if they differ from the
// bridge's constants.
static_assert(StatusBarController::FullScreenFlags
    == (AndroidBridge::FlagFullscreen | AndroidBridge::FlagForceNotFullscreen));

void StatusBarController::Show()
{
    engine::Screen::setFullScreen(false);
    AndroidBridge::ClearWindowFlags(FullScreenFlags);
}

void StatusBarController::Hide()
{
    engine::Screen::setFullScreen(true);
    AndroidBridge::setCutoutMode(AndroidBridge::CutoutModeShortEdges);
    AndroidBridge::SetWindowFlags(FullScreenFlags, FullScreenFlags);
}

} // namespace podium
