#pragma once

#include "engine/core/Component.h"

namespace engine {

// Clips the drawing and hit-testing of its object's subtree to the screen bounding box of its rect.
// The object's own graphic is drawn only with drawsGraphic.
class Mask : public Cloneable<Mask> {
public:
    bool drawsGraphic() const { return _drawsGraphic; }
    void setDrawsGraphic(bool draws) { _drawsGraphic = draws; }

private:
    bool _drawsGraphic { true };
};

} // namespace engine
