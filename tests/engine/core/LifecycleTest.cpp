/*
 * Drives small scenes through a headless app and compares the exact sequence of lifecycle
 * callbacks with the expected one. Scenes are built inside LoadScene's builder or afterwards on
 * the current scene, then StepFrame and RunFrames advance the frames while the components append
 * to a journal that the assertions read. Clearing the journal between stages limits an assertion
 * to what has happened since. The last test has no journal and compares active-in-hierarchy flags
 * instead.
 */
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
using ::testing::IsEmpty;

// The orders are a 0, b -5, c 10 and d 0, which sort to b, a, d, c. The tie between a and d falls
// to the one added first, and c comes last although its object was created before d's, so neither
// the hierarchy nor the order of creation overrides the execution order.
TEST(LifecycleCreationPass, EveryCreationOfASceneComesBeforeAnyStartInExecutionOrder)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    app.LoadScene([&journal](engine::Scene& scene) {
        auto& first = scene.CreateObject("first");
        first.AddComponent<Probe>(journal, "a", 0);
        first.AddComponent<Probe>(journal, "b", -5);
        auto& second = scene.CreateObject("second", &first.transform());
        second.AddComponent<Probe>(journal, "c", 10);
        auto& third = scene.CreateObject("third");
        third.AddComponent<Probe>(journal, "d", 0);
        // Nothing runs while the builder does.
        EXPECT_THAT(journal.entries, IsEmpty());
    });
    // Create and activate run as a pair for one component before the next component is created;
    // they are not two separate passes.
    EXPECT_THAT(journal.entries,
        ElementsAre("b:create", "b:activate", "a:create", "a:activate", "d:create", "d:activate", "c:create",
            "c:activate"));

    journal.Clear();
    app.StepFrame();
    // Within a frame each kind of callback is a full pass over the components: all starts, then
    // all updates, then all late updates, with the same order in each.
    EXPECT_THAT(journal.entries,
        ElementsAre("b:start", "a:start", "d:start", "c:start", "b:update", "a:update", "d:update",
            "c:update", "b:late", "a:late", "d:late", "c:late"));
}

TEST(LifecycleCreationPass, BuilderDataIsInPlaceBeforeOnCreate)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    std::string seenTag;
    app.LoadScene([&](engine::Scene& scene) {
        auto& probe = scene.CreateObject("object").AddComponent<Probe>(journal, "before");
        // Hooking the callback after AddComponent works only because creation is deferred while
        // the builder runs. On an active object outside a builder or batch, create would already
        // have happened by this line.
        probe.onCreate = [&seenTag, &probe] { seenTag = probe.tag(); };
        probe.setTag("after"); // Set by the builder after AddComponent, as scene data is.
    });
    EXPECT_EQ(seenTag, "after");
}

// The same deferral as in a scene builder, for objects added to a scene that is already loaded.
// The end of the inner scope closes the batch.
TEST(LifecycleCreationPass, CreationBatchDefersCallbacksUntilItCloses)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    // An empty scene is enough; it gives Scene::Current() something to return.
    app.LoadScene([](engine::Scene&) {});
    {
        engine::CreationBatch batch;
        auto& object = engine::Scene::Current().CreateObject("batched");
        object.AddComponent<Probe>(journal, "late", 5);
        object.AddComponent<Probe>(journal, "early", 1);
        EXPECT_THAT(journal.entries, IsEmpty());
    }
    // Sorted by execution order, so the probe with order 1 comes before the one with order 5 that
    // was added first.
    EXPECT_THAT(
        journal.entries, ElementsAre("early:create", "early:activate", "late:create", "late:activate"));
}

