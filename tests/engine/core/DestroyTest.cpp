#include "Probe.h"
#include "engine/core/Objects.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/testing/HeadlessApp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using engine::Ref;
using engine::testing::HeadlessApp;
using probe::Journal;
using probe::Probe;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

struct Tree {
    engine::SceneObject* root;
    engine::SceneObject* child;
    engine::SceneObject* grandchild;
    Probe* rootProbe;
};

Tree BuildTree(HeadlessApp& app, Journal& journal)
{
    Tree tree {};
    app.LoadScene([&](engine::Scene& scene) {
        tree.root = &scene.CreateObject("root");
        tree.rootProbe = &tree.root->AddComponent<Probe>(journal, "root");
        tree.child = &scene.CreateObject("child", &tree.root->transform());
        tree.child->AddComponent<Probe>(journal, "child");
        auto& disabled = tree.child->AddComponent<Probe>(journal, "disabled");
        disabled.setEnabled(false);
        tree.grandchild = &scene.CreateObject("grandchild", &tree.child->transform());
        tree.grandchild->AddComponent<Probe>(journal, "grand");
    });
    journal.Clear();
    return tree;
}

} // namespace

TEST(DestroyImmediate, DeactivatesThenDestroysSubtreeInPreOrderAndExpiresEveryRef)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    Tree tree = BuildTree(app, journal);
    Ref<engine::SceneObject> child(*tree.child);
    Ref<engine::SceneObject> grandchild(*tree.grandchild);
    Ref<engine::Transform> grandTransform(tree.grandchild->transform());
    Ref<Probe> grandProbe(tree.grandchild->GetComponent<Probe>());
    auto token = tree.child->Liveness();

    engine::DestroyImmediate(*tree.child);

    EXPECT_THAT(journal.entries,
        ElementsAre(
            "child:deactivate", "grand:deactivate", "child:destroy", "disabled:destroy", "grand:destroy"));
    EXPECT_FALSE(child);
    EXPECT_FALSE(grandchild);
    EXPECT_FALSE(grandTransform);
    EXPECT_FALSE(grandProbe);
    EXPECT_TRUE(token.expired());
    EXPECT_EQ(grandProbe.get(), nullptr);
    EXPECT_THROW(grandProbe->tag(), engine::DeadRefError);
    EXPECT_EQ(tree.root->childCount(), 0);
    EXPECT_TRUE(tree.rootProbe->IsAlive());
}

TEST(Destroy, IsDeferredToAfterTheLatePhaseAndTargetStaysUsableUntilThen)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    Tree tree = BuildTree(app, journal);
    app.StepFrame();
    journal.Clear();
    Ref<engine::SceneObject> child(*tree.child);
    tree.rootProbe->onUpdate = [&] {
        if (child) {
            engine::Destroy(*child);
            EXPECT_TRUE(child); // Still alive for the rest of the frame's updates.
        }
    };
    app.StepFrame();
    EXPECT_FALSE(child);
    // The subtree still had its updates and late updates this frame, then went at the destroy point.
    EXPECT_THAT(journal.With("child"),
        ElementsAre("child:update", "child:late", "child:deactivate", "child:destroy"));
    EXPECT_EQ(journal.entries.back(), "grand:destroy");
}

TEST(Destroy, ComponentAloneLeavesItsObjectAndSiblings)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    Tree tree = BuildTree(app, journal);
    auto* probe = tree.child->GetComponent<Probe>();
    Ref<Probe> ref(probe);
    engine::Destroy(*probe);
    EXPECT_EQ(tree.child->componentCount(), 2);
    app.StepFrame();
    EXPECT_FALSE(ref);
    EXPECT_EQ(tree.child->componentCount(), 1);
    EXPECT_EQ(tree.child->GetComponent<Probe>()->tag(), "disabled");
    EXPECT_THAT(journal.With("child"),
        ElementsAre("child:start", "child:update", "child:late", "child:deactivate", "child:destroy"));
}

