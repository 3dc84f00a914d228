#pragma once

#include "engine/ui/Alignment.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TextLayout.h"

#include <cstdint>
#include <optional>
#include <string>

namespace engine {

enum class VerticalOverflow : int32_t {
    Truncate, // lines that do not fit the rect are not drawn
    Overflow,
};

// A UTF-8 label. Rich-text tags are read only with richText on (off by default): labels that show
// outside text keep it off, so a stray '<' is shown, never interpreted. Measured with the installed
// FontMetrics; its preferred width is the widest line unwrapped, its preferred height the lines at
// the current width.
class Text
    : public Cloneable<Text, Graphic>
    , public LayoutSource {
public:
    Text();

    const std::string& text() const { return _text; }
    void setText(std::string text);
    const std::string& font() const { return _font; }
    void setFont(std::string family);
    float fontSize() const { return _fontSize; }
    void setFontSize(float size);
    Alignment alignment() const { return _alignment; }
    void setAlignment(Alignment alignment) { _alignment = alignment; }
    bool wrap() const { return _wrap; }
    void setWrap(bool wrap);
    VerticalOverflow verticalOverflow() const { return _verticalOverflow; }
    void setVerticalOverflow(VerticalOverflow overflow) { _verticalOverflow = overflow; }
    float lineSpacing() const { return _lineSpacing; }
    void setLineSpacing(float spacing);
    bool richText() const { return _richText; }
    void setRichText(bool rich);

    // The lines as drawn at the rect's current width.
    const TextLayout& layout() const;
    // The lines the rect shows (all with Overflow).
    int32_t visibleLineCount() const;

    float preferredWidth() const override;
    float preferredHeight() const override;

protected:
    void OnRectSizeChanged() override;

private:
    void StyleChanged();
    std::vector<TextRun> Runs() const;
    TextLayout Measure(std::optional<float> wrapWidth) const;

    std::string _text;
    std::string _font;
    float _fontSize { 14.0f };
    Alignment _alignment { Alignment::UpperLeft };
    bool _wrap { true };
    VerticalOverflow _verticalOverflow { VerticalOverflow::Overflow };
    float _lineSpacing { 1.0f };
    bool _richText { false };
    // Cached layouts, dropped on any change.
    mutable std::optional<TextLayout> _layout;
    mutable float _layoutWidth { -1.0f };
    mutable Color _layoutColor;
    mutable std::optional<float> _unwrappedWidth;
};

} // namespace engine
