#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace engine {

class RectTransform;

// Something the UI draws in its object's rect. `enabled` switches drawing and hit-testing; a
// graphic that is not hitTestable is drawn but never hit.
class Graphic : public Cloneable<Graphic> {
public:
    const Color& color() const { return _color; }
    void setColor(const Color& color) { _color = color; }
    bool hitTestable() const { return _hitTestable; }
    void setHitTestable(bool hitTestable) { _hitTestable = hitTestable; }

    // The object's rect (UI objects always have one; throws std::logic_error on a plain Transform).
    RectTransform& rectTransform() const;

private:
    Color _color { Color::White() };
    bool _hitTestable { true };
};

} // namespace engine
