#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace podium {

// Reads the record stored under `key` in the encrypted record store with `read`, which throws for text
// it cannot make sense of. Such a record is moved aside, so that the next save does not replace the only
// copy, and a Warning "[<tag>] The stored record <key> cannot be read" names the key only. True when a
// stored record was read.
bool ReadStoredRecord(
    std::string_view tag, std::string_view key, const std::function<void(std::string_view)>& read);

// Stores `text` under `key` in the encrypted record store; false when it could not be written.
bool WriteStoredRecord(std::string_view key, const std::string& text);
void DeleteStoredRecord(std::string_view key);
// An Error "[<tag>] Error loading <what> [<reason>]" for a server answer that could not be read.
void LogLoadFailure(std::string_view tag, std::string_view what, const std::exception& error);

// The one instance of a record the app keeps in a static field and in the encrypted record store
// under Record::STORAGE_KEY (also its log tag), written by Record::Serialize and replaced by
// Record::Deserialize, which throws for text that is not such a record.
template <typename Record> class StoredInstance {
public:
    static bool StorageSave() { return WriteStoredRecord(Record::STORAGE_KEY, Record::Serialize()); }
    static void StorageDelete() { DeleteStoredRecord(Record::STORAGE_KEY); }

protected:
    // The instance, created at its constructor values when there is none.
    static Record& instance()
    {
        if (!_instance)
            _instance = std::make_unique<Record>();
        return *_instance;
    }

    // Replaces the instance from the stored copy, or with an empty one; true when a readable copy existed.
    static bool ReadStoredOrEmpty()
    {
        if (ReadStoredRecord(Record::STORAGE_KEY, Record::STORAGE_KEY, Record::Deserialize))
            return true;
        _instance = std::make_unique<Record>();
        return false;
    }

    // Takes a server answer: a successful one replaces the instance and is stored; a failed or unreadable
    // one leaves an empty instance, the latter logged as an Error "[<key>] Error loading <what> [<reason>]".
    // True when the answer was taken.
    static bool TakeServerAnswer(bool success, const std::string& data, std::string_view what)
    {
        if (success) {
            try {
                Record::Deserialize(data);
                StorageSave();
                return true;
            } catch (const std::exception& error) {
                LogLoadFailure(Record::STORAGE_KEY, what, error);
            }
        }
        _instance = std::make_unique<Record>();
        return false;
    }

    static inline std::unique_ptr<Record> _instance;
};

} // namespace podium
