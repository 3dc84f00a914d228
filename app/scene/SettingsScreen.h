#pragma once

namespace engine {
class Transform;
}

namespace podium {

class SettingsDialog;
struct Look;

// Builds the settings panel, shown by the "SETTINGS" button: the server address, both caches with
// their clear buttons and the language drop-down.
struct SettingsScreen {
    static SettingsDialog& Build(engine::Transform& root, const Look& look);
};

} // namespace podium
