#pragma once

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

#include <string>

namespace podium {

// A scene component that replaces its scene with another one frame after it starts, so that the scene
// that holds it (a start-up splash, say) gets one frame drawn first. Main thread only.
class SceneAutoLoader : public engine::Cloneable<SceneAutoLoader> {
public:
    // --- Scene fields.
    // The registered name of the scene to load.
    std::string scene;

protected:
    void OnStart() override;

private:
    static engine::Routine LoadAfterOneFrame(std::string sceneName);
};

} // namespace podium
