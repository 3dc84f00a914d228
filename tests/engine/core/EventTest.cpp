/*
 * Checks how an event treats its listeners when things change around an emit: a listener removes
 * or adds others, an owner dies, a listener throws, or the event is copied. Every test records
 * calls in locals captured by reference, emits, and then compares the record. The tests with an
 * owner load a scene in a headless app first, since that owner is a component whose death they
 * trigger.
 */
#include "engine/core/Event.h"

#include "Probe.h"
#include "engine/core/Objects.h"
#include "engine/core/Scene.h"
#include "engine/testing/HeadlessApp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using engine::testing::HeadlessApp;
using probe::Journal;
using probe::Probe;
using ::testing::ElementsAre;

TEST(EventEmit, CallsASnapshotInSubscriptionOrderSkippingThoseRemovedMeanwhile)
{
    engine::Event<int> event;
    std::vector<std::string> calls;
    // Captured by reference because the first listener is subscribed before this id is known; by
    // the time Emit runs it holds the second listener's id.
    engine::SubscriptionId second = 0;
    event.Subscribe([&](int value) {
        calls.push_back("first " + std::to_string(value));
        event.Unsubscribe(second);
        // Added during the emit: not called until the next one.
        event.Subscribe([&calls](int later) { calls.push_back("added " + std::to_string(later)); });
    });
    second = event.Subscribe([&calls](int value) { calls.push_back("second " + std::to_string(value)); });
    event.Subscribe([&calls](int value) { calls.push_back("third " + std::to_string(value)); });
    event.Emit(1);
    EXPECT_THAT(calls, ElementsAre("first 1", "third 1"));
}

TEST(EventEmit, ListenerOfADeadOwnerIsSkippedAndDropped)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    Probe* owner = nullptr;
    app.LoadScene([&](engine::Scene& scene) {
        owner = &scene.CreateObject("owner").AddComponent<Probe>(journal, "o");
    });
    engine::Event<> event;
    int ownerCalls = 0;
    int freeCalls = 0;
    event.Subscribe(*owner, [&ownerCalls] { ++ownerCalls; });
    event.Subscribe([&freeCalls] { ++freeCalls; });
    event.Emit();
    engine::DestroyImmediate(*owner);
    // The owner died between the two emits, so ownerCalls stays at 1 while freeCalls reaches 2.
    event.Emit();
    EXPECT_EQ(ownerCalls, 1);
    EXPECT_EQ(freeCalls, 2);
    EXPECT_EQ(event.listenerCount(), 1u);
}

TEST(EventEmit, OwnerDestroyedByAnEarlierListenerIsSkippedInTheSameEmit)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    Probe* owner = nullptr;
    app.LoadScene([&](engine::Scene& scene) {
        owner = &scene.CreateObject("owner").AddComponent<Probe>(journal, "o");
    });
    engine::Event<> event;
    bool ownerCalled = false;
    // Must be subscribed ahead of the owner's listener: listeners run in subscription order, so
    // the owner is already dead when its turn comes.
    event.Subscribe([owner] { engine::DestroyImmediate(owner->sceneObject()); });
    event.Subscribe(*owner, [&ownerCalled] { ownerCalled = true; });
    event.Emit();
    EXPECT_FALSE(ownerCalled);
}

TEST(EventEmit, CatchesNothingSoAThrowEndsThatEmit)
{
    engine::Event<> event;
    bool laterCalled = false;
    event.Subscribe([] { throw std::runtime_error("listener broke"); });
    event.Subscribe([&laterCalled] { laterCalled = true; });
    EXPECT_THROW(event.Emit(), std::runtime_error);
    EXPECT_FALSE(laterCalled);
}

TEST(EventCopy, ACopyHasNoListeners)
{
    engine::Event<> event;
    int calls = 0;
    event.Subscribe([&calls] { ++calls; });
    engine::Event<> copy(event);
    // Only the copy emits here, so a listener carried over by copying would show as a call.
    copy.Emit();
    EXPECT_EQ(calls, 0);
    event.Emit();
    EXPECT_EQ(calls, 1);
}
