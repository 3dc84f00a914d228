#pragma once

#include <memory>
#include <string_view>

namespace podium {

// Text comparisons of the screens, for UTF-8 text in any script (Cyrillic above all).
namespace CultureText {

// Whether `text` contains `part`, ignoring case as the invariant culture does (full case folding).
bool ContainsIgnoreCase(std::string_view text, std::string_view part);

// A text to look for in many others, case-folded once.
class Needle {
public:
    explicit Needle(std::string_view part);
    ~Needle();
    Needle(const Needle&) = delete;
    Needle& operator=(const Needle&) = delete;
    bool empty() const { return _empty; }
    // ContainsIgnoreCase(text, part).
    bool FoundIn(std::string_view text) const;
    // The same for a text folded beforehand.
    bool FoundIn(const class FoldedText& text) const;

private:
    struct Folded;
    std::unique_ptr<Folded> _folded;
    bool _empty { true };
};
// The order of two texts in the interface language's collation (Russian): < 0, 0 or > 0.
int Compare(std::string_view left, std::string_view right);

// A text case-folded once, to be searched many times.
class FoldedText {
public:
    explicit FoldedText(std::string_view text);
    ~FoldedText();
    FoldedText(const FoldedText& other);
    FoldedText& operator=(const FoldedText& other);
    FoldedText(FoldedText&&) noexcept;
    FoldedText& operator=(FoldedText&&) noexcept;

private:
    friend class Needle;
    struct Folded;
    std::unique_ptr<Folded> _folded;
};

} // namespace CultureText

} // namespace podium
