#pragma once

#include "engine/ui/RecyclingList.h"
#include "foundation/SmartSubscriber.h"

namespace podium {

// SmartBehaviour for the rows of a recycling scroll list: a list cell that subscribes to the event bus.
// Its identity is the engine's instance id, and its destroy step runs the destroy hook, ending every
// subscription. A pooled row is deactivated, not destroyed, so it keeps its subscriptions while it
// waits to be reused. A subclass with its own OnDestroy calls SmartScrollerBehaviour::OnDestroy()
// first. Main thread only.
class SmartScrollerBehaviour : public SmartSubscriber<engine::ListCell> { };

} // namespace podium
