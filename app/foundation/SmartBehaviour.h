#pragma once

#include "engine/core/Component.h"
#include "foundation/SmartSubscriber.h"

namespace podium {

// The base of the scene components that subscribe to the event bus. Its identity is the engine's
// instance id, and its destroy step runs the destroy hook, which ends every subscription the component
// made. A subclass with its own OnDestroy calls SmartBehaviour::OnDestroy() first. Main thread only.
//
// A copy (Instantiate) is a new subscriber with an empty hook: subscriptions are made in OnCreate or
// OnStart, so the copy makes its own.
class SmartBehaviour : public SmartSubscriber<engine::Component> { };

} // namespace podium
