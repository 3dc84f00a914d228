/*
 * Runs the per-frame input step: the module handles the pointers first, then the focused field
 * reads the keyboard, so a focus change made by a pointer already counts for the same frame's
 * keys. Selection changes go out as a deselect and a select event.
 */
#include "engine/ui/PointerRouter.h"

#include "engine/input/Input.h"
#include "engine/ui/InputField.h"
#include "engine/ui/InputModule.h"
#include "engine/ui/Ui.h"

namespace engine {

InputModule* PointerRouter::inputModule() const
{
    for (InputModule* module : GetComponents<InputModule>()) {
        if (module->enabled())
            return module;
    }
    return nullptr;
}

void PointerRouter::SetSelected(SceneObject* object)
{
    SceneObject* previous = _selected.get();
    if (previous == object)
        return;
    // Stored before the events go out, so a handler asking for selected() sees the new object, and
    // a nested SetSelected for it returns early.
    _selected = Ref<SceneObject>(object);
    Send<DeselectHandler>(
        previous, [](DeselectHandler& handler) { handler.OnDeselect(); }, "OnDeselect");
    Send<SelectHandler>(
        object, [](SelectHandler& handler) { handler.OnSelect(); }, "OnSelect");
}

SceneObject* PointerRouter::RaycastTop(Vec2 screenPosition) const
{
    std::vector<UiHit> hits = Ui::Raycast(screenPosition);
    return hits.empty() ? nullptr : hits.front().object.get();
}

void PointerRouter::Dispatch()
{
    if (InputModule* module = inputModule())
        module->Process(*this);
    // Handlers run by Process may destroy this router, so no member is read before this check.
    if (!IsAlive())
        return;
    if (InputField* field = _focused.get(); field && field->isFocused())
        FrameLoop::RunGuarded("InputField", [field] { field->ProcessKeyboard(); });
}

void PointerRouter::SetFocusedField(InputField* field)
{
    _focused = Ref<InputField>(field);
}

void PointerRouter::OnCreate()
{
    Ui::Install();
    Input::Install();
    Ui::RegisterRouter(*this);
}

void PointerRouter::OnActivate()
{
    Ui::RegisterRouter(*this);
}

} // namespace engine
