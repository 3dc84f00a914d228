/*
 * Sizes an input field to its preferred layout size. OnStart looks up the components on the same
 * object, sets the fitter and subscribes to text changes; from then on each change runs
 * UpdateWidth, which rebuilds the layout, measures it and writes both sides.
 */
#include "toolkit/AutoWidthInputField.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Fitters.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "foundation/Log.h"

namespace podium {

void AutoWidthInputField::OnStart()
{
    inputField = engine::Ref<engine::InputField>(GetComponent<engine::InputField>());
    sizeFitter = engine::Ref<engine::SizeFitter>(GetComponent<engine::SizeFitter>());
    rectTransform = engine::Ref<engine::RectTransform>(dynamic_cast<engine::RectTransform*>(&transform()));
    engine::InputField* field = inputField.get();
    // Returns before subscribing, so a field without a rect never reacts to typing.
    if (!field || !rectTransform) {
        if (Log::canError)
            Log::Error("[AutoWidthInputField] [" + sceneObject().name() + "] has no input field or rect");
        return;
    }
    // The fitter is optional here; the explicit sizing in UpdateWidth works without it.
    if (auto* fitter = sizeFitter.get()) {
        fitter->setHorizontalFit(engine::FitMode::Preferred);
        fitter->setVerticalFit(engine::FitMode::Preferred);
    }
    field->changed.Subscribe(*this, [this](const std::string& text) { OnTextChanged(text); });
    // Fits the text already in the field, which raises no change event.
    UpdateWidth();
}

void AutoWidthInputField::OnTextChanged(const std::string&)
{
    UpdateWidth();
}

void AutoWidthInputField::UpdateWidth()
{
    engine::RectTransform* rect = rectTransform.get();
    if (!rect)
        return;
    // The rebuild has to come before the measuring, or the preferred sizes could still belong to
    // the previous text.
    engine::Layout::ForceRebuild(*rect);
    const float width = engine::Layout::Preferred(*rect, engine::Axis::Horizontal);
    const float height = engine::Layout::Preferred(*rect, engine::Axis::Vertical);
    rect->SetSizeKeepingAnchors(engine::Axis::Horizontal, width);
    rect->SetSizeKeepingAnchors(engine::Axis::Vertical, height);
}

} // namespace podium
