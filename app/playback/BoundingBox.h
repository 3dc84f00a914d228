#pragma once

#include "engine/core/Component.h"
#include "engine/math/Bounds.h"
#include "playback/BoundsPro.h"

#include <optional>

namespace podium {

// Measures the combined bounds of the meshes of its object and its descendants, in world space and in
// the object's own space. Skinned renderers count first, then mesh renderers; meshes of zero size are
// left out, and an object without a measurable mesh has no box. Main thread only.
class BoundingBox : public engine::Cloneable<BoundingBox> {
public:
    // --- Scene fields (drawn only by an editor, which this system has not).
    bool gizmosLocal { false };
    bool gizmosWorld { true };
    bool updateOnStart { false };

    void UpdateBox();
    bool hasBox() const { return _rendererBounds.has_value(); }
    // Both need a computed box (std::logic_error without one).
    const engine::Bounds& local() const;
    const engine::Bounds& world() const;
    const std::optional<BoundsPro>& rendererBounds() const { return _rendererBounds; }

protected:
    void OnStart() override;

private:
    std::optional<BoundsPro> _rendererBounds;
};

} // namespace podium
