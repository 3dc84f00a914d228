#pragma once

#include "engine/core/Component.h"
#include "engine/core/Fwd.h"
#include "engine/core/Ref.h"

namespace podium {

// Swaps a play and a pause icon on the UiButton beside it; unless `manualToggle`, each click of
// that button flips them.
class UiPlayPauseButton : public engine::Cloneable<UiPlayPauseButton> {
public:
    // --- Scene fields.
    engine::Ref<engine::SceneObject> goIconPlay;
    engine::Ref<engine::SceneObject> goIconPause;
    bool playingOnStart { false };
    bool manualToggle { false };

    // Playing shows the pause icon.
    void SetPlaying();
    void SetPaused();
    // Each icon becomes active when it is not active in hierarchy.
    void Toggle();

    void RemapRefs(engine::RefRemap& remap) override
    {
        remap(goIconPlay);
        remap(goIconPause);
    }

protected:
    void OnStart() override;
};

} // namespace podium
