/*
 * Checks loading of a JSON table of terms, the choice of language and what happens when a text is
 * missing. Load fills static state that Translate and setCurrent work on, and changed() tells
 * subscribers when the table or the language changes. The fixture loads a small table and counts
 * those notices along with the logged messages.
 */
#include "engine/platform/Localization.h"

#include "../prefs/TestSupport.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using testsupport::LogCapture;

// Russian comes first in the entries, which makes it the starting language. ONLY_RU has no English
// text, so it can serve as a gap.
constexpr const char* Table = R"({
    "CLEAR_CACHE": {"ru": "Очистить кэш", "en": "Clear cache"},
    "TAGS": {"ru": "Теги", "en": "Tags"},
    "ONLY_RU": {"ru": "Только русский"}
})";

class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Localization::ResetForTesting();
        // The callback captures this, so it must not be called once the fixture is gone.
        Localization::changed().Subscribe([this] { ++_changes; });
        ASSERT_TRUE(Localization::Load(Table));
        // Loading the table sends a notice of its own, so the count starts again from here.
        _changes = 0;
        _log.Clear();
    }
    void TearDown() override { Localization::ResetForTesting(); }

    LogCapture _log;
    int _changes { 0 };
};

TEST_F(LocalizationTest, StartsInTheFilesFirstLanguage)
{
    // The order is that of the file, not the alphabet, which would put en first.
    EXPECT_EQ(Localization::languages(), (std::vector<std::string> { "ru", "en" }));
    EXPECT_EQ(Localization::current(), "ru");
    EXPECT_EQ(Localization::Translate("TAGS"), "Теги");

    ASSERT_TRUE(Localization::Load(R"({"A": {"en": "a", "ru": "а"}})"));
    EXPECT_EQ(Localization::languages(), (std::vector<std::string> { "en", "ru" }));
    EXPECT_EQ(Localization::current(), "ru"); // still offered, so kept
}

TEST_F(LocalizationTest, SetCurrentChangesOnlyToAKnownOtherLanguage)
{
    struct Case {
        const char* name;
        const char* code;
        const char* expected;
        int changes;
        int warnings;
    };
    // The rows depend on their order, as each starts in the language the last one left. That is
    // why the refused codes expect "en".
    const Case cases[] = {
        { "same code", "ru", "ru", 0, 0 },
        { "known code", "en", "en", 1, 0 },
        { "unknown code", "de", "en", 0, 1 },
        { "empty code", "", "en", 0, 1 },
        { "back", "ru", "ru", 1, 0 },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        _changes = 0;
        _log.Clear();
        Localization::setCurrent(test.code);
        EXPECT_EQ(Localization::current(), test.expected);
        EXPECT_EQ(_changes, test.changes);
        EXPECT_EQ(_log.Count(LogKind::Warning), test.warnings);
    }
}

TEST_F(LocalizationTest, MissingTextsReadAsTheTermWithOneWarningPerTerm)
{
    Localization::setCurrent("en");
    EXPECT_EQ(Localization::Translate("CLEAR_CACHE"), "Clear cache");
    // The Russian text is not used as a fallback, and the term itself is returned.
    EXPECT_EQ(Localization::Translate("ONLY_RU"), "ONLY_RU");
    EXPECT_EQ(Localization::Translate("NO_SUCH_TERM"), "NO_SUCH_TERM");
    EXPECT_EQ(Localization::Translate("NO_SUCH_TERM"), "NO_SUCH_TERM");
    EXPECT_EQ(Localization::Translate("ONLY_RU"), "ONLY_RU");
    // Four failed lookups over two different terms give two warnings.
    EXPECT_EQ(_log.Count(LogKind::Warning), 2);
    EXPECT_TRUE(_log.Contains(LogKind::Warning, "NO_SUCH_TERM"));
    EXPECT_TRUE(_log.Contains(LogKind::Warning, "ONLY_RU"));
}

TEST_F(LocalizationTest, ABadTableLeavesTheOldOneInPlace)
{
    // Two of these are valid JSON but not an object, and they must be refused just like broken
    // text.
    for (const char* bad : { "{\"A\": ", "[1, 2]", "", "\"text\"" }) {
        SCOPED_TRACE(bad);
        _log.Clear();
        EXPECT_FALSE(Localization::Load(bad));
        EXPECT_EQ(_log.Count(LogKind::Error), 1);
        EXPECT_EQ(Localization::Translate("TAGS"), "Теги");
    }
    // A refused table sends no notice.
    EXPECT_EQ(_changes, 0);
    // Entries of the wrong shape are skipped, the rest is used.
    ASSERT_TRUE(Localization::Load(R"({"A": "flat", "B": {"en": 5, "ru": "б"}})"));
    // The only English value is a number and is skipped, so en is not offered at all.
    EXPECT_EQ(Localization::languages(), std::vector<std::string> { "ru" });
    EXPECT_EQ(Localization::Translate("B"), "б");
    EXPECT_EQ(_changes, 1);
}

} // namespace
} // namespace engine
