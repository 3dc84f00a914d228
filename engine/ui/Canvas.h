#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"

#include <cstdint>

namespace engine {

class RectTransform;

enum class CanvasSpace : int32_t {
    Screen,
    World,
};

// The root of a UI tree (or, nested, a gate on a subtree). Disabled, its subtree is neither drawn nor
// hit-tested. A screen-space root fills the screen: its rect is screen / scale around the screen
// centre with localScale (scale, scale, 1), so its world coordinates are screen pixels.
class Canvas : public Cloneable<Canvas> {
public:
    CanvasSpace space() const { return _space; }
    void setSpace(CanvasSpace space);
    // Root canvases draw in ascending order; higher ones are also hit first.
    int32_t drawOrder() const { return _drawOrder; }
    void setDrawOrder(int32_t order) { _drawOrder = order; }

    // No canvas above it.
    bool isRoot() const;
    Canvas& rootCanvas();
    // The root's scale factor (its CanvasScaling, else 1).
    float scale() const;

    // The camera whose rays hit a world-space canvas; without one, a world-space canvas takes no
    // pointer events.
    Camera* eventCamera() const { return _eventCamera.get(); }
    void setEventCamera(Camera* camera) { _eventCamera = Ref<Camera>(camera); }
    void RemapRefs(RefRemap& remap) override { remap(_eventCamera); }

    // Puts a screen-space root's rect over the screen; the UI layer calls it on screen changes.
    void ApplyScreenRect();

protected:
    void OnCreate() override;
    void OnActivate() override;
    void OnParentChanged() override;

private:
    CanvasSpace _space { CanvasSpace::Screen };
    int32_t _drawOrder { 0 };
    Ref<Camera> _eventCamera;
};

} // namespace engine
