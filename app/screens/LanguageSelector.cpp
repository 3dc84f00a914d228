/*
 * Keeps the drop-down and the current language in step, in both directions. An index into
 * _languages stands for the language, so the drop-down's options must follow that list's order.
 */
#include "screens/LanguageSelector.h"

#include "engine/platform/Localization.h"
#include "engine/ui/Dropdown.h"
#include "foundation/Events.h"
#include "foundation/Settings.h"

#include <algorithm>

namespace podium {

void LanguageSelector::OnCreate()
{
    engine::Localization::changed().Subscribe(*this, [this] { OnLocalizationChanged(); });
    if (dropdown)
        dropdown->changed.Subscribe(*this, [this](int32_t value) { OnValueChanged(value); });
}

void LanguageSelector::OnValueChanged(int32_t value)
{
    if (value < 0 || value >= static_cast<int32_t>(_languages.size()))
        return;
    const std::string code = _languages[static_cast<size_t>(value)];
    // The language is switched and stored before the event, so its listeners already find the new
    // one.
    engine::Localization::setCurrent(code);
    Settings::setLanguage(code);
    Events::LocalizationChanged().Send();
}

void LanguageSelector::OnLocalizationChanged()
{
    const std::string& current = engine::Localization::current();
    const auto found = std::find(_languages.begin(), _languages.end(), current);
    // A language outside the list leaves the selection unchanged.
    if (found == _languages.end() || !dropdown)
        return;
    // Notify::No keeps this update from coming back through OnValueChanged as a user's choice.
    dropdown->setValue(static_cast<int32_t>(found - _languages.begin()), engine::Notify::No);
}

void LanguageSelector::RemapRefs(engine::RefRemap& remap) { remap(dropdown); }

} // namespace podium
