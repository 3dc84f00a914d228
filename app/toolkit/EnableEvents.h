#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace podium {

// Raises its events when its object (or the component) is enabled and disabled.
class EnableEvents : public engine::Cloneable<EnableEvents> {
public:
    engine::Event<> onEnable;
    engine::Event<> onDisable;

protected:
    void OnActivate() override { onEnable.Emit(); }
    void OnDeactivate() override { onDisable.Emit(); }
};

} // namespace podium
