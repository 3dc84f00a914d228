/*
 * Counts digits against a limit and passes the accepted keys to the current receiver. Open sets
 * receiver, count and limit together, OnKey moves the count before it calls the receiver, and
 * Close drops the receiver. The text itself lives with the receiver, so Open must be told how many
 * digits it already has.
 */
#include "screens/NumKeyboard.h"

#include "engine/core/SceneObject.h"
#include "engine/platform/UrlOpener.h"
#include "screens/NumKey.h"
#include "toolkit/UiButton.h"
#include "toolkit/UiCanvas.h"

namespace podium {

void NumKeyboard::OnStart()
{
    if (engine::SceneObject* keys = goKeyboard.get()) {
        for (UiButton* button : keys->FindAllInChildren<UiButton>(engine::Inactive::Include)) {
            button->onClickVal.Subscribe(*this, [this](const UserValue& value) { OnKey(value); });
            const int32_t* value = IntValue(button->userValue());
            // Backspace is recognised by its value alone, so NumKey::Setup must have written it by
            // now.
            if (value && *value == NumKey::BackspaceValue)
                _goButtonBackspace = engine::Ref<engine::SceneObject>(button->sceneObject());
        }
    }
    engine::Haptics::setEnabled(true);
    ShowBackspace();
}

void NumKeyboard::Open(
    std::function<void(int32_t)> onNum, int32_t curCount, int32_t maxCount, bool showHideButton)
{
    _onNum = std::move(onNum);
    _count = curCount;
    _max = maxCount;
    ShowBackspace();
    if (engine::SceneObject* hide = goHideButton.get())
        hide->setActive(showHideButton);
    if (UiCanvas* panel = canvas.get())
        panel->Show();
}

void NumKeyboard::Close()
{
    if (UiCanvas* panel = canvas.get())
        panel->Hide();
    // isOpen goes by the receiver, so this is what marks the keypad closed.
    _onNum = nullptr;
}

void NumKeyboard::OnKey(const UserValue& value)
{
    engine::Haptics::LightImpact();
    const int32_t* key = IntValue(value);
    // With a limit of 10 and a count of 9, one digit passes; the next fits neither branch and is
    // dropped.
    if (key && *key >= 0 && _count < _max) {
        ++_count;
        if (_onNum)
            _onNum(*key);
    } else if (key && *key < 0 && _count > 0 && _count <= _max) {
        // Not below zero: a count that went negative would later let one digit too many through.
        --_count;
        if (_onNum)
            _onNum(*key);
    }
    ShowBackspace();
}

void NumKeyboard::ShowBackspace()
{
    if (engine::SceneObject* backspace = _goButtonBackspace.get())
        backspace->setActive(_count > 0);
}

void NumKeyboard::RemapRefs(engine::RefRemap& remap)
{
    remap(canvas);
    remap(goKeyboard);
    remap(goHideButton);
    remap(_goButtonBackspace);
}

} // namespace podium
