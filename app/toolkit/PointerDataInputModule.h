#pragma once

#include "engine/ui/InputModule.h"

#include <cstdint>

namespace podium {

// The scene's input module: the engine's, handing out the last pointer data per pointer id.
class PointerDataInputModule : public engine::Cloneable<PointerDataInputModule, engine::InputModule> {
public:
    // −1 is the left mouse button, a touch its finger id; null when that pointer was never seen.
    engine::PointerData* GetPointerEventData(int32_t id) { return LookupPointerData(id); }

    // The PointerDataInputModule of the scene's router, or null when its module is another kind.
    static PointerDataInputModule* Current();
};

} // namespace podium
