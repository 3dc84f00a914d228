/*
 * Checks how LocalizedString stores texts by language code, reads the one for the current content
 * language, and keeps empty and null entries through JSON.
 */
#include "content/model/LocalizedString.h"

#include "content/model/ContentItem.h"
#include "foundation/Globals.h"

#include <gtest/gtest.h>

namespace podium {
namespace {

TEST(LocalizedString, GivesTheContentLanguageWithoutFallback)
{
    // The reset makes the content language `ru`, as the key written by SetCurLang further down
    // shows.
    Globals::ResetForTesting();
    LocalizedString text;
    text.Set("en", "Sunset");
    EXPECT_EQ(text.text(), "") << "no fallback from ru to en";
    EXPECT_EQ(text.Get("en"), "Sunset");
    EXPECT_EQ(text.Get("EN"), "") << "codes compare exactly";
    text.SetCurLang("Закат");
    // Overwriting `en` keeps its first place; removing and adding it again would put it behind
    // `ru`.
    text.Set("en", "Dusk");
    EXPECT_EQ(text.text(), "Закат");
    EXPECT_EQ(text.ToJson().dump(), R"({"dict":{"en":"Dusk","ru":"Закат"}})") << "entries keep their order";
}

TEST(LocalizedString, IsEmptyOnlyWhenNoTextHasCharacters)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::optional<std::string>>> entries;
        bool empty;
    };
    const Case cases[] = {
        { "no entries", {}, true },
        { "empty and null", { { "ru", "" }, { "en", std::nullopt } }, true },
        { "one text", { { "ru", "" }, { "en", "x" } }, false },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        LocalizedString text;
        for (const auto& [code, value] : test.entries)
            text.Set(code, value);
        EXPECT_EQ(text.IsEmpty(), test.empty);
    }
}

TEST(LocalizedString, ReadsNullEntriesAndWritesAnEmptyMapNeverNull)
{
    const auto item = ContentItem::Deserialize(R"({"name":{"dict":{"ru":"","en":null}},"data":{}})");
    EXPECT_TRUE(item->name.IsEmpty());
    // Null and the empty string both count as empty, yet each is written back as it was read.
    EXPECT_EQ(item->name.ToJson().dump(), R"({"dict":{"ru":"","en":null}})");
    EXPECT_EQ(LocalizedString().ToJson().dump(), R"({"dict":{}})");
    // A null map is read as one without entries, so writing it gives `{}`.
    const auto nullDict = ContentItem::Deserialize(R"({"name":{"dict":null}})");
    EXPECT_EQ(nullDict->name.ToJson().dump(), R"({"dict":{}})");
}

} // namespace
} // namespace podium
