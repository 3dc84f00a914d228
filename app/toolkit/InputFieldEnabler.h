#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Fwd.h"

#include <string>

namespace podium {

// Reports when the input field on its object becomes non-empty (true) or empty again (false), to
// enable a button, say. An unchanged state reports nothing, so an empty field at start is silent.
class InputFieldEnabler : public engine::Cloneable<InputFieldEnabler> {
public:
    engine::Event<bool> onEnable;

    void Check();

protected:
    void OnStart() override;

private:
    engine::Ref<engine::InputField> _input;
    bool _enabled { false };
};

} // namespace podium
