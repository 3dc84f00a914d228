#include "content/accounts/StoredRecord.h"

#include "engine/prefs/SecurePrefs.h"
#include "foundation/Log.h"

#include <exception>
#include <string>

namespace podium {

bool ReadStoredRecord(
    std::string_view tag, std::string_view key, const std::function<void(std::string_view)>& read)
{
    const auto stored = engine::SecurePrefs::TryGetString(key);
    if (!stored)
        return false;
    try {
        read(*stored);
        return true;
    } catch (const std::exception&) {
        if (Log::canWarning)
            Log::Warning(
                "[" + std::string(tag) + "] The stored record " + std::string(key) + " cannot be read");
        engine::SecurePrefs::MoveAside(key);
        return false;
    }
}

} // namespace podium
