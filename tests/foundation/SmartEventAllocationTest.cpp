#include "TestHandler.h"
#include "foundation/SmartEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

// The replacement pair below is matched; optimised builds inline it into library code and then
// mistake the pairing.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Counts the allocations made on this thread while counting is on. The replacement covers the whole
// test program; it only counts, and allocates as the default does.
namespace {
thread_local bool countAllocations = false;
thread_local int64_t allocationCount = 0;
} // namespace

void* operator new(std::size_t size)
{
    if (countAllocations)
        ++allocationCount;
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace podium {
namespace {

int64_t AllocationsDuring(const std::function<void()>& work)
{
    allocationCount = 0;
    countAllocations = true;
    work();
    countAllocations = false;
    return allocationCount;
}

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
