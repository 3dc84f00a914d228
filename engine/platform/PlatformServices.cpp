/*
 * Starts, stops and resets the platform services together. Start runs App first, then connects the
 * screen's size to the UI layer and installs the screen's frame step.
 */
#include "engine/platform/PlatformServices.h"

#include "engine/core/Engine.h"
#include "engine/platform/AndroidBridge.h"
#include "engine/platform/App.h"
#include "engine/platform/DeviceId.h"
#include "engine/platform/Localization.h"
#include "engine/platform/Screen.h"
#include "engine/platform/UrlOpener.h"
#include "engine/prefs/Prefs.h"
#include "engine/prefs/SecurePrefs.h"
#include "engine/ui/Ui.h"

namespace engine::PlatformServices {

namespace {

void TellUiTheScreenSize()
{
    Ui::SetScreenSize(Vec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())));
}

} // namespace

bool Start(const EngineConfig& config)
{
    // A failure here does not stop the screen setup below; it is only reported at the end.
    const bool started = App::Start(config);
    // Screen-space canvases fill the screen; the UI layer cannot see the platform, so it is told.
    Screen::sizeChanged().Subscribe(TellUiTheScreenSize);
    Screen::SetSizeNow(config.windowWidth, config.windowHeight);
    // Needed besides the subscription, because SetSizeNow raises nothing when the configured size
    // equals the current one or is not positive.
    TellUiTheScreenSize();
    Screen::Install();
    return started;
}

void Stop()
{
    App::Stop();
}

void ResetForTesting()
{
    AndroidBridge::ResetForTesting();
    App::ResetForTesting();
    DeviceId::ResetForTesting();
    Haptics::ResetForTesting();
    Localization::ResetForTesting();
    Screen::ResetForTesting();
    UrlOpener::ResetForTesting();
    SecurePrefs::ResetForTesting();
    Prefs::ResetForTesting();
}

} // namespace engine::PlatformServices
