#pragma once

#include "engine/math/Color.h"
#include "engine/ui/FontMetrics.h"
#include "engine/ui/RichText.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The style a label draws in when no tag says otherwise.
struct TextBaseStyle {
    std::string_view family { DefaultFontFamily };
    float fontSize { 14.0f };
    Color color { Color::Black() };
    float lineSpacing { 1.0f };
};

// A piece of one line drawn in one style; x from the line's left end.
struct TextSpan {
    std::u32string text;
    bool bold { false };
    bool italic { false };
    Color color;
    float size { 0.0f };
    float x { 0.0f };
    float width { 0.0f };
};

struct TextLine {
    std::vector<TextSpan> spans;
    float width { 0.0f };
    float height { 0.0f };

    std::u32string Text() const;
};

// Text broken into lines. Always at least one line: an empty text is one empty line of the base
// size, so an empty label or field keeps its height.
struct TextLayout {
    std::vector<TextLine> lines;
    float width { 0.0f }; // the widest line
    float height { 0.0f }; // the sum of line heights

    // The lines that fit entirely in `height`, at least one.
    int32_t LinesFittingHeight(float height) const;
};

// Breaks runs into lines: at '\n' always, and with a wrap width also at spaces (the space at a break
// is dropped); a word wider than the line breaks between code points, at least one per line. A line
// is as tall as its largest glyph's line height (its newline counts) times lineSpacing.
TextLayout LayOutText(const std::vector<TextRun>& runs, const TextBaseStyle& base, const FontMetrics& metrics,
    std::optional<float> wrapWidth);

} // namespace engine
