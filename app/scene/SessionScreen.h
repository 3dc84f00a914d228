#pragma once

#include "engine/core/Fwd.h"
#include "scene/Fwd.h"
#include "scene/ModelView.h"
#include "screens/Fwd.h"

namespace podium {

// Builds the session screen: the playlist's header, the media area the player shows through, the
// entry list and the entry's info panel.
struct SessionScreen {
    struct Built {
        SessionDialog& dialog;
        // The header's button that opens the viewer download dialog.
        engine::SceneObject& viewerDownloadButton;
        // The area between the header and the entry list where the player's picture belongs.
        engine::Transform& media;
    };
    static Built Build(engine::Transform& root, const Look& look);

    // Shows the model view's picture in the media area while a model is loaded: its place in the window
    // moves there, over the player's picture, and keeps the picture's 2:1 at the top of the area.
    static void HostModelView(const Built& session, const ModelView::Parts& view);
};

} // namespace podium
