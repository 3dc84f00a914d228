/*
 * Turns a key's fields into the label or icon it shows and into the button value that NumKeyboard
 * later receives.
 */
#include "screens/NumKey.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"
#include "toolkit/UiButton.h"

#include <string>

namespace podium {

void NumKey::Setup()
{
    if (engine::Text* label = text.get()) {
        label->sceneObject().setActive(!isBackspace);
        label->setText(std::to_string(num));
    }
    if (engine::SceneObject* picture = icon.get())
        picture->setActive(isBackspace);
    // Hidden children are searched too, so a key whose button is inactive still gets its value.
    if (auto* button = sceneObject().FindInChildren<UiButton>(engine::Inactive::Include))
        button->setUserValue(isBackspace ? BackspaceValue : num);
}

void NumKey::RemapRefs(engine::RefRemap& remap)
{
    remap(text);
    remap(icon);
}

} // namespace podium
