#pragma once

#include "engine/core/Component.h"

namespace podium {

// Lays the panels below it side by side while a scene is designed; when the app runs it only puts
// every affected panel back on its home position, so the panels start where the screens expect.
class UiCanvasRow : public engine::Cloneable<UiCanvasRow> {
public:
    // Every active UiCanvas on this object or below it whose CANVAS_ROW_AFFECT is set goes back to
    // anchored position (0, 0).
    void Unset();

protected:
    void OnCreate() override { Unset(); }
};

} // namespace podium
