/*
 * Turns text changes into events for the empty/non-empty switch. The last reported state is kept
 * in _enabled, so going from "a" to "ab" emits nothing, while clearing the field emits false once.
 */
#include "toolkit/InputFieldEnabler.h"

#include "engine/ui/InputField.h"

namespace podium {

void InputFieldEnabler::OnStart()
{
    _input = engine::Ref<engine::InputField>(GetComponent<engine::InputField>());
    if (auto* field = _input.get())
        field->changed.Subscribe(*this, [this](const std::string&) { Check(); });
    Check();
}

void InputFieldEnabler::Check()
{
    const engine::InputField* field = _input.get();
    if (!field)
        return;
    const bool empty = field->text().empty();
    if (_enabled && empty) {
        // The state is stored before the event goes out, so a listener that calls Check again
        // causes no second report.
        _enabled = false;
        onEnable.Emit(false);
        return;
    }
    if (!_enabled && !empty) {
        _enabled = true;
        onEnable.Emit(true);
    }
}

} // namespace podium
