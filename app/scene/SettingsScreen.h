#pragma once

#include "engine/core/Fwd.h"
#include "scene/Fwd.h"
#include "screens/Fwd.h"

namespace podium {

// Builds the settings panel, shown by the "SETTINGS" button: the server address, both caches with
// their clear buttons and the language drop-down.
struct SettingsScreen {
    static SettingsDialog& Build(engine::Transform& root, const Look& look);
};

} // namespace podium
