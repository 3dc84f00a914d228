/*
 * Holds a label's style and measures its text on demand. A change of text, font, size, wrap,
 * spacing or rich-text mode drops both cached measurements through StyleChanged and, on an active
 * label, asks for a layout rebuild. The next query that finds its cache empty runs Measure, which
 * splits the text into runs and hands them to LayOutText.
 */
#include "engine/ui/Text.h"

#include "engine/ui/RectTransform.h"

namespace engine {

Text::Text()
{
    setColor(Color::Black());
}

void Text::setText(std::string text)
{
    if (text == _text)
        return;
    _text = std::move(text);
    StyleChanged();
}

void Text::setFont(std::string family)
{
    _font = std::move(family);
    StyleChanged();
}

void Text::setFontSize(float size)
{
    // Zero, negative and NaN sizes all fail the comparison and become 1.
    _fontSize = size > 0.0f ? size : 1.0f;
    StyleChanged();
}

void Text::setWrap(bool wrap)
{
    _wrap = wrap;
    StyleChanged();
}

void Text::setLineSpacing(float spacing)
{
    _lineSpacing = spacing;
    StyleChanged();
}

void Text::setRichText(bool rich)
{
    _richText = rich;
    StyleChanged();
}

void Text::StyleChanged()
{
    _layout.reset();
    _unwrappedWidth.reset();
    if (IsAlive() && IsActiveAndEnabled())
        Layout::MarkForRebuild(rectTransform());
}

std::vector<TextRun> Text::Runs() const
{
    return _richText ? ParseRichText(_text) : PlainRuns(_text);
}

TextLayout Text::Measure(std::optional<float> wrapWidth) const
{
    TextBaseStyle base;
    base.family = _font.empty() ? DefaultFontFamily : std::string_view(_font);
    base.fontSize = _fontSize;
    base.color = color();
    base.lineSpacing = _lineSpacing;
    return LayOutText(Runs(), base, CurrentFontMetrics(), wrapWidth);
}

// The reference points into the cache, so a setter or a later call that measures again invalidates
// what the caller holds.
const TextLayout& Text::layout() const
{
    float width = rectTransform().rect().width;
    // Spans carry resolved colours, so a colour change also measures again.
    if (!_layout || _layoutWidth != width || _layoutColor != color()) {
        _layout = Measure(_wrap ? std::optional<float>(width) : std::nullopt);
        _layoutWidth = width;
        _layoutColor = color();
    }
    return *_layout;
}

int32_t Text::visibleLineCount() const
{
    const TextLayout& lines = layout();
    if (_verticalOverflow == VerticalOverflow::Overflow)
        return static_cast<int32_t>(lines.lines.size());
    return lines.LinesFittingHeight(rectTransform().rect().height);
}

float Text::preferredWidth() const
{
    // Neither colour nor the rect's width affects this result, so unlike layout() it is not
    // checked against them.
    if (!_unwrappedWidth)
        _unwrappedWidth = Measure(std::nullopt).width;
    return *_unwrappedWidth;
}

float Text::preferredHeight() const
{
    return layout().height;
}

void Text::OnRectSizeChanged()
{
    // Without wrapping, the line breaks do not depend on the width, so the preferred sizes stay as
    // they were.
    if (_wrap)
        Layout::MarkForRebuild(rectTransform());
}

} // namespace engine
