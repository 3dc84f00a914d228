/*
 * Keeps the Text on the same object showing the translation of a term. Activation, a new term and
 * the localization's changed event all lead to Apply, which looks up the text and writes it.
 */
#include "engine/platform/LocalizedText.h"

#include "engine/core/LogSink.h"
#include "engine/platform/Localization.h"
#include "engine/ui/Text.h"

namespace engine {

LocalizedText::LocalizedText(std::string term)
    : _term(std::move(term))
{
}

void LocalizedText::setTerm(std::string term)
{
    _term = std::move(term);
    if (IsActiveAndEnabled())
        Apply();
}

void LocalizedText::OnCreate()
{
    // Bound to this component, so the listener goes when it is destroyed.
    Localization::changed().Subscribe(*this, [this] {
        // An inactive component skips the change; OnActivate applies the then current language
        // later.
        if (IsActiveAndEnabled())
            Apply();
    });
}

void LocalizedText::OnActivate()
{
    Apply();
}

void LocalizedText::Apply()
{
    auto* text = GetComponent<Text>();
    if (!text) {
        LogSink::Warning(
            "[LocalizedText] No Text beside the term [" + _term + "] on " + sceneObject().name());
        return;
    }
    text->setText(Localization::Translate(_term));
}

} // namespace engine
