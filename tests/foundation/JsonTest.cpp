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
        if (std::isfinite(test.value)) {
            EXPECT_EQ(Json::parse(text).get<float>(), test.value);
        }
    }
}

TEST(JsonToJson, FloatsInsideListsAndOptionalsUseTheShortForm)
{
    EXPECT_EQ(ToJson(std::vector<float> { 1.1f, 2.0f }).dump(), "[1.1,2.0]");
    EXPECT_EQ(ToJson(std::optional<float> { 0.3f }).dump(), "0.3");
    EXPECT_EQ(ToJson(std::optional<std::string> {}).dump(), "null");
    EXPECT_EQ(ToJson(std::optional<std::string> { "" }).dump(), "\"\"");
    EXPECT_EQ(ToJson(1.1).dump(), "1.1");
    EXPECT_EQ(ToJson(std::optional<std::vector<float>> { { 0.1f } }).dump(), "[0.1]");
    EXPECT_EQ(ToJson(std::vector<std::optional<float>> { 0.7f, std::nullopt }).dump(), "[0.7,null]");
}

// A record with a nested record and a map, as the content serialisers write them.
struct Inner {
    std::string name;
    float weight;
    Json ToJson(const IgnorePropertiesResolver* resolver) const
    {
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
    const Outer outer { 7, { { "name", "kept" }, { "weight", "kept too" } },
        { { "a", 1.5f }, { "b", 2.0f } } };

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
    const IgnorePropertiesResolver resolver({ "content" });
    EXPECT_FALSE(resolver.ShouldSerialize("content"));
    EXPECT_TRUE(resolver.ShouldSerialize("Content"));
    EXPECT_TRUE(resolver.ShouldSerialize("content "));
    EXPECT_TRUE(IgnorePropertiesResolver().ShouldSerialize("content"));
}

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
    EXPECT_THROW(ReadMember(object, "s", wrongType), nlohmann::json::type_error);
    EXPECT_FALSE(ReadMember(Json::array({ 1 }), "a", a));
}

} // namespace
} // namespace podium
