/*
 * Edits one line of UTF-8 text from the keyboard. Keys are applied to a UTF-32 copy, so the caret
 * counts code points and not bytes, and Edited() writes the result back, refreshes the label and
 * emits changed. Typed characters first pass through Insert() and Accepts(). Focus() and Unfocus()
 * switch text input on and off and keep the router's focused field in step with _focused.
 */
#include "engine/ui/InputField.h"

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/text/Utf8.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"

#include <algorithm>

namespace engine {

namespace {

bool IsDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

bool IsLetter(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= 0x0400 && c <= 0x04FF);
}

} // namespace

// Text set from code is stored as given: charset, validator and maxLength apply to typing only.
// Setting the same text refreshes the label but emits nothing.
void InputField::setText(std::string text, Notify notify)
{
    if (text == _text) {
        ShowText();
        return;
    }
    _text = std::move(text);
    // The caret stays put unless the new text is too short for it: caret 5 with the text "abc"
    // becomes 3.
    _caret = std::min<int32_t>(_caret, static_cast<int32_t>(CountCodePoints(_text)));
    ShowText();
    if (notify == Notify::Yes)
        changed.Emit(_text);
}

void InputField::setTextComponent(Text* text)
{
    _textComponent = Ref<Text>(text);
    ShowText();
}

void InputField::setPlaceholder(Graphic* placeholder)
{
    _placeholder = Ref<Graphic>(placeholder);
    ShowText();
}

void InputField::Focus()
{
    if (_focused || !IsAlive())
        return;
    // Set before the router is told, so a Focus() call made from within the steps below returns at
    // once.
    _focused = true;
    _caret = static_cast<int32_t>(CountCodePoints(_text));
    Input::StartTextInput();
    if (PointerRouter* router = Ui::router()) {
        router->SetFocusedField(this);
        if (router->selected() != &sceneObject())
            router->SetSelected(&sceneObject());
    }
}

void InputField::Unfocus()
{
    if (!_focused)
        return;
    // Cleared first, so an Unfocus() reached again from the router or an editEnded listener
    // returns early and the edit ends once.
    _focused = false;
    Input::StopTextInput();
    // Another field may have taken the focus in the router already; its entry must be left alone.
    if (PointerRouter* router = Ui::router(); router && router->focusedField() == this)
        router->SetFocusedField(nullptr);
    editEnded.Emit(_text);
}

void InputField::OnPointerClick(PointerData&)
{
    if (IsInteractable())
        Focus();
}

// A field switched off in mid-edit ends the edit, so text input does not stay on for it.
void InputField::OnDeactivate()
{
    Selectable::OnDeactivate();
    Unfocus();
}

// Applies one frame's keys in a fixed order: Enter, Backspace, Delete, caret moves, then typed
// text. Enter ends the edit and drops the rest of that frame's input.
void InputField::ProcessKeyboard()
{
    if (!_focused)
        return;
    std::u32string text = DecodeUtf8(_text);
    auto length = static_cast<int32_t>(text.size());
    _caret = std::clamp(_caret, 0, length);
    if (Input::ConsumeKeyPress(Key::Enter) || Input::ConsumeKeyPress(Key::KeypadEnter)) {
        Unfocus();
        return;
    }
    if (Input::keyPressed(Key::Backspace) && _caret > 0) {
        text.erase(static_cast<size_t>(_caret - 1), 1);
        Edited(std::move(text), _caret - 1);
        // The copy was moved away, and a changed listener may have called setText(), so the text
        // is decoded again from _text.
        text = DecodeUtf8(_text);
    }
    if (Input::keyPressed(Key::Delete) && _caret < static_cast<int32_t>(text.size())) {
        text.erase(static_cast<size_t>(_caret), 1);
        Edited(std::move(text), _caret);
        text = DecodeUtf8(_text);
    }
    // A changed listener may also have ended the edit; the remaining keys are then no longer for
    // this field.
    if (!_focused)
        return;
    if (Input::keyPressed(Key::Left))
        _caret = std::max(0, _caret - 1);
    if (Input::keyPressed(Key::Right))
        _caret = std::min(static_cast<int32_t>(text.size()), _caret + 1);
    if (Input::keyPressed(Key::Home))
        _caret = 0;
    if (Input::keyPressed(Key::End))
        _caret = static_cast<int32_t>(text.size());
    const std::string& typed = Input::text();
    if (!typed.empty())
        Insert(DecodeUtf8(typed));
}

