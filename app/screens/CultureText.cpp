#include "screens/CultureText.h"

#include <memory>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace podium::CultureText {

namespace {

icu::UnicodeString Folded(std::string_view text)
{
    icu::UnicodeString unicode
        = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode.foldCase();
    return unicode;
}

} // namespace

bool ContainsIgnoreCase(std::string_view text, std::string_view part)
{
    if (part.empty())
        return true;
    return Folded(text).indexOf(Folded(part)) >= 0;
}

int Compare(std::string_view left, std::string_view right)
{
    // One collator for the run: made on first use on the main thread, read-only afterwards.
    static const std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(icu::Locale("ru", "RU"), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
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
