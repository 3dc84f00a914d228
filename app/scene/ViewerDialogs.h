#pragma once

#include "engine/core/Fwd.h"
#include "scene/Fwd.h"
#include "screens/Fwd.h"

namespace podium {

// Builds the viewer connection dialog with its floating headset button, and the viewer download dialog
// opened from the session screen's button.
struct ViewerDialogs {
    static ContentViewerDialog& BuildConnection(engine::Transform& root, const Look& look);
    static ContentViewerDownloadDialog& BuildDownload(
        engine::Transform& root, const Look& look, engine::SceneObject& openButton);
};

} // namespace podium