// Judges one character against the text built so far. It may replace the character through the
// validator, whose result is not checked against the charset again.
bool InputField::Accepts(const std::u32string& text, int32_t position, char32_t& character) const
{
    if (character < 0x20 || character == 0x7F)
        return false;
    switch (_charset) {
    case Charset::Any:
        break;
    case Charset::Integer:
        if (!IsDigit(character)
            && !(character == U'-' && position == 0 && text.find(U'-') == std::u32string::npos))
            return false;
        break;
    case Charset::Decimal:
        if (IsDigit(character))
            break;
        if (character == U'-' && position == 0 && text.find(U'-') == std::u32string::npos)
            break;
        // Typing "1.2.3" into an empty Decimal field gives "1.23": the second point is refused and
        // the digits after it still go in.
        if (character == U'.' && text.find(U'.') == std::u32string::npos)
            break;
        return false;
    case Charset::Alphanumeric:
        if (!IsDigit(character) && !IsLetter(character))
            return false;
        break;
    }
    if (_validator) {
        character = _validator(text, position, character);
        if (character == 0)
            return false;
    }
    return true;
}

// Works on a copy and commits once, so several characters typed in one frame emit changed once. A
// refused character is skipped, while a full field stops the loop: with maxLength 4, "abc" plus
// "de" gives "abcd".
void InputField::Insert(const std::u32string& typed)
{
    std::u32string text = DecodeUtf8(_text);
    int32_t caret = std::clamp(_caret, 0, static_cast<int32_t>(text.size()));
    bool changedAny = false;
    for (char32_t character : typed) {
        if (_maxLength > 0 && static_cast<int32_t>(text.size()) >= _maxLength)
            break;
        if (!Accepts(text, caret, character))
            continue;
        text.insert(static_cast<size_t>(caret), 1, character);
        ++caret;
        changedAny = true;
    }
    if (changedAny)
        Edited(std::move(text), caret);
}

// Commits an edit with changed emitted last, so listeners see the new text, caret and label
// together.
void InputField::Edited(std::u32string text, int32_t caret)
{
    _caret = caret;
    std::string encoded = EncodeUtf8(text);
    if (encoded == _text)
        return;
    _text = std::move(encoded);
    ShowText();
    changed.Emit(_text);
}

void InputField::ShowText()
{
    if (Text* label = _textComponent.get())
        label->setText(_text);
    if (Graphic* placeholder = _placeholder.get())
        placeholder->setEnabled(_text.empty());
}

float InputField::preferredWidth() const
{
    Text* label = _textComponent.get();
    // A negative size means no opinion, and layout passes over it.
    if (!label)
        return -1.0f;
    // The present gap between field and label is kept as padding: a field 200 wide with a label
    // 180 wide asks for 270 when the label prefers 250.
    float padding = static_cast<RectTransform&>(transform()).size().x - label->rectTransform().size().x;
    return label->preferredWidth() + padding;
}

float InputField::preferredHeight() const
{
    Text* label = _textComponent.get();
    if (!label)
        return -1.0f;
    float padding = static_cast<RectTransform&>(transform()).size().y - label->rectTransform().size().y;
    return label->preferredHeight() + padding;
}

// A Ref member added to this class must be passed to remap here too, or it is never remapped.
void InputField::RemapRefs(RefRemap& remap)
{
    Selectable::RemapRefs(remap);
    remap(_textComponent);
    remap(_placeholder);
}

} // namespace engine
