#pragma once

#include "engine/core/Fwd.h"
#include "engine/core/Ref.h"

#include "engine/ui/Fwd.h"
#include "toolkit/Fwd.h"

#include <functional>
#include <string>

namespace podium {

// --- What a screen does with the objects its scene gave it. Each step does nothing when the scene gave
// none or the object is gone. Main thread only.

// Shows or hides a scene object.
void SetActive(const engine::Ref<engine::SceneObject>& object, bool active);
// Shows or hides a button's whole object.
void SetButtonShown(const engine::Ref<UiButton>& button, bool shown);
void ShowPanel(const engine::Ref<UiCanvas>& panel);
void HidePanel(const engine::Ref<UiCanvas>& panel);
void SetText(const engine::Ref<engine::Text>& label, const std::string& text);
// Runs `action` on each click of the button for as long as `owner` lives.
void SubscribeClick(
    const engine::Ref<UiButton>& button, const engine::Object& owner, std::function<void()> action);

// Destroys every child of a list's parent at once, except the row template when it lives there, so the
// new rows of a rebuild take their places in the same frame. Main thread only.
void DestroyRows(engine::Transform& parent, const engine::SceneObject* keep);

} // namespace podium
