#pragma once

namespace engine {
class SceneObject;
class Transform;
} // namespace engine

namespace podium {

class ContentViewerDialog;
class ContentViewerDownloadDialog;
struct Look;

// Builds the viewer connection dialog with its floating headset button, and the viewer download dialog
// opened from the session screen's button.
struct ViewerDialogs {
    static ContentViewerDialog& BuildConnection(engine::Transform& root, const Look& look);
    static ContentViewerDownloadDialog& BuildDownload(
        engine::Transform& root, const Look& look, engine::SceneObject& openButton);
};

} // namespace podium
