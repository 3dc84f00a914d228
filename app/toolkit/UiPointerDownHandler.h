#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerEvents.h"

#include <functional>
#include <vector>

namespace podium {

// Tells whether each new press lands inside or outside a set of graphics (to close a popup on a tap
// elsewhere, say). With touch, one report per touch sequence: further fingers count only after all
// are lifted. Reads the scene's PointerDataInputModule; with another module it reports nothing.
class UiPointerDownHandler : public engine::Cloneable<UiPointerDownHandler> {
public:
    // --- Scene fields.
    // Watch this component's own object.
    bool addChilds { true };
    std::vector<engine::Ref<engine::SceneObject>> objectParents;
    engine::Event<> onDownInside;
    engine::Event<> onDownOutside;

    // Called with the pressed object (null when the press hit nothing); never unset.
    std::function<void(engine::SceneObject*)> onDownInsideEvent { [](engine::SceneObject*) {} };
    std::function<void(engine::SceneObject*)> onDownOutsideEvent { [](engine::SceneObject*) {} };

    // Every hit-testable graphic's object on parent and below (inactive ones too) counts as inside.
    void AddObjects(engine::SceneObject& parent);
    void RemoveObjects(engine::SceneObject& parent);
    // The pointer data of the current press, or null.
    engine::PointerData* PointerData() const;
    bool isTouched() const { return _touched; }

    void RemapRefs(engine::RefRemap& remap) override
    {
        for (auto& object : objectParents)
            remap(object);
        for (auto& object : _insideObjects)
            remap(object);
    }

protected:
    void OnStart() override;
    // Presses are judged in the late phase, after the frame's pointer dispatch, so the pointer data
    // already holds this frame's press and what it hit.
    void OnLateUpdate() override;

private:
    bool IsInside(const engine::SceneObject* object) const;

    std::vector<engine::Ref<engine::SceneObject>> _insideObjects;
    bool _touched { false };
};

} // namespace podium