TEST(LifecycleAddComponent, OnAnActiveObjectCreatesAtOnceOnAnInactiveOneWhenFirstActivated)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    app.LoadScene([](engine::Scene&) {});
    auto& active = engine::Scene::Current().CreateObject("active");
    active.AddComponent<Probe>(journal, "now");
    EXPECT_THAT(journal.entries, ElementsAre("now:create", "now:activate"));

    journal.Clear();
    auto& inactive = engine::Scene::Current().CreateObject("inactive");
    inactive.setActive(false);
    inactive.AddComponent<Probe>(journal, "waits");
    // Two whole frames go by to show that being inactive holds back creation itself, not just the
    // updates.
    app.RunFrames(2);
    EXPECT_THAT(journal.With("waits"), IsEmpty());

    inactive.setActive(true);
    // Activation creates at once, without waiting for a frame; start is left to the next frame,
    // which then runs update and late update too.
    EXPECT_THAT(journal.With("waits"), ElementsAre("waits:create", "waits:activate"));
    app.StepFrame();
    EXPECT_THAT(journal.With("waits"),
        ElementsAre("waits:create", "waits:activate", "waits:start", "waits:update", "waits:late"));
}

// Destroy is the counterpart of create: a component that never got the one does not get the other,
// so cleanup code may rely on OnCreate having run.
TEST(LifecycleAddComponent, NeverActivatedComponentGetsNeitherCreateNorDestroy)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    app.LoadScene([](engine::Scene&) {});
    auto& object = engine::Scene::Current().CreateObject("sleeper");
    object.setActive(false);
    object.AddComponent<Probe>(journal, "p");
    engine::DestroyImmediate(object);
    EXPECT_THAT(journal.entries, IsEmpty());
}

TEST(LifecycleStart, ComponentCreatedDuringUpdatesStartsNextFrame)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    Probe* spawner = nullptr;
    app.LoadScene([&](engine::Scene& scene) {
        spawner = &scene.CreateObject("spawner").AddComponent<Probe>(journal, "s");
    });
    bool spawned = false;
    spawner->onUpdate = [&] {
        // The update hook runs every frame. Without this guard the second frame would add another
        // child, and its create and activate would show up among the entries expected below.
        if (spawned)
            return;
        spawned = true;
        // Lower order than the spawner: it would run this frame if the pass visited new components.
        engine::Scene::Current().CreateObject("child").AddComponent<Probe>(journal, "new", -100);
    };
    app.StepFrame();
    // Not started yet, so no late update either.
    EXPECT_THAT(journal.With("new"), ElementsAre("new:create", "new:activate"));
    journal.Clear();
    app.StepFrame();
    // Start comes one frame after creation and is followed by update and late update in that same
    // frame.
    EXPECT_THAT(journal.With("new"), ElementsAre("new:start", "new:update", "new:late"));
}

// Being enabled and being created are separate: a disabled component on an active object is
// created but gets no activate, start or update until it is enabled.
TEST(LifecycleStart, DisabledComponentStartsWhenFirstFoundEnabledAndOnlyOnce)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    Probe* probe = nullptr;
    app.LoadScene([&](engine::Scene& scene) {
        probe = &scene.CreateObject("o").AddComponent<Probe>(journal, "p");
        probe->setEnabled(false);
    });
    EXPECT_THAT(journal.entries, ElementsAre("p:create"));
    app.StepFrame();
    EXPECT_THAT(journal.entries, ElementsAre("p:create"));
    probe->setEnabled(true);
    app.StepFrame();
    // Switching off and on again gives a deactivate and an activate but no second start, so
    // OnStart suits one-time setup and OnActivate whatever must be redone.
    probe->setEnabled(false);
    probe->setEnabled(true);
    app.StepFrame();
    EXPECT_THAT(journal.entries,
        ElementsAre("p:create", "p:activate", "p:start", "p:update", "p:late", "p:deactivate", "p:activate",
            "p:update", "p:late"));
}

// Pre-order here means all components of an object before those of its children. That is why r2
// comes before c although it was added last.
TEST(LifecycleActivation, SetActiveFalseDeactivatesSubtreeInPreOrderAndTrueReactivates)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    engine::SceneObject* root = nullptr;
    app.LoadScene([&](engine::Scene& scene) {
        root = &scene.CreateObject("root");
        root->AddComponent<Probe>(journal, "r1");
        auto& child = scene.CreateObject("child", &root->transform());
        child.AddComponent<Probe>(journal, "c");
        auto& hidden = scene.CreateObject("hidden", &root->transform());
        // Switched off by its own flag, so this child stays silent through both changes of the
        // root and h is never even created.
        hidden.setActive(false);
        hidden.AddComponent<Probe>(journal, "h");
        root->AddComponent<Probe>(journal, "r2");
    });
    journal.Clear();
    root->setActive(false);
    EXPECT_THAT(journal.entries, ElementsAre("r1:deactivate", "r2:deactivate", "c:deactivate"));
    EXPECT_FALSE(root->GetChild(0).activeInHierarchy());
    // The parent's change leaves the child's own flag alone, which is what lets the child come
    // back when the root is switched on again.
    EXPECT_TRUE(root->GetChild(0).activeSelf());

    journal.Clear();
    root->setActive(true);
    EXPECT_THAT(journal.entries, ElementsAre("r1:activate", "r2:activate", "c:activate"));
}

