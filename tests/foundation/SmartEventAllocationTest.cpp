#include "TestHandler.h"
#include "foundation/SmartEvent.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace podium {
namespace {

using testsupport::AllocationsDuring;

TEST(SmartEventSend, AllocatesNothing)
{
    SmartEvent<std::shared_ptr<int>, std::string> channel;
    std::vector<std::unique_ptr<testing::TestHandler>> handlers;
    int64_t calls = 0;
    for (int index = 0; index < 100; ++index) {
        handlers.push_back(std::make_unique<testing::TestHandler>());
        channel.Listen(
            *handlers.back(), [&calls](const std::shared_ptr<int>&, const std::string&) { ++calls; },
            index % 3);
    }
    const auto record = std::make_shared<int>(1);
    const std::string text(200, 'x'); // longer than any small-string buffer
    // A removal during the Send and the compaction after it allocate nothing either.
    testing::TestHandler remover;
    channel.Listen(
        remover, [&](const std::shared_ptr<int>&, const std::string&) { channel.Remove(*handlers[0]); }, -1);

    EXPECT_EQ(AllocationsDuring([&] { channel.Send(record, text); }), 0);
    EXPECT_EQ(calls, 99); // the first listener of order 0 was removed before its group's turn
    EXPECT_EQ(AllocationsDuring([&] { channel.Send(record, text); }), 0);
    EXPECT_EQ(calls, 198);
}

} // namespace
} // namespace podium
