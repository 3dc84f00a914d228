#pragma once

#include "engine/core/Event.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Selectable.h"

#include <cstdint>
#include <functional>
#include <string>

namespace engine {

class Graphic;
class Text;

enum class Charset : int32_t {
    Any,
    Integer, // digits, a leading minus
    Decimal, // digits, a leading minus, one point
    Alphanumeric, // letters (Latin, Cyrillic) and digits
};

// A one-line editable text. A click focuses it (caret at the end, text input on), a press elsewhere
// unfocuses it; while focused it takes the frame's typed text and the editing keys Backspace,
// Delete, Left, Right, Home, End and Enter (which ends the edit). Typed characters pass the charset,
// then the validation hook (0 refuses), then maxLength (code points; 0 = no limit).
class InputField
    : public Cloneable<InputField, Selectable>
    , public PointerClickHandler
    , public SelectHandler
    , public DeselectHandler
    , public LayoutSource {
public:
    using Validator
        = std::function<char32_t(const std::u32string& text, int32_t position, char32_t character)>;

    const std::string& text() const { return _text; }
    void setText(std::string text, Notify notify = Notify::Yes);

    Text* textComponent() const { return _textComponent.get(); }
    void setTextComponent(Text* text);
    Graphic* placeholder() const { return _placeholder.get(); }
    void setPlaceholder(Graphic* placeholder);

    int32_t maxLength() const { return _maxLength; }
    void setMaxLength(int32_t length) { _maxLength = length < 0 ? 0 : length; }
    Charset charset() const { return _charset; }
    void setCharset(Charset charset) { _charset = charset; }
    void setValidator(Validator validator) { _validator = std::move(validator); }

    void Focus();
    void Unfocus();
    bool isFocused() const { return _focused; }
    // In code points, 0..length.
    int32_t caretPosition() const { return _caret; }

    // The text changed (typing, or setText with Notify::Yes); the edit ended (Enter or unfocus).
    Event<const std::string&> changed;
    Event<const std::string&> editEnded;

    // The router hands the focused field the frame's keyboard input (phase 2).
    void ProcessKeyboard();

    void OnPointerClick(PointerData& pointer) override;
    void OnSelect() override { }
    void OnDeselect() override { Unfocus(); }

    float preferredWidth() const override;
    float preferredHeight() const override;

    void RemapRefs(RefRemap& remap) override;

protected:
    void OnDeactivate() override;

private:
    void Insert(const std::u32string& typed);
    bool Accepts(const std::u32string& text, int32_t position, char32_t& character) const;
    void Edited(std::u32string text, int32_t caret);
    void ShowText();

    std::string _text;
    Ref<Text> _textComponent;
    Ref<Graphic> _placeholder;
    int32_t _maxLength { 0 };
    Charset _charset { Charset::Any };
    Validator _validator;
    bool _focused { false };
    int32_t _caret { 0 };
};

} // namespace engine
