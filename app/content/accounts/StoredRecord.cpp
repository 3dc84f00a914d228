/*
 * Connects the app's records to the encrypted store and logs their load failures. Parsing is left
 * to a callback, whose exception is what marks a record as unreadable.
 */
#include "content/accounts/StoredRecord.h"

#include "engine/prefs/SecurePrefs.h"
#include "foundation/Log.h"

#include <exception>
#include <string>

namespace podium {

bool ReadStoredRecord(
    std::string_view tag, std::string_view key, const std::function<void(std::string_view)>& read)
{
    // Nothing stored is an ordinary case: false, without a warning.
    const auto stored = engine::SecurePrefs::TryGetString(key);
    if (!stored)
        return false;
    try {
        // Changes made before a throw are not undone here, so the callback must build its result
        // aside.
        read(*stored);
        return true;
    } catch (const std::exception&) {
        // The exception's text stays out of the log, since a JSON parse error can quote the
        // record.
        if (Log::canWarning)
            Log::Warning(
                "[" + std::string(tag) + "] The stored record " + std::string(key) + " cannot be read");
        engine::SecurePrefs::MoveAside(key);
        return false;
    }
}

bool WriteStoredRecord(std::string_view key, const std::string& text)
{
    return engine::SecurePrefs::SetString(key, text);
}

void DeleteStoredRecord(std::string_view key)
{
    engine::SecurePrefs::DeleteKey(key);
}

void LogLoadFailure(std::string_view tag, std::string_view what, const std::exception& error)
{
    if (Log::canError)
        Log::Error(
            "[" + std::string(tag) + "] Error loading " + std::string(what) + " [" + error.what() + "]");
}

} // namespace podium