TEST(Destroy, CallbackMayDestroyItsOwnObjectAndKeepUsingThis)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    Tree tree = BuildTree(app, journal);
    Ref<engine::SceneObject> root(*tree.root);
    Probe* self = tree.rootProbe;
    tree.rootProbe->onUpdate = [&journal, self] {
        engine::DestroyImmediate(self->sceneObject());
        // The memory lives on until the loop is between callbacks.
        journal.Add("after:" + self->tag() + (self->IsAlive() ? ":alive" : ":dead"));
    };
    app.StepFrame();
    EXPECT_FALSE(root);
    EXPECT_THAT(journal.With("after"), ElementsAre("after:root:dead"));
    EXPECT_THAT(journal.With("child:update"), IsEmpty()); // Destroyed before its turn came.
    EXPECT_EQ(engine::Scene::Current().rootCount(), 0);
    app.StepFrame();
}

TEST(Destroy, OnDestroyMayDestroyOthersAtTheSameDestroyPoint)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    engine::SceneObject* first = nullptr;
    Ref<engine::SceneObject> second;
    app.LoadScene([&](engine::Scene& scene) {
        first = &scene.CreateObject("first");
        first->AddComponent<Probe>(journal, "first").onDestroy = [&second] { engine::Destroy(*second); };
        second = scene.CreateObject("second");
        second->AddComponent<Probe>(journal, "second");
    });
    engine::Destroy(*first);
    app.StepFrame();
    EXPECT_FALSE(second);
    EXPECT_THAT(journal.With("second:destroy"), ElementsAre("second:destroy"));
}

TEST(Destroy, TwiceAndAfterDeathIsHarmless)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    Tree tree = BuildTree(app, journal);
    engine::Destroy(*tree.child);
    engine::Destroy(*tree.child);
    app.StepFrame();
    EXPECT_EQ(journal.With("child:destroy").size(), 1u);
}

TEST(RefHandle, ComparesByIdentityConvertsAndCasts)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    Tree tree = BuildTree(app, journal);
    Ref<Probe> probe(tree.rootProbe);
    Ref<engine::Component> asComponent = probe;
    EXPECT_TRUE(asComponent == probe);
    EXPECT_EQ(engine::RefCast<Probe>(asComponent).get(), tree.rootProbe);
    EXPECT_FALSE(engine::RefCast<engine::Transform>(asComponent));
    Ref<Probe> other(tree.child->GetComponent<Probe>());
    EXPECT_FALSE(other == probe);
    EXPECT_TRUE(Ref<Probe>() == nullptr);

    engine::DestroyImmediate(*tree.root);
    EXPECT_TRUE(asComponent == probe); // Still the same (dead) target.
    EXPECT_TRUE(probe == nullptr);
    EXPECT_FALSE(engine::RefCast<Probe>(asComponent));
}

TEST(RefHandle, GuardedRunsOnlyWhileOwnerLives)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    Tree tree = BuildTree(app, journal);
    int calls = 0;
    auto guarded = engine::Guarded(*tree.child, [&calls](int add) { calls += add; });
    guarded(2);
    engine::DestroyImmediate(*tree.child);
    guarded(5);
    EXPECT_EQ(calls, 2);
}

TEST(RefHandle, ReadOffTheMainThreadIsNullAndLogged)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    Tree tree = BuildTree(app, journal);
    Ref<Probe> probe(tree.rootProbe);
    Probe* seen = tree.rootProbe;
    std::thread([&probe, &seen] { seen = probe.get(); }).join();
    EXPECT_EQ(seen, nullptr);
    EXPECT_TRUE(app.log().Contains(engine::LogKind::Error, "off the main thread"));
}

TEST(ObjectIdentity, InstanceIdsArePositiveAndInCreationOrder)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    Tree tree = BuildTree(app, journal);
    EXPECT_GT(tree.root->instanceId(), 0);
    EXPECT_LT(tree.root->instanceId(), tree.rootProbe->instanceId());
    EXPECT_LT(tree.rootProbe->instanceId(), tree.child->instanceId());
    EXPECT_LT(tree.child->instanceId(), tree.grandchild->instanceId());
    const int32_t last = tree.grandchild->GetComponent<Probe>()->instanceId();
    engine::DestroyImmediate(*tree.root);
    EXPECT_GT(engine::Scene::Current().CreateObject("new").instanceId(), last);
}
