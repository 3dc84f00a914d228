#pragma once

#include "engine/core/Fwd.h"
#include "engine/core/Ref.h"

namespace podium {

// Shows or hides a scene object a screen refers to, when the scene gave it one.
void SetActive(const engine::Ref<engine::SceneObject>& object, bool active);

// Destroys every child of a list's parent at once, except the row template when it lives there, so the
// new rows of a rebuild take their places in the same frame. Main thread only.
void DestroyRows(engine::Transform& parent, const engine::SceneObject* keep);

} // namespace podium
