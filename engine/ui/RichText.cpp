/*
 * Turns markup into styled runs in one pass from left to right. Each recognised tag first flushes
 * the text gathered before it and then changes the open styles, while text that is not a valid tag
 * simply stays in the pending stretch. Styles live in separate counters and stacks, so closers of
 * different kinds may cross, and neighbouring text of equal style is joined as it is appended.
 */
#include "engine/ui/RichText.h"

#include <charconv>

namespace engine {

namespace {

// Bold and italic need only a depth, as nesting them adds nothing. Colours and sizes keep their
// values so that a closer can bring back the outer one.
struct StyleStacks {
    int bold { 0 };
    int italic { 0 };
    std::vector<Color> colors;
    std::vector<float> sizes;
};

std::optional<float> ParseSize(std::string_view value)
{
    if (value.empty())
        return std::nullopt;
    // Admits digits and dots only, which shuts out signs, exponents and words such as inf that
    // from_chars could accept.
    for (char c : value) {
        if (!(c >= '0' && c <= '9') && c != '.')
            return std::nullopt;
    }
    float size = 0.0f;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), size);
    // The end check rejects input like 1.2.3, where parsing stops at the second dot. Zero is
    // refused too.
    if (error != std::errc() || end != value.data() + value.size() || !(size > 0.0f))
        return std::nullopt;
    return size;
}

// Applies the tag's effect and returns true, or returns false for text that stays literal.
bool ApplyTag(std::string_view tag, StyleStacks& stacks)
{
    if (tag == "b")
        return ++stacks.bold, true;
    if (tag == "i")
        return ++stacks.italic, true;
    if (tag == "/b")
        return stacks.bold > 0 ? (--stacks.bold, true) : false;
    if (tag == "/i")
        return stacks.italic > 0 ? (--stacks.italic, true) : false;
    if (tag == "/color") {
        if (stacks.colors.empty())
            return false;
        stacks.colors.pop_back();
        return true;
    }
    if (tag == "/size") {
        if (stacks.sizes.empty())
            return false;
        stacks.sizes.pop_back();
        return true;
    }
    if (tag.starts_with("color=")) {
        auto value = tag.substr(6);
        // Counts the leading # with six or eight hex digits.
        if (value.size() != 7 && value.size() != 9)
            return false;
        auto color = Color::FromHex(value);
        if (!color)
            return false;
        stacks.colors.push_back(*color);
        return true;
    }
    if (tag.starts_with("size=")) {
        auto size = ParseSize(tag.substr(5));
        if (!size)
            return false;
        stacks.sizes.push_back(*size);
        return true;
    }
    return false;
}

TextRun StyleOf(const StyleStacks& stacks)
{
    TextRun run;
    run.bold = stacks.bold > 0;
    run.italic = stacks.italic > 0;
    if (!stacks.colors.empty())
        run.color = stacks.colors.back();
    if (!stacks.sizes.empty())
        run.size = stacks.sizes.back();
    return run;
}

bool SameStyle(const TextRun& a, const TextRun& b)
{
    return a.bold == b.bold && a.italic == b.italic && a.color == b.color && a.size == b.size;
}

void AppendText(std::vector<TextRun>& runs, const StyleStacks& stacks, std::string_view text)
{
    if (text.empty())
        return;
    TextRun style = StyleOf(stacks);
    // Merging matters after tags that cancel out, as in a<b></b>b, which yields the single run
    // "ab".
    if (!runs.empty() && SameStyle(runs.back(), style)) {
        runs.back().text.append(text);
        return;
    }
    style.text = std::string(text);
    runs.push_back(std::move(style));
}

} // namespace

std::vector<TextRun> ParseRichText(std::string_view markup)
{
    std::vector<TextRun> runs;
    StyleStacks stacks;
    size_t literalStart = 0;
    size_t index = 0;
    while (index < markup.size()) {
        if (markup[index] != '<') {
            ++index;
            continue;
        }
        size_t close = markup.find('>', index + 1);
        // Without a further > no later tag can close either, so the rest is literal.
        if (close == std::string_view::npos)
            break;
        std::string_view tag = markup.substr(index + 1, close - index - 1);
        // ApplyTag changes the stacks at once, but the text ahead of the tag still belongs to the
        // old style. A rejected tag leaves the stacks as they were.
        StyleStacks before = stacks;
        if (!ApplyTag(tag, stacks)) {
            // Moves one character, not past the >, so a real tag inside the rejected stretch is
            // still found: in <<b>x the first < stays literal and x becomes bold.
            ++index;
            continue;
        }
        AppendText(runs, before, markup.substr(literalStart, index - literalStart));
        index = close + 1;
        literalStart = index;
    }
    // Covers the text after the last tag, styled by whatever is still open.
    AppendText(runs, stacks, markup.substr(literalStart));
    return runs;
}

std::vector<TextRun> PlainRuns(std::string_view text)
{
    std::vector<TextRun> runs;
    if (!text.empty())
        runs.push_back(TextRun { .text = std::string(text), .color = std::nullopt, .size = std::nullopt });
    return runs;
}

} // namespace engine
