#pragma once

#include "engine/core/Component.h"

namespace engine {

// Makes a canvas hit-testable: a root canvas without an enabled Raycaster takes no pointer events,
// and a disabled one on a nested canvas gates that subtree.
class Raycaster : public Cloneable<Raycaster> { };

} // namespace engine