// The exception is logged instead of leaving LoadScene, and the component goes on through its
// whole life, including the deactivate and destroy that pair with activate and create.
TEST(LifecycleActivation, ThrowingOnCreateStillCountsAsCreated)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    engine::SceneObject* object = nullptr;
    app.LoadScene([&](engine::Scene& scene) {
        object = &scene.CreateObject("o");
        auto& probe = object->AddComponent<Probe>(journal, "p");
        // The probe writes its journal entry before it runs this action, so "p:create" is recorded
        // in spite of the throw.
        probe.onCreate = [] { throw std::runtime_error("create failed"); };
    });
    app.StepFrame();
    engine::DestroyImmediate(*object);
    EXPECT_THAT(journal.entries,
        ElementsAre("p:create", "p:activate", "p:start", "p:update", "p:late", "p:deactivate", "p:destroy"));
    EXPECT_TRUE(app.log().Contains(engine::LogKind::Exception, "Probe.OnCreate failed [create failed]"));
}

TEST(LifecycleStart, ThrowingOnStartIsNotRetriedAndUpdatesGoOn)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    app.LoadScene([&](engine::Scene& scene) {
        auto& probe = scene.CreateObject("o").AddComponent<Probe>(journal, "p");
        // An int is not a std::exception and has no message to read, which is why the log line
        // says "unknown exception".
        probe.onStart = [] { throw 42; };
    });
    app.RunFrames(2);
    // Two frames give one start and two updates: the failed start counts as done and does not hold
    // the updates back.
    EXPECT_THAT(journal.With("p:start"), ElementsAre("p:start"));
    EXPECT_EQ(journal.With("p:update").size(), 2u);
    EXPECT_TRUE(app.log().Contains(engine::LogKind::Exception, "Probe.OnStart failed [unknown exception]"));
}

namespace {

// A subclass whose OnDestroy chains to its base's, as app components do.
class BaseWithCleanup : public engine::Component {
public:
    explicit BaseWithCleanup(Journal& journal)
        : _journal(journal)
    {
    }

protected:
    void OnDestroy() override { _journal.Add("base:destroy"); }
    // A reference, so the journal must outlive the component, which writes to it while being
    // destroyed.
    Journal& _journal;
};

class DerivedWithCleanup : public BaseWithCleanup {
public:
    using BaseWithCleanup::BaseWithCleanup;

protected:
    void OnDestroy() override
    {
        _journal.Add("derived:destroy");
        // The base's override runs only because it is called here; virtual dispatch alone would
        // stop at the derived one. Calling it last cleans up in the reverse order of construction.
        BaseWithCleanup::OnDestroy();
    }
};

} // namespace

TEST(LifecycleDestroy, SubclassOnDestroyChainsToItsBase)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    engine::SceneObject* object = nullptr;
    app.LoadScene([&](engine::Scene& scene) {
        object = &scene.CreateObject("o");
        object->AddComponent<DerivedWithCleanup>(journal);
    });
    // A frame is stepped before the journal is read, unlike the tests with DestroyImmediate, which
    // read it straight after the call.
    engine::Destroy(*object);
    app.StepFrame();
    EXPECT_THAT(journal.entries, ElementsAre("derived:destroy", "base:destroy"));
}

