/*
 * Pins down how values are written to and read from JSON. Writing is tested from single floats up
 * to nested records, where an IgnorePropertiesResolver passed down through each ToJson decides
 * which members are left out. Reading goes through ReadMember, which reports by its result whether
 * a value was present and throws when a present value does not fit the member. The expected
 * strings are compared exactly, so spacing and member order count too.
 */
#include "foundation/Json.h"

#include "foundation/IgnorePropertiesResolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace podium {
namespace {

TEST(JsonFloat, WritesTheShortestTextThatReadsBackAsTheSameFloat)
{
    struct Case {
        float value;
        const char* text;
    };
    // Widening 1.1f to double before printing would give 1.100000023841858, so the digits must be
    // chosen for float precision. Whole values keep a ".0", the largest float and the smallest
    // denormal mark the ends of the range, and NaN and infinity become null because JSON has no
    // notation for them.
    const Case cases[] = {
        { 1.1f, "1.1" },
        { 1.0f, "1.0" },
        { 0.1f, "0.1" },
        { -2.5f, "-2.5" },
        { 0.0f, "0.0" },
        { 100000.0f, "100000.0" },
        { 16777216.0f, "16777216.0" },
        { 3.4028235e38f, "3.4028235e+38" },
        { 1e-45f, "1e-45" },
        { std::numeric_limits<float>::quiet_NaN(), "null" },
        { std::numeric_limits<float>::infinity(), "null" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text);
        const std::string text = JsonFloat(test.value).dump();
        EXPECT_EQ(text, test.text);
        // The non-finite values were written as null, which cannot be read back as a number.
        if (std::isfinite(test.value)) {
            EXPECT_EQ(Json::parse(text).get<float>(), test.value);
        }
    }
}

TEST(JsonToJson, FloatsInsideListsAndOptionalsUseTheShortForm)
{
    EXPECT_EQ(ToJson(std::vector<float> { 1.1f, 2.0f }).dump(), "[1.1,2.0]");
    EXPECT_EQ(ToJson(std::optional<float> { 0.3f }).dump(), "0.3");
    // An absent string is null but a present empty one is a pair of quotes, so a reader can tell
    // them apart.
    EXPECT_EQ(ToJson(std::optional<std::string> {}).dump(), "null");
    EXPECT_EQ(ToJson(std::optional<std::string> { "" }).dump(), "\"\"");
    EXPECT_EQ(ToJson(1.1).dump(), "1.1");
    EXPECT_EQ(ToJson(std::optional<std::vector<float>> { { 0.1f } }).dump(), "[0.1]");
    // An empty element keeps its place as null, so the positions of the others do not shift.
    EXPECT_EQ(ToJson(std::vector<std::optional<float>> { 0.7f, std::nullopt }).dump(), "[0.7,null]");
}

// A record with a nested record and a map, as the content serialisers write them.
struct Inner {
    std::string name;
    float weight;
    // The resolver may be null, in which case every member is written.
    Json ToJson(const IgnorePropertiesResolver* resolver) const
    {
        // The writer asks the resolver about each name given to Add, so the record needs no
        // conditions of its own for simple members.
        JsonRecordWriter record(resolver);
        record.Add("name", name).Add("weight", weight);
        return record.Take();
    }
};

struct Outer {
    int id;
    std::map<std::string, std::string> info; // a map: its keys are data
    std::vector<Inner> content;
    Json ToJson(const IgnorePropertiesResolver* resolver) const
    {
        JsonRecordWriter record(resolver);
        record.Add("id", id).Add("info", info);
        // Asking first avoids building a list that would be thrown away. Each element gets the
        // same resolver, because a list that is already built is added as a finished value and its
        // members can no longer be filtered by name.
        if (record.Wants("content")) {
            Json list = Json::array();
            for (const auto& inner : content)
                list.push_back(inner.ToJson(record.resolver()));
            record.Add("content", list);
        }
        return record.Take();
    }
};

TEST(IgnorePropertiesResolver, LeavesOutRecordMembersAtEveryDepthButNeverMapKeys)
{
    // The map keys deliberately repeat the member names of Inner, so a filter that walked the
    // finished JSON by key would wrongly remove them.
    const Outer outer { 7, { { "name", "kept" }, { "weight", "kept too" } },
        { { "a", 1.5f }, { "b", 2.0f } } };

    // The exact text also fixes the order of members to that of the Add calls; alphabetical order
    // would put content first.
    EXPECT_EQ(outer.ToJson(nullptr).dump(),
        R"({"id":7,"info":{"name":"kept","weight":"kept too"},"content":[{"name":"a","weight":1.5},{"name":"b","weight":2.0}]})");

    const IgnorePropertiesResolver dropWeight({ "weight" });
    EXPECT_EQ(outer.ToJson(&dropWeight).dump(),
        R"({"id":7,"info":{"name":"kept","weight":"kept too"},"content":[{"name":"a"},{"name":"b"}]})");

    const IgnorePropertiesResolver dropTwo(std::vector<std::string> { "content", "info" });
    EXPECT_EQ(outer.ToJson(&dropTwo).dump(), R"({"id":7})");
}

TEST(IgnorePropertiesResolver, ComparesNamesExactly)
{
    // The match respects case and trailing spaces, and a resolver built without names lets
    // everything through.
    const IgnorePropertiesResolver resolver({ "content" });
    EXPECT_FALSE(resolver.ShouldSerialize("content"));
    EXPECT_TRUE(resolver.ShouldSerialize("Content"));
    EXPECT_TRUE(resolver.ShouldSerialize("content "));
    EXPECT_TRUE(IgnorePropertiesResolver().ShouldSerialize("content"));
}

// The result is true only when a value was stored. A null and a missing member are treated alike:
// false, with the variable keeping what it held, so b stays 2, c stays 3 and o stays "kept".
TEST(JsonReadMember, NullOrMissingLeavesTheConstructorValue)
{
    const Json object = Json::parse(R"({"a": 5, "b": null, "s": "x", "o": null, "f": 1.5})");
    int a = 1, b = 2, c = 3;
    std::optional<std::string> s, o { "kept" };
    float f = 0.0f;
    EXPECT_TRUE(ReadMember(object, "a", a));
    EXPECT_FALSE(ReadMember(object, "b", b));
    EXPECT_FALSE(ReadMember(object, "c", c));
    EXPECT_TRUE(ReadMember(object, "s", s));
    EXPECT_FALSE(ReadMember(object, "o", o));
    EXPECT_TRUE(ReadMember(object, "f", f));
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 3);
    EXPECT_EQ(s, "x");
    EXPECT_EQ(o, "kept");
    EXPECT_EQ(f, 1.5f);

