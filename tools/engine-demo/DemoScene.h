#pragma once

#include "engine/core/Scene.h"

#include <optional>
#include <string>

namespace demo {

// Window size the demo's layout is made for (landscape).
constexpr int WindowWidth = 960;
constexpr int WindowHeight = 540;

// Builds the demo scene: coloured panels, a button that counts its clicks, a Russian label, a 360° view
// (a camera inside a textured sphere, drawn into a render texture) and a flat video view (a camera on a
// textured quad). With a video path and a media back end the quad plays it; otherwise it shows a
// generated moving picture.
void BuildScene(engine::Scene& scene, const std::optional<std::string>& videoPath);

} // namespace demo
