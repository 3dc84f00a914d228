#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "toolkit/Fwd.h"

#include <vector>

namespace podium {

// Makes its members exclusive: switching one on switches the others off. Members join while they
// are enabled. Main thread only.
class UiToggleGroup : public engine::Cloneable<UiToggleGroup> {
public:
    // --- Scene fields.
    engine::Ref<UiToggle> toggleSelectedOnStart;
    // Members switched off by the group publish their change.
    bool notifyOnToggle { true };
    bool allowSwitchOff { false };

    // The member last switched on through the group; it stays named after it is switched off, until
    // another member comes on or it leaves the group.
    UiToggle* activeToggle() const { return _activeToggle.get(); }
    // The live members, in joining order.
    std::vector<UiToggle*> toggles() const;

    void SetAllTogglesOff();
    // --- Called by the members.
    void Add(UiToggle& toggle);
    void Remove(UiToggle& toggle);
    void onToggleOn(UiToggle& toggle);

    void RemapRefs(engine::RefRemap& remap) override;

protected:
    void OnStart() override;

private:
    std::vector<engine::Ref<UiToggle>> _list;
    engine::Ref<UiToggle> _activeToggle;
};

} // namespace podium
