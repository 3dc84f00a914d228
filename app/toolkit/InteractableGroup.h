#pragma once

#include "engine/core/Fwd.h"
#include "engine/core/Ref.h"
#include "engine/ui/Fwd.h"

namespace podium {

// Shows a control's interactable state through the CanvasGroup on its object: pointer blocking takes
// presses and the alpha dims it while off. The group is found or added on first use and kept in `group`.
// Buttons and toggles share this. Main thread only.
void ApplyInteractable(engine::Component& control, engine::Ref<engine::CanvasGroup>& group, bool interactable,
    float disabledAlpha);

} // namespace podium
