/*
 * Compares and searches UTF-8 text through ICU. Searching folds both sides to one case and looks
 * for a plain substring; Needle and FoldedText keep the folded form so that repeated searches do
 * not fold again. Ordering is separate: Compare uses a Russian collator on the unfolded text and
 * falls back to byte order when ICU fails.
 */
#include "screens/CultureText.h"

#include <memory>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace podium::CultureText {

namespace {

icu::UnicodeString FoldCase(std::string_view text)
{
    // ICU replaces malformed UTF-8 with U+FFFD instead of failing. Full folding can change the
    // length, as ß becomes "ss", so "STRASSE" is found in "Straße" but positions in the folded
    // text do not map back to the original.
    icu::UnicodeString unicode
        = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode.foldCase();
    return unicode;
}

} // namespace

bool ContainsIgnoreCase(std::string_view text, std::string_view part)
{
    return Needle(part).FoundIn(text);
}

// Defined here so that the header does not need ICU's types. The destructors must follow the
// definitions, since unique_ptr cannot delete an incomplete type.
struct Needle::Folded {
    icu::UnicodeString text;
};

Needle::Needle(std::string_view part)
    : _folded(std::make_unique<Folded>(Folded { FoldCase(part) }))
    , _empty(part.empty())
{
}

Needle::~Needle() = default;

struct FoldedText::Folded {
    icu::UnicodeString text;
};

FoldedText::FoldedText(std::string_view text)
    : _folded(std::make_unique<Folded>(Folded { FoldCase(text) }))
{
}

FoldedText::~FoldedText() = default;
// Duplicates the folded text, so each copy owns its own. The source must not have been moved from,
// as its pointer is then null.
FoldedText::FoldedText(const FoldedText& other)
    : _folded(std::make_unique<Folded>(*other._folded))
{
}
FoldedText& FoldedText::operator=(const FoldedText& other)
{
    // The new copy is made before the old one is freed, so assigning an object to itself works.
    _folded = std::make_unique<Folded>(*other._folded);
    return *this;
}
FoldedText::FoldedText(FoldedText&&) noexcept = default;
FoldedText& FoldedText::operator=(FoldedText&&) noexcept = default;

bool Needle::FoundIn(const FoldedText& text) const
{
    // An empty needle is found in any text, the empty one included.
    return _empty || text._folded->text.indexOf(_folded->text) >= 0;
}

bool Needle::FoundIn(std::string_view text) const
{
    return _empty || FoldCase(text).indexOf(_folded->text) >= 0;
}

int Compare(std::string_view left, std::string_view right)
{
    // One collator for the run: made on first use on the main thread, read-only afterwards.
    static const std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(icu::Locale("ru", "RU"), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    // Without a collator the order is by bytes, which for valid UTF-8 equals code point order.
    if (!collator)
        return left.compare(right) < 0 ? -1 : (left == right ? 0 : 1);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result
        = collator->compareUTF8(icu::StringPiece(left.data(), static_cast<int32_t>(left.size())),
            icu::StringPiece(right.data(), static_cast<int32_t>(right.size())), status);
    if (U_FAILURE(status))
        return left.compare(right) < 0 ? -1 : (left == right ? 0 : 1);
    return result == UCOL_LESS ? -1 : (result == UCOL_EQUAL ? 0 : 1);
}

} // namespace podium::CultureText
