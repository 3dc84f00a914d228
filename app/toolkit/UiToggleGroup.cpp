/*
 * Members stand in one list, and a member coming on reports through onToggleOn, which calls
 * Set(false) on the rest. Switching off does not report back, so a change ends after one round.
 * The loops walk the separate vector from toggles(), so a member may leave _list meanwhile.
 */
#include "toolkit/UiToggleGroup.h"

#include "toolkit/UiToggle.h"

#include <algorithm>

namespace podium {

std::vector<UiToggle*> UiToggleGroup::toggles() const
{
    std::vector<UiToggle*> members;
    for (const auto& member : _list) {
        if (auto* toggle = member.get())
            members.push_back(toggle);
    }
    return members;
}

void UiToggleGroup::OnStart()
{
    UiToggle* selected = toggleSelectedOnStart.get();
    for (UiToggle* member : toggles())
        member->Set(member == selected, /*notify=*/false);
    // Set returns early for a member already on, so onToggleOn may not have run; the active toggle
    // is therefore named here too.
    _activeToggle = toggleSelectedOnStart;
}

void UiToggleGroup::onToggleOn(UiToggle& toggle)
{
    // Named before the others go off, so their listeners already see the new active toggle.
    _activeToggle = engine::Ref<UiToggle>(toggle);
    for (UiToggle* member : toggles()) {
        if (member != &toggle)
            member->Set(false, notifyOnToggle);
    }
}

void UiToggleGroup::SetAllTogglesOff()
{
    for (UiToggle* member : toggles())
        member->Set(false, notifyOnToggle);
}

void UiToggleGroup::Add(UiToggle& toggle)
{
    const engine::Ref<UiToggle> member(toggle);
    if (std::find(_list.begin(), _list.end(), member) == _list.end())
        _list.push_back(member);
}

void UiToggleGroup::Remove(UiToggle& toggle)
{
    const engine::Ref<UiToggle> member(toggle);
    const auto found = std::find(_list.begin(), _list.end(), member);
    if (found == _list.end())
        return;
    _list.erase(found);
    if (_activeToggle == member)
        _activeToggle.Reset();
}

void UiToggleGroup::RemapRefs(engine::RefRemap& remap)
{
    remap(toggleSelectedOnStart);
}

} // namespace podium
