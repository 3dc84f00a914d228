#pragma once

namespace engine {
class SceneObject;
class Transform;
} // namespace engine

namespace podium {

class SessionDialog;
struct Look;

// Builds the session screen: the playlist's header, the media area the player shows through, the
// entry list and the entry's info panel.
struct SessionScreen {
    struct Built {
        SessionDialog& dialog;
        // The header's button that opens the viewer download dialog.
        engine::SceneObject& viewerDownloadButton;
    };
    static Built Build(engine::Transform& root, const Look& look);
};

} // namespace podium
