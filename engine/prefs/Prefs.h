#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The plain key-value store: strings only, absent distinct from "". Every entry lives in a file of its
// own under the store's directory (named by the hex SHA-256 of the key, holding {"key", "value"}), all
// loaded by Open. Save writes each changed entry atomically and removes deleted ones, so a crash at any
// moment leaves each entry either at its old or at its new value, and a large value never rewrites the
// others. Every save writes a temporary file of its own, so two processes on one directory may save the
// same keys at once: each entry ends as one whole value, the last renamed. Main thread only. Until Open is
// called the store lives in memory and Save has nowhere to write.
class Prefs {
public:
    // Makes `directory` (created with any missing parents) the store's home and loads its entries,
    // replacing whatever the store held. An entry file that cannot be read is moved aside to
    // "<file>.corrupt" with a Warning that shows no content, so no later save replaces it; one that is not
    // a regular file (a FIFO) is skipped with a Warning. Temporary files of interrupted saves are removed,
    // but not those another process on the same directory is still writing. False (with an Error) when
    // the directory cannot be used; the store is then empty and in memory.
    static bool Open(const std::filesystem::path& directory);
    static bool isOpen();
    static std::filesystem::path directory();

    static bool HasKey(std::string_view key);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static std::optional<std::string> TryGetString(std::string_view key);
    static void SetString(std::string_view key, std::string_view value);
    static void DeleteKey(std::string_view key);

    // Writes every entry changed since the last save. False when any entry could not be written (it
    // stays pending, and an Error names its file) or when the store has no directory.
    static bool Save();
    // Writes only `key`'s pending change, if any; the rest stay pending.
    static bool SaveKey(std::string_view key);

    // Clean shutdown: saves, then forgets the store.
    static void Close();
    // Forgets everything without saving, including the test hook.
    static void ResetForTesting();

    // The file that holds `key` (whether or not it exists yet).
    static std::filesystem::path PathOf(std::string_view key);

    // Called while saving an entry: after its temporary file is written and synced, and again after
    // the rename. A test can end the process at either point to prove the store survives a crash.
    enum class SaveStage { TempWritten, Renamed };
    using SaveHook = std::function<void(SaveStage stage, const std::filesystem::path& entryFile)>;
    static void SetSaveHookForTesting(SaveHook hook);
};

} // namespace engine
