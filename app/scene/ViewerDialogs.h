#pragma once

namespace engine {
class SceneObject;
class Transform;
} // namespace engine

namespace podium {

class ContentViewerDialog;
class ContentViewerDownloadDialog;

// Builds the viewer connection dialog with its floating headset button, and the viewer download dialog
// opened from the session screen's button.
struct ViewerDialogs {
    static ContentViewerDialog& BuildConnection(engine::Transform& root);
    static ContentViewerDownloadDialog& BuildDownload(engine::Transform& root, engine::SceneObject& openButton);
};

} // namespace podium
