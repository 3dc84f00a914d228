#pragma once

#include "engine/core/Event.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The table of translated terms: {"TERM": {"ru": "...", "en": "..."}, ...}. The current language is
// the file's first language until changed; a term with no text in the current language reads as the
// term itself, with one Warning per term for the run. Main thread only.
class Localization {
public:
    // Replaces the table. Bad JSON or a document that is not an object leaves the table as it was and
    // logs an Error. Keeps the current language when the new table has it, else takes its first one.
    // Raises `changed`, since every text may differ now.
    static bool Load(std::string_view json);
    static bool LoadFile(const std::filesystem::path& file);

    // In order of first appearance in the file.
    static const std::vector<std::string>& languages();
    static const std::string& current();
    // An unknown code logs a Warning and changes nothing; the current code raises nothing.
    static void setCurrent(std::string_view code);
    static std::string Translate(std::string_view term);

    static Event<>& changed();

    static void ResetForTesting();
};

} // namespace engine
