#pragma once

#include <functional>
#include <string_view>

namespace podium {

// Reads the record stored under `key` in the encrypted record store with `read`, which throws for text
// it cannot make sense of. Such a record is moved aside, so that the next save does not replace the only
// copy, and a Warning "[<tag>] The stored record <key> cannot be read" names the key only. True when a
// stored record was read.
bool ReadStoredRecord(
    std::string_view tag, std::string_view key, const std::function<void(std::string_view)>& read);

} // namespace podium
