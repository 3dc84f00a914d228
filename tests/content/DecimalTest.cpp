/*
 * Pins how Decimal reads, calculates and prints amounts, and how ExactJson carries them through
 * JSON with their digits intact. The tables feed text through TryParse or an operator and compare
 * the ToString text, because == ignores trailing zeros and would hide a lost or extra place.
 * Values that cannot be held are refused: TryParse returns false, while the arithmetic, Truncate
 * and FromJson throw.
 */
#include "content/model/Decimal.h"

#include "content/model/ExactJson.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace podium {
namespace {

TEST(DecimalParse, ReadsDecimalTextExactlyAndRefusesTheRest)
{
    struct Case {
        const char* text;
        const char* expected; // nullptr: refused
    };
    // The places are the written ones minus the exponent: 1.5E-3 has 1 + 3 = 4 and prints 0.0015,
    // while 25.0e1 has 1 - 1 = 0 and prints 250. The limit is on digits, not on the exponent: 1e33
    // needs 34 digits and fits, 1e34 is refused, and 0e39 passes because zero needs no more
    // digits.
    const Case cases[] = {
        { "12.5", "12.5" },
        { "0.1", "0.1" },
        { "-0.01", "-0.01" },
        { "170.00", "170.00" }, // an amount keeps the places it was written with
        { "0.00", "0.00" },
        { "25.0e1", "250" },
        { "007", "7" },
        { "1e2", "100" },
        { "1.5E-3", "0.0015" },
        { "-0", "0" },
        { "99999999999999999999.99", "99999999999999999999.99" },
        { "", nullptr },
        { "-", nullptr },
        { "1.2.3", nullptr },
        { "12,5", nullptr },
        { "1e", nullptr },
        { "abc", nullptr },
        { "1e9999", nullptr },
        { "1e39", nullptr }, // more digits than the coefficient holds, not a wrapped value
        { "-1e40", nullptr },
        { "1e34", nullptr },
        { "1e33", "1000000000000000000000000000000000" },
        { "0e39", "0" },
        { " 1", nullptr },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text);
        Decimal value;
        const bool parsed = Decimal::TryParse(test.text, value);
        // A wrong verdict ends the test here, as there would be no meaningful value to print after
        // it.
        ASSERT_EQ(parsed, test.expected != nullptr);
        if (test.expected) {
            EXPECT_EQ(value.ToString(), test.expected);
        }
    }
}

TEST(DecimalArithmetic, IsExactWhereBinaryFractionsAreNot)
{
    EXPECT_EQ(Decimal::Parse("0.1") + Decimal::Parse("0.2"), Decimal::Parse("0.3"));
    // 15 percent is taken as 0.15, so the discount is 30.00 and the difference 170.00, which
    // equals Decimal(170) because equality looks at the value and not at the places.
    EXPECT_EQ(Decimal(200) - Decimal::Percent(Decimal(200), 15), Decimal(170));
    EXPECT_EQ(Decimal::Parse("1500.5") - Decimal(25), Decimal::Parse("1475.5"));
    EXPECT_EQ(Decimal::Percent(Decimal::Parse("12.5"), 10).ToString(), "1.25");
    EXPECT_EQ((Decimal::Parse("0.05") * Decimal::Parse("0.05")).ToString(), "0.0025");
    EXPECT_LT(Decimal::Parse("-0.01"), Decimal(0));
    EXPECT_LT(Decimal::Parse("1.09"), Decimal::Parse("1.1"));
    // With two places on both sides this is -1.09 against -1.10; comparing the bare digits 109 and
    // 11 would give the wrong order.
    EXPECT_GT(Decimal::Parse("-1.09"), Decimal::Parse("-1.1"));
    EXPECT_EQ(Decimal::Parse("2.50"), Decimal::Parse("2.5"));
    EXPECT_TRUE((Decimal::Parse("25.00") <=> Decimal(25)) == 0);
    // The cut is toward zero; rounding down would give -13.
    EXPECT_EQ(Decimal::Parse("-12.99").Truncate(), -12);
    // Amounts that no longer fit are refused, never wrapped.
    const Decimal huge = Decimal::Parse("9999999999999999999999999999999999");
    // Squaring roughly doubles the number of digits, far past what the coefficient holds.
    EXPECT_THROW(huge * huge, std::overflow_error);
    EXPECT_THROW(huge.Truncate(), std::overflow_error);
}

