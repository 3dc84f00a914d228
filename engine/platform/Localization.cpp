/*
 * Holds the translation table and the current language, and answers lookups from them. Load builds
 * a new table from JSON, swaps it in, settles the current language and then raises the changed
 * event; LoadFile only reads the bytes and hands them to Load. setCurrent raises the same event,
 * so one subscription covers both causes. Translate reads the shared state and falls back to the
 * term itself.
 */
#include "engine/platform/Localization.h"

#include "engine/core/LogSink.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace engine {

namespace {

using Translations = std::map<std::string, std::string, std::less<>>;

struct LocalizationState {
    std::map<std::string, Translations, std::less<>> terms;
    std::vector<std::string> languages;
    std::string current;
    std::set<std::string, std::less<>> warnedTerms;
    Event<> changed;
};

LocalizationState& State()
{
    static LocalizationState state;
    return state;
}

} // namespace

bool Localization::Load(std::string_view json)
{
    // The ordered type keeps the members in document order, on which the language list and the
    // default language depend. With exceptions off, bad JSON gives a discarded value, which is not
    // an object either, so the one test below covers both failures.
    const auto document = nlohmann::ordered_json::parse(json, nullptr, /*allow_exceptions=*/false);
    if (!document.is_object()) {
        LogSink::Error("[Localization] The term table is not a JSON object; the old table stays");
        return false;
    }
    // Built aside and moved in at the end, so the early return leaves the old table whole.
    std::map<std::string, Translations, std::less<>> terms;
    std::vector<std::string> languages;
    for (const auto& [term, texts] : document.items()) {
        if (!texts.is_object()) {
            LogSink::Warning("[Localization] Term [" + term + "] has no language table; skipped");
            continue;
        }
        auto& translations = terms[term];
        for (const auto& [language, text] : texts.items()) {
            if (!text.is_string())
                continue;
            translations.insert_or_assign(language, text.get<std::string>());
            // Collects each language once, where it first appears: {"A": {"ru", "en"}, "B": {"en",
            // "de"}} gives ru, en, de. A language whose texts are all non-strings is not listed.
            if (std::find(languages.begin(), languages.end(), language) == languages.end())
                languages.push_back(language);
        }
    }
    auto& state = State();
    state.terms = std::move(terms);
    state.languages = std::move(languages);
    // Needs the new list in place. On a first load the current code is empty, matches nothing and
    // becomes the first language; an empty table leaves it empty.
    if (std::find(state.languages.begin(), state.languages.end(), state.current) == state.languages.end())
        state.current = state.languages.empty() ? std::string() : state.languages.front();
    // Raised last, so a listener that calls Translate already sees the new table and language.
    state.changed.Emit();
    return true;
}

bool Localization::LoadFile(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        LogSink::Error("[Localization] Cannot read " + file.string());
        return false;
    }
    std::ostringstream buffer;
    buffer << stream.rdbuf();
    return Load(buffer.str());
}

const std::vector<std::string>& Localization::languages()
{
    return State().languages;
}

const std::string& Localization::current()
{
    return State().current;
}

void Localization::setCurrent(std::string_view code)
{
    auto& state = State();
    if (code == state.current)
        return;
    if (std::find(state.languages.begin(), state.languages.end(), code) == state.languages.end()) {
        LogSink::Warning("[Localization] Unknown language [" + std::string(code) + "]");
        return;
    }
    state.current = code;
    state.changed.Emit();
}

std::string Localization::Translate(std::string_view term)
{
    auto& state = State();
    if (const auto found = state.terms.find(term); found != state.terms.end()) {
        if (const auto text = found->second.find(state.current); text != found->second.end())
            return text->second;
    }
    // emplace reports true only for a term not yet in the set, which limits the log to one
    // warning. The set is keyed by the term alone, so changing language or loading another table
    // does not warn about it again.
    if (state.warnedTerms.emplace(term).second)
        LogSink::Warning("[Localization] No text for [" + std::string(term) + "] in [" + state.current + "]");
    return std::string(term);
}

Event<>& Localization::changed()
{
    return State().changed;
}

void Localization::ResetForTesting()
{
    auto& state = State();
    state.terms.clear();
    state.languages.clear();
    state.current.clear();
    state.warnedTerms.clear();
    state.changed.UnsubscribeAll();
}

} // namespace engine
