/*
 * Turns styled text runs into measured lines of spans. LayOutText flattens the runs into one list
 * of glyphs, each with a style index and an advance, and LineBreaker walks that list. Spaces wait
 * in a pending list until the next word, a newline or the end decides whether they are kept.
 * FinishLine then turns the collected glyphs into spans. The total width is that of the widest
 * line, the total height the sum of all lines.
 */
#include "engine/ui/TextLayout.h"

#include "engine/text/Utf8.h"

#include <algorithm>

namespace engine {

namespace {

// Widths are sums of floats; a line that fits exactly must not break on rounding.
constexpr float FitTolerance = 1e-3f;

struct Style {
    bool bold;
    bool italic;
    Color color;
    float size;
};

struct Glyph {
    char32_t codePoint;
    int32_t style;
    float advance;
};

// Good for a single Run, since the line state is not reset and the result is moved out. Styles,
// base and metrics are held by reference and must outlive it.
class LineBreaker {
public:
    LineBreaker(const std::vector<Style>& styles, const TextBaseStyle& base, const FontMetrics& metrics,
        std::optional<float> wrapWidth)
        : _styles(styles)
        , _base(base)
        , _metrics(metrics)
        , _wrapWidth(wrapWidth)
        , _carrySize(base.fontSize)
    {
    }

    TextLayout Run(const std::vector<Glyph>& glyphs)
    {
        size_t index = 0;
        while (index < glyphs.size()) {
            const Glyph& glyph = glyphs[index];
            if (glyph.codePoint == U'\n') {
                // Spaces before a newline are kept and count in the line's width, even past the
                // wrap width.
                CommitPending();
                FinishLine(&glyph);
                ++index;
                continue;
            }
            if (glyph.codePoint == U' ') {
                _pending.push_back(glyph);
                _pendingWidth += glyph.advance;
                ++index;
                continue;
            }
            size_t end = index;
            float wordWidth = 0.0f;
            while (end < glyphs.size() && glyphs[end].codePoint != U'\n' && glyphs[end].codePoint != U' ')
                wordWidth += glyphs[end++].advance;
            PlaceWord(glyphs, index, end, wordWidth);
            index = end;
        }
        // Trailing spaces are kept too. The last line is finished even when empty, so empty text
        // gives one line and an "a" followed by a newline gives two.
        CommitPending();
        FinishLine(nullptr);
        for (const TextLine& line : _layout.lines) {
            _layout.width = std::max(_layout.width, line.width);
            _layout.height += line.height;
        }
        return std::move(_layout);
    }

private:
    bool Fits(float width) const { return !_wrapWidth || width <= *_wrapWidth + FitTolerance; }

    void PlaceWord(const std::vector<Glyph>& glyphs, size_t begin, size_t end, float wordWidth)
    {
        // At wrap width 10, a line of 4, a space of 1 and a word of 6 add up to 11, so the line
        // ends at width 4 and the word starts the next one.
        if (Fits(_lineWidth + _pendingWidth + wordWidth)) {
            CommitPending();
            Append(glyphs, begin, end, wordWidth);
            return;
        }
        // The break falls on the spaces before the word, which are dropped.
        if (!_line.empty())
            FinishLine(nullptr);
        // Also reached with an empty line, when leading spaces and the word do not fit together;
        // the spaces then go without leaving a blank line behind.
        DropPending();
        if (Fits(wordWidth)) {
            Append(glyphs, begin, end, wordWidth);
            return;
        }
        // Wider than a whole line: break between code points, at least one per line.
        for (size_t index = begin; index < end; ++index) {
            // A word of 25 glyphs of advance 1 at wrap width 10 gives pieces of 10, 10 and 5, and
            // the last stays open for the text that follows. The emptiness test lets a glyph wider
            // than the wrap width still take a line.
            if (!_line.empty() && !Fits(_lineWidth + glyphs[index].advance))
                FinishLine(nullptr);
            Append(glyphs, index, index + 1, glyphs[index].advance);
        }
    }

    void Append(const std::vector<Glyph>& glyphs, size_t begin, size_t end, float width)
    {
        _line.insert(_line.end(), glyphs.begin() + static_cast<std::ptrdiff_t>(begin),
            glyphs.begin() + static_cast<std::ptrdiff_t>(end));
        _lineWidth += width;
    }

