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

namespace engine::PlatformServices {

bool Start(const EngineConfig& config)
{
    const bool started = App::Start(config);
    Screen::SetSizeNow(config.windowWidth, config.windowHeight);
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
