/*
 * Checks the text made from an exception, for standard exceptions and for thrown values of other
 * types. Each case is thrown once, kept as an exception_ptr, then asked about twice: through the
 * kept pointer outside a handler, and with no argument inside a handler that has caught it again.
 */
#include "engine/core/ExceptionText.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
namespace {

struct NotAStandardException {
    int code;
};

// The returned pointer keeps the exception alive after the handler ends; a thrower that returns
// normally gives null.
std::exception_ptr Thrown(const std::function<void()>& thrower)
{
    try {
        thrower();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

TEST(ExceptionText, SaysWhatAStandardExceptionSaysAndNamesAnyOtherThrownType)
{
    struct Case {
        const char* name;
        std::function<void()> thrower;
        std::string expected;
    };
    const std::vector<Case> cases {
        { "runtime_error", [] { throw std::runtime_error("disk full"); }, "disk full" },
        { "derived standard", [] { throw std::out_of_range("index 9"); }, "index 9" },
        { "int", [] { throw 7; }, "unknown exception of type int" },
        { "C string", [] { throw "bad"; }, "unknown exception of type char const*" },
        { "own type", [] { throw NotAStandardException { 3 }; },
            "unknown exception of type engine::(anonymous namespace)::NotAStandardException" },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const std::exception_ptr kept = Thrown(testCase.thrower);
        // Outside any catch block, from the kept exception, and inside the handler itself.
        EXPECT_EQ(ExceptionText(kept), testCase.expected);
        try {
            std::rethrow_exception(kept);
        } catch (...) {
            EXPECT_EQ(ExceptionText(), testCase.expected);
        }
    }
    // Null gets its own text and has to be tested apart from the cases, because rethrowing a null
    // pointer is undefined.
    EXPECT_EQ(ExceptionText(nullptr), "no exception");
}

} // namespace
} // namespace engine