    int wrongType = 0;
    // A present value of the wrong type is an error, not an absence, so it throws instead of
    // returning false. A container that is not an object, as on the next line, merely has no such
    // member.
    EXPECT_THROW(ReadMember(object, "s", wrongType), nlohmann::json::type_error);
    EXPECT_FALSE(ReadMember(Json::array({ 1 }), "a", a));
}

TEST(JsonReadMember, AWholeNumberOutOfRangeOrWithAFractionFailsTheRead)
{
    enum class Outcome { Read, OutOfRange, Fraction };
    struct Case {
        const char* json;
        Outcome outcome;
        int64_t value;
    };
    // Acceptance goes by value, not notation: 12.0 and 1e3 are whole and fit. 4294967301 is 2^32 +
    // 5, which plain narrowing would turn into 5. The limits of int32_t are tried on both sides,
    // as integers and as 2147483648.0.
    const Case cases[] = {
        { "7", Outcome::Read, 7 },
        { "-2147483648", Outcome::Read, -2147483648LL },
        { "2147483647", Outcome::Read, 2147483647 },
        { "12.0", Outcome::Read, 12 },
        { "1e3", Outcome::Read, 1000 },
        { "2147483648", Outcome::OutOfRange, 0 },
        { "-2147483649", Outcome::OutOfRange, 0 },
        { "4294967301", Outcome::OutOfRange, 0 }, // not 5
        { "18446744073709551615", Outcome::OutOfRange, 0 },
        { "1e10", Outcome::OutOfRange, 0 },
        { "2147483648.0", Outcome::OutOfRange, 0 },
        { "-1e300", Outcome::OutOfRange, 0 },
        { "12.9", Outcome::Fraction, 0 }, // not 12
        { "-0.5", Outcome::Fraction, 0 },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.json);
        const Json object = Json::parse(std::string(R"({"n":)") + test.json + "}");
        // A recognisable start value, so the failing cases can show that the member was not
        // touched before the throw.
        int32_t member = 99;
        std::optional<int32_t> optional;
        switch (test.outcome) {
        case Outcome::Read:
            EXPECT_TRUE(ReadMember(object, "n", member));
            EXPECT_EQ(member, test.value);
            // An optional member follows the same range rule as its plain counterpart.
            EXPECT_TRUE(ReadMember(object, "n", optional));
            EXPECT_EQ(optional, test.value);
            break;
        case Outcome::OutOfRange:
            EXPECT_THROW(ReadMember(object, "n", member), std::out_of_range);
            EXPECT_THROW(ReadMember(object, "n", optional), std::out_of_range);
            EXPECT_EQ(member, 99);
            break;
        case Outcome::Fraction:
            EXPECT_THROW(ReadMember(object, "n", member), std::invalid_argument);
            EXPECT_EQ(member, 99);
            break;
        }
    }
    // Wider and unsigned members have their own ranges.
    const Json wide = Json::parse(R"({"big":4294967301,"negative":-1,"top":9223372036854775807})");
    int64_t big = 0;
    EXPECT_TRUE(ReadMember(wide, "big", big));
    EXPECT_EQ(big, 4294967301LL);
    EXPECT_TRUE(ReadMember(wide, "top", big));
    EXPECT_EQ(big, INT64_MAX);
    // Converting -1 to uint32_t would silently give 4294967295; the range check has to look at the
    // signed value first.
    uint32_t unsignedMember = 0;
    EXPECT_THROW(ReadMember(wide, "negative", unsignedMember), std::out_of_range);
}

} // namespace
} // namespace podium
