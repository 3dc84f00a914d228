#pragma once

#include "engine/math/Color.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A stretch of text drawn in one style. Unset colour and size mean the label's own.
struct TextRun {
    std::string text;
    bool bold { false };
    bool italic { false };
    std::optional<Color> color;
    std::optional<float> size;

    friend bool operator==(const TextRun&, const TextRun&) = default;
};

// Splits markup into styled runs. Tags: <b>, <i>, <color=#RRGGBB>, <color=#RRGGBBAA>, <size=N> and
// their closers; each tag kind nests as its own stack, so closers pair with the latest opener of
// their kind. An unknown or malformed tag and a closer with nothing open stay in the text literally;
// a tag left open runs to the end. Neighbouring runs of the same style are merged; empty runs are
// never produced.
std::vector<TextRun> ParseRichText(std::string_view markup);

// The text as one run in the label's own style (for labels with rich text off).
std::vector<TextRun> PlainRuns(std::string_view text);

} // namespace engine