    void CommitPending()
    {
        _line.insert(_line.end(), _pending.begin(), _pending.end());
        _lineWidth += _pendingWidth;
        DropPending();
    }

    void DropPending()
    {
        _pending.clear();
        _pendingWidth = 0.0f;
    }

    void FinishLine(const Glyph* newline)
    {
        float largest = 0.0f;
        for (const Glyph& glyph : _line)
            largest = std::max(largest, _styles[static_cast<size_t>(glyph.style)].size);
        // The newline belongs to the line it ends, so a larger newline makes that line taller.
        if (newline)
            largest = std::max(largest, _styles[static_cast<size_t>(newline->style)].size);
        // An empty last line has no glyph to measure: it takes the size of the newline before it,
        // or the base size when there was none.
        if (largest <= 0.0f)
            largest = _carrySize;
        if (newline)
            _carrySize = _styles[static_cast<size_t>(newline->style)].size;

        TextLine line;
        line.width = _lineWidth;
        line.height
            = _metrics.LineHeight(FontFace { _base.family, largest, false, false }) * _base.lineSpacing;
        float x = 0.0f;
        for (const Glyph& glyph : _line) {
            // _spanStyle still holds the last style of the previous line, so the empty test is
            // what opens a line's first span when the style carries over.
            if (line.spans.empty() || _spanStyle != glyph.style) {
                const Style& style = _styles[static_cast<size_t>(glyph.style)];
                line.spans.push_back(TextSpan { .text = {},
                    .bold = style.bold,
                    .italic = style.italic,
                    .color = style.color,
                    .size = style.size,
                    .x = x,
                    .width = 0.0f });
                _spanStyle = glyph.style;
            }
            line.spans.back().text.push_back(glyph.codePoint);
            line.spans.back().width += glyph.advance;
            x += glyph.advance;
        }
        _layout.lines.push_back(std::move(line));
        _line.clear();
        _lineWidth = 0.0f;
    }

    const std::vector<Style>& _styles;
    const TextBaseStyle& _base;
    const FontMetrics& _metrics;
    std::optional<float> _wrapWidth;
    TextLayout _layout;
    std::vector<Glyph> _line;
    float _lineWidth { 0.0f };
    std::vector<Glyph> _pending;
    float _pendingWidth { 0.0f };
    float _carrySize;
    int32_t _spanStyle { -1 };
};

} // namespace

std::u32string TextLine::Text() const
{
    std::u32string text;
    for (const TextSpan& span : spans)
        text += span.text;
    return text;
}

int32_t TextLayout::LinesFittingHeight(float limit) const
{
    int32_t count = 0;
    float used = 0.0f;
    for (const TextLine& line : lines) {
        // The first line counts even when it is too tall. Three lines of 20 in a limit of 50 give
        // 2, because the third would reach 60.
        if (count > 0 && used + line.height > limit + FitTolerance)
            break;
        used += line.height;
        ++count;
    }
    return count;
}

TextLayout LayOutText(const std::vector<TextRun>& runs, const TextBaseStyle& base, const FontMetrics& metrics,
    std::optional<float> wrapWidth)
{
    std::vector<Style> styles;
    std::vector<Glyph> glyphs;
    for (const TextRun& run : runs) {
        Style style { run.bold, run.italic, run.color.value_or(base.color),
            run.size.value_or(base.fontSize) };
        // Each run gets its own entry, equal to another or not, so neighbouring runs of the same
        // style still end up in separate spans.
        auto styleIndex = static_cast<int32_t>(styles.size());
        styles.push_back(style);
        FontFace face { base.family, style.size, style.bold, style.italic };
        for (char32_t codePoint : DecodeUtf8(run.text)) {
            // A newline takes no width but stays in the list with its style, which FinishLine
            // reads for line heights.
            float advance = codePoint == U'\n' ? 0.0f : metrics.Advance(codePoint, face);
            glyphs.push_back(Glyph { codePoint, styleIndex, advance });
        }
    }
    LineBreaker breaker(styles, base, metrics, wrapWidth);
    return breaker.Run(glyphs);
}

} // namespace engine
