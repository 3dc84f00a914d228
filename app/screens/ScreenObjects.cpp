/*
 * Wraps the null checks on scene references, so screens can call these helpers on fields the scene
 * left empty; DestroyRows empties a list before a rebuild.
 */
#include "screens/ScreenObjects.h"

#include "engine/core/Objects.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "toolkit/UiButton.h"
#include "toolkit/UiCanvas.h"

namespace podium {

void SetActive(const engine::Ref<engine::SceneObject>& object, bool active)
{
    if (object)
        object->setActive(active);
}

void SetButtonShown(const engine::Ref<UiButton>& button, bool shown)
{
    if (button)
        button->sceneObject().setActive(shown);
}

void ShowPanel(const engine::Ref<UiCanvas>& panel)
{
    if (panel)
        panel->Show();
}

void HidePanel(const engine::Ref<UiCanvas>& panel)
{
    if (panel)
        panel->Hide();
}

void SetText(const engine::Ref<engine::Text>& label, const std::string& text)
{
    if (label)
        label->setText(text);
}

void SubscribeClick(
    const engine::Ref<UiButton>& button, const engine::Object& owner, std::function<void()> action)
{
    if (button)
        button->onClick.Subscribe(owner, std::move(action));
}

void DestroyRows(engine::Transform& parent, const engine::SceneObject* keep)
{
    // Counts down because each immediate destruction shortens the child list: with children 0 to
    // 3, removing 3 leaves 0 to 2 in place, whereas counting up would skip the neighbour that
    // slides into the freed index.
    for (int32_t index = parent.childCount() - 1; index >= 0; --index) {
        engine::SceneObject& child = parent.GetChild(index).sceneObject();
        // A null keep matches no child, so the whole list goes.
        if (&child != keep)
            engine::DestroyImmediate(child);
    }
}

} // namespace podium
