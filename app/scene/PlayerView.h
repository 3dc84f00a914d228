#pragma once

#include "engine/core/Fwd.h"
#include "playback/Fwd.h"

#include <cstdint>

namespace podium {

// The content player's part of the main scene: the video and audio players, the camera with the flat
// screen before it and the 360-degree sphere around it (drawn into a view the UI shows), the player's
// controls, the loading and video-error indicators and the download dialog. Main thread only.
class PlayerView {
public:
    // The layer of the two screens; only the player's camera draws it.
    static constexpr int32_t ScreensLayer = 10;

    // Builds under the UI root, in draw order: the view, the indicators, the controls, the dialog.
    static ContentPlayer& Build(engine::Scene& scene, engine::Transform& uiRoot);
};

} // namespace podium
