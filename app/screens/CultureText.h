#pragma once

#include <string_view>

namespace podium {

// Text comparisons of the screens, for UTF-8 text in any script (Cyrillic above all).
namespace CultureText {

// Whether `text` contains `part`, ignoring case as the invariant culture does (full case folding).
bool ContainsIgnoreCase(std::string_view text, std::string_view part);
// The order of two texts in the interface language's collation (Russian): < 0, 0 or > 0.
int Compare(std::string_view left, std::string_view right);

} // namespace CultureText

} // namespace podium
