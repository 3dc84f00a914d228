#include "engine/testing/ResetStatics.h"

#include "engine/input/Gestures.h"
#include "engine/input/Input.h"
#include "engine/media/Audio.h"
#include "engine/platform/PlatformServices.h"
#include "engine/render/Render.h"
#include "engine/render/RenderEvents.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Ui.h"

namespace engine::testing {

void ResetEngineStatics()
{
    // Frame hooks first (they reach into the state below), the services and preferences last.
    Ui::ResetForTesting();
    Tweens::ResetForTesting();
    Render::ResetForTesting();
    RenderEvents::ResetForTesting();
    Gestures::ResetForTesting();
    Input::ResetForTesting();
    Audio::ResetForTesting();
    PlatformServices::ResetForTesting();
}

} // namespace engine::testing
