#pragma once

#include <string>

namespace podium {

// Random identifiers in the 36-character hyphenated form ("3f2b...-..."), lower case, from the
// system's secure random source (version 4 layout). Any thread.
struct Guid {
    static std::string NewGuid();
};

} // namespace podium