// Pause and resume follow execution order too, so a with order 0 comes before b with order 1
// although b was added first. The object switched off gets neither.
TEST(LifecyclePause, PauseNotifiesAtOnceAndResumeAtTheNextFrameBeforeUpdates)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    app.LoadScene([&](engine::Scene& scene) {
        scene.CreateObject("o").AddComponent<Probe>(journal, "b", 1);
        scene.CreateObject("o2").AddComponent<Probe>(journal, "a", 0);
        auto& hidden = scene.CreateObject("hidden");
        hidden.AddComponent<Probe>(journal, "h");
        hidden.setActive(false);
    });
    // Gets creation and start out of the way, so that the frame after the resume holds no start
    // entries.
    app.StepFrame();
    journal.Clear();
    app.Pause();
    EXPECT_THAT(journal.entries, ElementsAre("a:pause", "b:pause"));
    // Frames stepped while paused add nothing to the journal: no updates and no repeated pause.
    app.RunFrames(3);
    EXPECT_THAT(journal.entries, ElementsAre("a:pause", "b:pause"));
    journal.Clear();
    app.Resume();
    // Resume alone notifies nobody; the callbacks wait for the next frame, where they come before
    // its updates.
    EXPECT_THAT(journal.entries, IsEmpty());
    app.StepFrame();
    EXPECT_THAT(
        journal.entries, ElementsAre("a:resume", "b:resume", "a:update", "b:update", "a:late", "b:late"));
}

namespace {

// Every object's active-in-hierarchy as a string, depth-first: "1" active, "0" not.
std::string Activity(const engine::SceneObject& object)
{
    std::string text = object.activeInHierarchy() ? "1" : "0";
    // Children follow their parent without a separator, so the text shows flags but not shape:
    // "111" fits a > b > c as well as a with the two children b and c.
    for (int32_t index = 0; index < object.childCount(); ++index)
        text += Activity(object.GetChild(index));
    return text;
}

} // namespace

// Guards the active-in-hierarchy state against going stale: an object counts as active only if its
// own flag and those of all its ancestors are on, whichever flag or parent changed last.
TEST(ActiveInHierarchy, FollowsEveryChangeOfFlagsAndParents)
{
    HeadlessApp app;
    engine::SceneObject* a = nullptr; // a > b > c, and d on its own
    engine::SceneObject* b = nullptr;
    engine::SceneObject* c = nullptr;
    engine::SceneObject* d = nullptr;
    app.LoadScene([&](engine::Scene& scene) {
        a = &scene.CreateObject("a");
        b = &scene.CreateObject("b");
        c = &scene.CreateObject("c");
        d = &scene.CreateObject("d");
        b->transform().SetParent(&a->transform());
        c->transform().SetParent(&b->transform());
    });
    struct Step {
        const char* name;
        std::function<void()> change;
        const char* tree; // Activity(a) then Activity(d)
    };
    // The steps build on each other and cannot be reordered. When the leaf moves, for example, a
    // is on and b still off, so a's tree reads "10", while c becomes active under d and gives
    // "11".
    const Step steps[] = {
        { "all active", [] {}, "111 1" },
        { "root off", [&] { a->setActive(false); }, "000 1" },
        { "middle off under an inactive root", [&] { b->setActive(false); }, "000 1" },
        { "root on, middle still off", [&] { a->setActive(true); }, "100 1" },
        { "leaf moved out from under the inactive middle", [&] { c->transform().SetParent(&d->transform()); },
            "10 11" },
        { "d off takes the leaf along", [&] { d->setActive(false); }, "10 00" },
        { "leaf back under the active root", [&] { c->transform().SetParent(&a->transform()); }, "101 0" },
        { "middle on", [&] { b->setActive(true); }, "111 0" },
        { "middle moved under the inactive d", [&] { b->transform().SetParent(&d->transform()); }, "11 00" },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        EXPECT_EQ(Activity(*a) + " " + Activity(*d), step.tree);
    }
    // A copy of an inactive subtree is inactive below its own inactive flag only.
    engine::SceneObject& copy = engine::Instantiate(*d);
    // By now d is off and has b as its child, whose own flag is on, so the copy reads "00" for the
    // pair.
    EXPECT_EQ(Activity(copy), "00");
    copy.setActive(true);
    // One call on the copy's root is enough to bring both up, which shows that the child's own
    // flag was copied as on.
    EXPECT_EQ(Activity(copy), "11");
}
