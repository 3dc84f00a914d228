/*
 * Checks a palette that maps ids to colors, first filled by hand and then parsed from JSON. A
 * lookup that finds nothing answers magenta instead of failing, while malformed input makes the
 * parser throw, so the two kinds of error are tested in different ways.
 */
#include "toolkit/GlobalColorData.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace podium {
namespace {

using engine::Color;

TEST(GlobalColorDataGet, FirstExactMatchElseMagenta)
{
    GlobalColorData palette;
    // The id "accent" is listed twice, with red as the later entry. Only a lookup that stops at
    // the first match gives the expected 0, 0.5, 1.
    palette.colors
        = { { "accent", Color(0, 0.5f, 1, 1) }, { "Accent", Color(1, 1, 0, 1) }, { "accent", Color::Red() } };
    const GlobalColorData empty;
    struct Case {
        const char* name;
        const GlobalColorData* data;
        const char* id;
        Color expected;
    };
    const Case cases[] = {
        { "match", &palette, "accent", Color(0, 0.5f, 1, 1) },
        { "case matters", &palette, "Accent", Color(1, 1, 0, 1) },
        { "missing id", &palette, "nope", Color::Magenta() },
        { "empty id", &palette, "", Color::Magenta() },
        { "no entries", &empty, "accent", Color::Magenta() },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(test.data->Get(test.id), test.expected);
    }
}

TEST(GlobalColorDataFromJson, ReadsTheAsset)
{
    const auto data = GlobalColorData::FromJson(
        R"({"ids": ["text", "accent"], "colors": [{"id": "accent", "color": {"r": 1, "g": 0.5, "b": 0}}]})");
    EXPECT_EQ(data->ids, (std::vector<std::string> { "text", "accent" }));
    EXPECT_EQ(data->Get("accent"), Color(1, 0.5f, 0, 1)) << "alpha defaults to 1";
    // An object with neither key is accepted as an empty palette, unlike the malformed texts in
    // the next test.
    EXPECT_EQ(GlobalColorData::FromJson("{}")->Get("accent"), Color::Magenta());
}

TEST(GlobalColorDataFromJson, RefusesMalformedAssetsWithAClearError)
{
    const char* const cases[] = {
        "not json",
        "[1, 2]",
        R"({"colors": {}})",
        R"({"colors": [{"color": {"r": 1}}]})",
        R"({"colors": [{"id": "a", "color": {"r": "red"}}]})",
        R"({"ids": [1]})",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        // Only runtime_error is caught, and its text must contain the class name; another
        // exception type would leave the loop and fail the test.
        try {
            GlobalColorData::FromJson(text);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find("GlobalColorData"), std::string::npos);
        }
    }
    EXPECT_THROW(GlobalColorData::Load("/nonexistent/palette.json"), std::runtime_error);
}

} // namespace
} // namespace podium
