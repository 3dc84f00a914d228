#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Fwd.h"

#include <string>

namespace podium {

// Makes the input field on its object as wide and as tall as its text, on every text change. Its
// object also carries a SizeFitter, which it sets to the preferred size on both axes.
class AutoWidthInputField : public engine::Cloneable<AutoWidthInputField> {
public:
    engine::Ref<engine::InputField> inputField;
    engine::Ref<engine::SizeFitter> sizeFitter;
    engine::Ref<engine::RectTransform> rectTransform;

    void UpdateWidth();

protected:
    void OnStart() override;

private:
    void OnTextChanged(const std::string& text);
};

} // namespace podium
