/*
 * Checks that a SmartBehaviour component's SmartEvent subscriptions end when it is destroyed, and
 * that a copy subscribes for itself. Tests load a scene, add Listener components and, except for
 * the identity check, send on two file-wide channels. The callbacks append to one shared list, so
 * its order shows who heard what and when. Channels and list outlive a test, which is why SetUp
 * empties them first.
 */
#include "foundation/SmartBehaviour.h"

#include "EngineFixture.h"
#include "engine/core/Objects.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "foundation/Events.h"
#include "foundation/SmartEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace podium {
namespace {

std::vector<std::string> calls;
SmartEvent<> first;
SmartEvent<int32_t> second;

// Subscribes to two channels when created, as the app's components do.
class Listener : public engine::Cloneable<Listener, SmartBehaviour> {
public:
    std::string label { "listener" };
    std::function<void()> onFirst;

protected:
    void OnCreate() override
    {
        // The label is read through this when the callback runs, so a label assigned after
        // OnCreate has subscribed still shows up in the list.
        first.Listen(*this, [this] {
            calls.push_back(label);
            if (onFirst)
                onFirst();
        });
        second.Listen(*this, [this](int32_t value) { calls.push_back(label + " " + std::to_string(value)); });
    }
};

class SmartBehaviourTest : public testing::EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        calls.clear();
        // Subscriptions left over from an earlier test would add entries to the list and raise
        // subscriberCount.
        first.ResetForTesting();
        second.ResetForTesting();
    }

    Listener& Add(engine::Scene& scene, const char* label)
    {
        auto& listener = scene.CreateObject(label).AddComponent<Listener>();
        listener.label = label;
        return listener;
    }
};

TEST_F(SmartBehaviourTest, ItsIdentityIsTheEnginesInstanceId)
{
    Load([&](engine::Scene& scene) {
        auto& listener = Add(scene, "a");
        EXPECT_EQ(listener.instanceID(), listener.instanceId());
        EXPECT_EQ(&listener.Transform(), &listener.transform());
    });
}

TEST_F(SmartBehaviourTest, DestroyingTheComponentEndsEverySubscription)
{
    engine::Ref<Listener> doomed;
    Load([&](engine::Scene& scene) {
        doomed = Add(scene, "doomed");
        Add(scene, "stays");
    });
    first.Send();
    second.Send(1);
    // The two listeners share an order, so they run in the order they were added. Channel first
    // leaves the bare label and second appends its value, giving "doomed" and later "doomed 1".
    EXPECT_EQ(calls, (std::vector<std::string> { "doomed", "stays", "doomed 1", "stays 1" }));

    engine::DestroyImmediate(doomed->sceneObject());
    calls.clear();
    first.Send();
    second.Send(2);
    EXPECT_EQ(calls, (std::vector<std::string> { "stays", "stays 2" }));
    EXPECT_EQ(first.subscriberCount(), 1u);
    EXPECT_EQ(second.subscriberCount(), 1u);
}

TEST_F(SmartBehaviourTest, AListenerDestroyedByAnEarlierOneInTheSameSendIsSkipped)
{
    engine::Ref<Listener> victim;
    Load([&](engine::Scene& scene) {
        auto& killer = Add(scene, "killer");
        victim = Add(scene, "victim");
        // The killer subscribed first, so it runs while the victim still waits its turn in the
        // same send.
        killer.onFirst = [&] { engine::DestroyImmediate(victim->sceneObject()); };
    });
    first.Send();
    EXPECT_EQ(calls, (std::vector<std::string> { "killer" }));
}

TEST_F(SmartBehaviourTest, ADeferredDestroyStillHearsUntilItIsCarriedOut)
{
    engine::Ref<Listener> later;
    Load([&](engine::Scene& scene) { later = Add(scene, "later"); });
    engine::Destroy(later->sceneObject());
    first.Send();
    EXPECT_EQ(calls, (std::vector<std::string> { "later" }));
    // Stepping a frame carries out the queued destroy, and the subscription ends with it.
    StepFrame();
    calls.clear();
    first.Send();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(first.subscriberCount(), 0u);
}

TEST_F(SmartBehaviourTest, ACopyMakesItsOwnSubscriptions)
{
    engine::Ref<Listener> original;
    Load([&](engine::Scene& scene) { original = Add(scene, "original"); });
    // The copy's callbacks capture its own this, hence its own label and a subscription that
    // outlasts the original's.
    auto& copy = engine::Instantiate(*original, nullptr);
    copy.label = "copy";
    EXPECT_NE(copy.instanceID(), original->instanceID());
    first.Send();
    EXPECT_EQ(calls, (std::vector<std::string> { "original", "copy" }));
    engine::DestroyImmediate(original->sceneObject());
    calls.clear();
    first.Send();
    EXPECT_EQ(calls, (std::vector<std::string> { "copy" }));
}

} // namespace
} // namespace podium