TEST(DecimalArithmetic, KeepsThePlacesOfItsOperands)
{
    struct Case {
        const char* name;
        Decimal result;
        const char* text;
    };
    // The first percent row works out as 200.00 * 0.15 = 30.0000, hence 170.0000. In the two
    // rounding rows the product needs one place more than is kept: 5 * 0.5 = 2.5 units of the last
    // place goes to the even 2, and 15 * 0.5 = 7.5 goes to 8.
    const Case cases[] = {
        { "sum takes the larger count", Decimal::Parse("25.00") + Decimal::Parse("0.5"), "25.50" },
        { "difference", Decimal(100) - Decimal::Parse("25.00"), "75.00" },
        { "product adds the counts", Decimal::Parse("1.10") * Decimal::Parse("2.0"), "2.200" },
        { "percent of 15 is 0.15", Decimal::Parse("200.00") - Decimal::Percent(Decimal::Parse("200.00"), 15),
            "170.0000" },
        { "percent of 10 is 0.1", Decimal(200) - Decimal::Percent(Decimal(200), 10), "180.0" },
        { "no discount keeps the price", Decimal::Parse("25.00") - Decimal::Percent(Decimal::Parse("25.00"), 0),
            "25.00" },
        { "places past the limit round half to even",
            Decimal::Parse("0.0000000000000000000000000005") * Decimal::Parse("0.5"), "0.0000000000000000000000000002" },
        { "and away from an odd digit",
            Decimal::Parse("0.0000000000000000000000000015") * Decimal::Parse("0.5"), "0.0000000000000000000000000008" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(test.result.ToString(), test.text);
    }
}

TEST(DecimalJson, KeepsTheDigitsOfNumbersAndTextsAndWritesPlainNumbers)
{
    // Member b is a number inside a text, which FromJson accepts, and e is too long for a 64-bit
    // integer, so its digits survive only if the parser keeps them as written.
    const Json object = ExactJson::Parse(
        R"({"a":0.1,"b":"12.345","c":7,"d":1e-2,"e":123456789012345678901234567890,"f":[0.30000000000000004],"g":"x"})");
    EXPECT_EQ(Decimal::FromJson(object["a"]).ToString(), "0.1");
    EXPECT_EQ(Decimal::FromJson(object["b"]).ToString(), "12.345");
    EXPECT_EQ(Decimal::FromJson(object["c"]).ToString(), "7");
    EXPECT_EQ(Decimal::FromJson(object["d"]).ToString(), "0.01");
    EXPECT_EQ(Decimal::FromJson(object["e"]).ToString(), "123456789012345678901234567890");
    EXPECT_THROW(Decimal::FromJson(object["g"]), std::invalid_argument);
    EXPECT_THROW(Decimal::FromJson(Json(true)), std::invalid_argument);
    // A double read elsewhere has already lost its digits: refused rather than guessed.
    EXPECT_THROW(Decimal::FromJson(Json(0.1)), std::invalid_argument);

    // Written back as plain numbers with the same digits; other values as nlohmann writes them.
    EXPECT_EQ(ExactJson::Dump(object),
        R"({"a":0.1,"b":"12.345","c":7,"d":1e-2,"e":123456789012345678901234567890,"f":[0.30000000000000004],"g":"x"})");
    Json written = Json::object();
    written["amount"] = Decimal::Parse("12.50").ToJson();
    written["whole"] = Decimal(-3).ToJson();
    written["text"] = "\"quoted\" ₽";
    // Members come out in the order they were added, not sorted, 12.50 keeps its last zero, and
    // the currency sign stays as it is instead of becoming an escape.
    EXPECT_EQ(ExactJson::Dump(written), R"({"amount":12.50,"whole":-3,"text":"\"quoted\" ₽"})");

    EXPECT_THROW(ExactJson::Parse("{\"a\":"), std::invalid_argument);
    EXPECT_THROW(ExactJson::Parse("[1,]"), std::invalid_argument);
}

} // namespace
} // namespace podium
