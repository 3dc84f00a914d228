#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/Fwd.h"
#include "foundation/SmartBehaviour.h"

#include <string>
#include <vector>

namespace podium {

// The interface language drop-down: Russian and English in this order. A choice switches the
// localisation facility's language, stores it and announces the change; every language change, from
// anywhere, moves the drop-down to that language without a notice. Main thread only.
class LanguageSelector : public engine::Cloneable<LanguageSelector, SmartBehaviour> {
public:
    // --- Scene fields.
    engine::Ref<engine::Dropdown> dropdown;

    const std::vector<std::string>& languages() const { return _languages; }

    void RemapRefs(engine::RefRemap& remap) override;

protected:
    void OnCreate() override;

private:
    void OnValueChanged(int32_t value);
    void OnLocalizationChanged();

    std::vector<std::string> _languages { "ru", "en" };
};

} // namespace podium
