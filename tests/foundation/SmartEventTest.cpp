/*
 * Pins down the delivery rules of SmartEvent using TestHandler subscribers, which need no scene.
 * Listeners are grouped by an order number; Send walks the groups upwards and, within a group,
 * goes by time of subscription. Much of the file covers what happens when the set of listeners
 * changes while a Send is running: by adding, removing, destroying, throwing or sending again.
 * Callbacks write to a local list or counter, which is compared with the exact sequence expected.
 */
#include "foundation/SmartEvent.h"

#include "TestHandler.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace podium {
namespace {

using testing::TestHandler;

TEST(SmartEventSend, RunsOrderGroupsAscendingAndListenersInSubscriptionOrder)
{
    SmartEvent<> channel;
    TestHandler a, b, c, d;
    std::vector<std::string> calls;
    // The orders are given out of sequence (2, 0, -1, 0) so that plain subscription order could
    // not pass. Sorted, -1 puts c first, the two listeners of order 0 keep b before d, and a comes
    // last.
    channel.Listen(
        a, [&] { calls.push_back("a:2"); }, 2);
    channel.Listen(
        b, [&] { calls.push_back("b:0"); }, 0);
    channel.Listen(
        c, [&] { calls.push_back("c:-1"); }, -1);
    channel.Listen(
        d, [&] { calls.push_back("d:0"); }, 0);
    channel.Send();
    EXPECT_EQ(calls, (std::vector<std::string> { "c:-1", "b:0", "d:0", "a:2" }));
    // Both listeners of order 0 share one group, so four subscriptions give three orders.
    EXPECT_EQ(channel.orders(), (std::vector<int32_t> { -1, 0, 2 }));
}

TEST(SmartEventListen, ASecondListenBySameSubscriberIsIgnored)
{
    SmartEvent<int32_t> channel;
    TestHandler handler;
    std::vector<std::string> calls;
    channel.Listen(
        handler, [&](int32_t value) { calls.push_back("first " + std::to_string(value)); }, 0);
    // The subscriber is what counts as the duplicate: a different callback and a different order
    // do not make this a new subscription, nor do they replace or move the old one.
    channel.Listen(
        handler, [&](int32_t value) { calls.push_back("second " + std::to_string(value)); }, 5);
    channel.Send(7);
    EXPECT_EQ(calls, (std::vector<std::string> { "first 7" }));
    EXPECT_EQ(channel.subscriberCount(), 1u);
    // Order 5 must not appear, since an ignored Listen may not leave an empty group behind.
    EXPECT_EQ(channel.orders(), (std::vector<int32_t> { 0 }));
    // The ignored Listen added no hook entry either.
    EXPECT_EQ(handler.onDestroyInstance().size(), 1u);
}

TEST(SmartEventRemove, DestroyEndsEverySubscriptionAndEmptyGroupsVanish)
{
    SmartEvent<> first;
    SmartEvent<std::string> second;
    TestHandler doomed, stays;
    std::vector<std::string> calls;
    first.Listen(
        doomed, [&] { calls.push_back("doomed first"); }, 3);
    second.Listen(
        doomed, [&](const std::string&) { calls.push_back("doomed second"); }, 0);
    first.Listen(
        stays, [&] { calls.push_back("stays"); }, 0);

    // One Destroy has to reach both channels, because each Listen put its own entry in the
    // handler's hook. The order 3 group of first loses its last member and goes, while order 0
    // stays for the other subscriber.
    doomed.Destroy();
    first.Send();
    second.Send("x");
    EXPECT_EQ(calls, (std::vector<std::string> { "stays" }));
    EXPECT_EQ(first.orders(), (std::vector<int32_t> { 0 }));
    EXPECT_EQ(second.subscriberCount(), 0u);
    EXPECT_TRUE(second.orders().empty());

    // A later Listen with the vanished order creates its group again, in its sorted place.
    TestHandler late;
    first.Listen(
        late, [&] { calls.push_back("late -3"); }, -3);
    calls.clear();
    first.Send();
    EXPECT_EQ(calls, (std::vector<std::string> { "late -3", "stays" }));
}

TEST(SmartEventSend, AListenerAddedToTheRunningGroupWaitsForTheNextSend)
{
    SmartEvent<> channel;
    TestHandler adder, addedSame, addedLater, addedNewLater, addedEarlier, tail;
    std::vector<std::string> calls;
    bool added = false;
    // This listener is subscribed before the Send, despite its handler's name, and shows that a
    // group before the running one is unaffected.
    channel.Listen(
        addedEarlier, [&] { calls.push_back("existing -1"); }, -1);
    channel.Listen(
        adder,
        [&] {
            calls.push_back("adder");
            // Limits the three Listens to the first Send, so the second one shows the settled
            // channel.
            if (added)
                return;
            added = true;
            channel.Listen(
                addedSame, [&] { calls.push_back("same group"); }, 0);
            channel.Listen(
                addedLater, [&] { calls.push_back("later group"); }, 4);
            channel.Listen(
                addedNewLater, [&] { calls.push_back("new later group"); }, 9);
        },
        0);
    channel.Listen(
        tail, [&] { calls.push_back("tail 4"); }, 4);

    channel.Send();
    // Group 0 is already running when the Listens happen, so "same group" has to wait. Groups 4
    // and 9 have not had their turn yet: 4 includes its newcomer after the tail, and 9 is reached
    // although it did not exist when the Send began.
    EXPECT_EQ(calls,
        (std::vector<std::string> { "existing -1", "adder", "tail 4", "later group", "new later group" }));

    calls.clear();
    channel.Send();
    EXPECT_EQ(calls,
        (std::vector<std::string> {
            "existing -1", "adder", "same group", "tail 4", "later group", "new later group" }));
}

TEST(SmartEventSend, AListenerRemovedDuringItsGroupsTurnStillRunsIfAliveButADestroyedOneIsSkipped)
{
    SmartEvent<> channel;
    TestHandler remover, removedAlive, destroyed, last;
    std::vector<std::string> calls;
    // With no order given the four share a group, and the remover runs first, so both changes hit
    // listeners that are still waiting in the group being run.
    channel.Listen(remover, [&] {
        calls.push_back("remover");
        channel.Remove(removedAlive);
        destroyed.Destroy();
    });
    channel.Listen(removedAlive, [&] { calls.push_back("removed but alive"); });
    channel.Listen(destroyed, [&] { calls.push_back("destroyed"); });
    channel.Listen(last, [&] { calls.push_back("last"); });

    channel.Send();
    // Remove takes effect from the next Send for a group whose turn has begun. An expired liveness
    // token takes effect at once, because calling a destroyed subscriber would touch a dead
    // object.
    EXPECT_EQ(calls, (std::vector<std::string> { "remover", "removed but alive", "last" }));
    calls.clear();
    channel.Send();
    EXPECT_EQ(calls, (std::vector<std::string> { "remover", "last" }));
    EXPECT_EQ(channel.subscriberCount(), 2u);
}

TEST(SmartEventSend, ASubscriberGoneWithoutItsHookIsSkipped)
{
    SmartEvent<> channel;
    TestHandler gone, alive;
    int goneCalls = 0, aliveCalls = 0;
    channel.Listen(gone, [&] { ++goneCalls; });
    channel.Listen(alive, [&] { ++aliveCalls; });
    // The hook does not run, so the channel still holds the entry and has to notice the expired
    // token by itself during Send.
    gone.ExpireOnly();
    channel.Send();
    EXPECT_EQ(goneCalls, 0);
    EXPECT_EQ(aliveCalls, 1);
}

TEST(SmartEventSend, AThrowingListenerEndsTheSendAndReachesTheSender)
{
    SmartEvent<int32_t> channel;
    TestHandler first, thrower, third, laterGroup;
    std::vector<std::string> calls;
    bool fail = true;
    channel.Listen(first, [&](int32_t) { calls.push_back("first"); });
    channel.Listen(thrower, [&](int32_t) {
        calls.push_back("thrower");
        if (fail)
            throw std::runtime_error("listener failed");
    });
    channel.Listen(third, [&](int32_t) { calls.push_back("third"); });
    channel.Listen(
        laterGroup, [&](int32_t) { calls.push_back("later group"); }, 1);

    EXPECT_THROW(channel.Send(1), std::runtime_error);
    // The exception leaves Send at once, so neither the rest of the group nor the later group is
    // called.
    EXPECT_EQ(calls, (std::vector<std::string> { "first", "thrower" }));

    // The channel is as it was.
    fail = false;
    calls.clear();
    // A second Send that reaches all four in order shows that the interrupted one lost no listener
    // and left no state behind that blocks sending.
    channel.Send(2);
    EXPECT_EQ(calls, (std::vector<std::string> { "first", "thrower", "third", "later group" }));
}

TEST(SmartEventSend, ArgumentsReachEveryListenerUnchangedNullIncluded)
{
    struct Record {
        int value;
    };
    SmartEvent<std::shared_ptr<Record>, int32_t, std::string, bool> channel;
    TestHandler a, b;
    std::vector<std::string> seen;
    auto listener
        = [&](const std::shared_ptr<Record>& record, int32_t number, const std::string& text, bool flag) {
              seen.push_back((record ? std::to_string(record->value) : "null") + "/" + std::to_string(number)
                  + "/" + text + "/" + (flag ? "true" : "false"));
          };
    channel.Listen(a, listener);
    channel.Listen(b, listener);
    // The first call passes the edge values: a null pointer, a negative number and an empty text,
    // which shows as the two adjacent slashes in "null/-4//true".
    channel.Send(nullptr, -4, "", true);
    auto record = std::make_shared<Record>(Record { 9 });
    channel.Send(record, 0, "text", false);
    EXPECT_EQ(seen,
        (std::vector<std::string> { "null/-4//true", "null/-4//true", "9/0/text/false", "9/0/text/false" }));
    EXPECT_EQ(record.use_count(), 1); // the bus keeps nothing it was given
}

TEST(SmartEventSend, WithoutSubscribersDoesNothingAndSendingFromInsideASendWorks)
{
    SmartEvent<int32_t> channel;
    channel.Send(1);

    TestHandler handler;
    std::vector<int32_t> seen;
    // The listener sends on the channel that is calling it, so Sends 2 and 3 run nested inside
    // Send 1. The depth check ends the recursion after three entries.
    channel.Listen(handler, [&](int32_t depth) {
        seen.push_back(depth);
        if (depth < 3)
            channel.Send(depth + 1);
    });
    channel.Send(1);
    EXPECT_EQ(seen, (std::vector<int32_t> { 1, 2, 3 }));
}

TEST(SmartEventRemove, ADestroyedChannelLeavesItsSubscribersHooksHarmless)
{
    TestHandler handler;
    {
        SmartEvent<> shortLived;
        shortLived.Listen(handler, [] {});
    }
    // The hook entry outlives the channel, so it must find out that its channel is gone and not
    // reach into it.
    handler.Destroy(); // runs the entry of the channel that no longer exists
    SUCCEED();
}

TEST(SmartEventCopy, ACopyIsANewEmptyChannel)
{
    SmartEvent<> original;
    TestHandler handler;
    int calls = 0;
    original.Listen(handler, [&] { ++calls; });
    // Copying takes over no subscription: the handler stays with the original, whose own Send
    // still reaches it afterwards.
    SmartEvent<> copy(original);
    copy.Send();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(copy.subscriberCount(), 0u);
    original.Send();
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace podium
