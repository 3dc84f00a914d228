/*
 * Runs small scenes in a headless app to check how scene loading, startup hooks and component
 * lookups behave. Builders, registered by name or passed as lambdas, fill a scene; the tests then
 * compare a journal or a list of labels in which the order matters as much as the content. A load
 * asked for through the engine itself waits for the end of the frame, so those tests step a frame
 * between the request and the checks. An object marked persistent is carried over to the next
 * scene.
 */
#include "engine/core/Scene.h"

#include "Probe.h"
#include "engine/core/Engine.h"
#include "engine/core/Objects.h"
#include "engine/testing/HeadlessApp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using engine::Ref;
using engine::testing::HeadlessApp;
using probe::Journal;
using probe::Probe;
using ::testing::ElementsAre;

TEST(SceneLoad, LoadSceneActsAtTheEndOfTheFrameAndKeepsPersistentObjects)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    // A Ref tests false once its object is destroyed, so both can still be asked after the scene
    // that made them is gone.
    Ref<engine::SceneObject> keeper;
    Ref<engine::SceneObject> dropped;
    engine::SceneRegistry::Register("first", [&](engine::Scene& scene) {
        auto& parent = scene.CreateObject("parent");
        dropped = parent;
        parent.AddComponent<Probe>(journal, "dropped");
        auto& kept = scene.CreateObject("kept", &parent.transform());
        // Parent and child get different offsets, so the world position (1, 5, 0) can only come
        // from adding the two.
        kept.transform().setLocalPosition({ 0.0f, 5.0f, 0.0f });
        parent.transform().setLocalPosition({ 1.0f, 0.0f, 0.0f });
        kept.AddComponent<Probe>(journal, "kept");
        keeper = kept;
    });
    engine::SceneRegistry::Register("second", [&](engine::Scene& scene) {
        journal.Add("build second");
        scene.CreateObject("fresh").AddComponent<Probe>(journal, "fresh");
    });
    app.LoadScene("first");
    // Persistence detaches the object from its parent, which does not survive the load, and keeps
    // its world position while doing so.
    engine::MarkPersistent(*keeper);
    EXPECT_EQ(keeper->parent(), nullptr);
    EXPECT_TRUE(keeper->isPersistent());
    EXPECT_EQ(keeper->transform().position(), (engine::Vec3 { 1.0f, 5.0f, 0.0f }));
    // Drops what building the scene wrote. The start entries are still to come, as start waits for
    // the first frame.
    journal.Clear();

    engine::LoadScene("second");
    EXPECT_TRUE(dropped); // Nothing until the frame ends.
    app.StepFrame();
    EXPECT_FALSE(dropped);
    EXPECT_TRUE(keeper);
    EXPECT_EQ(engine::Scene::Current().name(), "second");
    // The old scene gets its whole last frame: both starts, both updates, both late updates. Only
    // then is it torn down, with deactivate before destroy, and only after that does the new
    // builder run. The fresh probe has been created and activated but not started.
    EXPECT_THAT(journal.entries,
        ElementsAre("dropped:start", "kept:start", "dropped:update", "kept:update", "dropped:late",
            "kept:late", "dropped:deactivate", "dropped:destroy", "build second", "fresh:create",
            "fresh:activate"));
    journal.Clear();
    app.StepFrame();
    // The kept probe carries on without a second start, while the fresh one starts before the
    // frame's updates.
    EXPECT_THAT(journal.entries,
        ElementsAre("fresh:start", "kept:update", "fresh:update", "kept:late", "fresh:late"));
}

// The frame is stepped after the request so that a deferred load would have had its chance to
// replace the scene. The error has to contain the name that was asked for.
TEST(SceneLoad, UnknownNameIsAnErrorAndChangesNothing)
{
    HeadlessApp app;
    app.LoadScene([](engine::Scene& scene) { scene.CreateObject("stays"); }, "current");
    engine::LoadScene("nowhere");
    app.StepFrame();
    EXPECT_EQ(engine::Scene::Current().name(), "current");
    EXPECT_TRUE(app.log().Contains(engine::LogKind::Error, "nowhere"));
}

// Two scenes are loaded but the hook shows up once, ahead of the first builder, so later loads do
// not run it again.
TEST(SceneStartup, BeforeFirstSceneHooksRunOnceJustBeforeTheFirstBuilder)
{
    HeadlessApp app;
    std::vector<std::string> order;
    engine::AddStartupHook(engine::Stage::BeforeFirstScene, [&order] { order.push_back("hook"); });
    app.LoadScene([&order](engine::Scene&) { order.push_back("build 1"); });
    app.LoadScene([&order](engine::Scene&) { order.push_back("build 2"); });
    // A hook for a stage already past runs at once.
    engine::AddStartupHook(engine::Stage::Earliest, [&order] { order.push_back("late earliest"); });
    EXPECT_THAT(order, ElementsAre("hook", "build 1", "build 2", "late earliest"));
}

namespace {
// A component that only carries a label, so that lookup results can be compared as readable
// strings.
class Marker : public engine::Component {
public:
    explicit Marker(std::string label)
        : label(std::move(label))
    {
    }
    std::string label;
};

// Keeps the order of the input, which is what the lookup tests check. The pointers must not be
// null.
std::vector<std::string> Labels(const std::vector<Marker*>& markers)
{
    std::vector<std::string> labels;
    for (auto* marker : markers)
        labels.push_back(marker->label);
    return labels;
}
} // namespace

// Lookups are checked on one tree: root holds off and on, off holds offChild, and on holds leaf.
// The object on has two markers, to show that components of one object come in the order they were
// added.
TEST(SceneLookups, FindAndGetWalkInPreOrderWithInactiveObjectsSkippedOrIncluded)
{
    HeadlessApp app;
    engine::SceneObject* root = nullptr;
    engine::SceneObject* leaf = nullptr;
    app.LoadScene([&](engine::Scene& scene) {
        auto& persistent = scene.CreateObject("persistent");
        persistent.AddComponent<Marker>("persistent");
        root = &scene.CreateObject("root");
        root->AddComponent<Marker>("root");
        auto& off = scene.CreateObject("off", &root->transform());
        off.AddComponent<Marker>("off");
        // Only off is switched off itself. offChild is skipped as well because an inactive
        // ancestor makes it inactive.
        off.setActive(false);
        auto& offChild = scene.CreateObject("offChild", &off.transform());
        offChild.AddComponent<Marker>("offChild");
        auto& on = scene.CreateObject("on", &root->transform());
        on.AddComponent<Marker>("on-1");
        on.AddComponent<Marker>("on-2");
        leaf = &scene.CreateObject("leaf", &on.transform());
        // Made first but listed last by FindAll below, even after the root created on the next
        // line: persistent objects come after those of the scene.
        engine::MarkPersistent(persistent);
        scene.CreateObject("second root").AddComponent<Marker>("second root");
    });
    using engine::Inactive;
    EXPECT_THAT(Labels(root->FindAllInChildren<Marker>()), ElementsAre("root", "on-1", "on-2"));
    EXPECT_THAT(Labels(root->FindAllInChildren<Marker>(Inactive::Include)),
        ElementsAre("root", "off", "offChild", "on-1", "on-2"));
    EXPECT_THAT(
        Labels(engine::FindAll<Marker>()), ElementsAre("root", "on-1", "on-2", "second root", "persistent"));
    EXPECT_EQ(engine::FindFirst<Marker>()->label, "root");
    // leaf has no marker, so the search climbs to on and stops at the first of its two.
    EXPECT_EQ(leaf->FindInParents<Marker>()->label, "on-1");
    EXPECT_THAT(Labels(leaf->FindAllInParents<Marker>()), ElementsAre("on-1", "on-2", "root"));
    EXPECT_EQ(leaf->GetComponent<Marker>(), nullptr);
    EXPECT_EQ(leaf->GetComponent<engine::Transform>(), &leaf->transform());
    // Child indexes count inactive objects too, so index 0 of root is off.
    auto& offChild = root->GetChild(0).GetChild(0);
    EXPECT_EQ(offChild.GetComponent<Marker>()->label, "offChild"); // GetComponent ignores activity.
    // Skipping passes over the inactive self and parent to the active root.
    EXPECT_EQ(offChild.FindInParents<Marker>()->label, "root");
    EXPECT_EQ(offChild.FindInParents<Marker>(Inactive::Include)->label, "offChild");
    EXPECT_EQ(root->GetComponents<Marker>().size(), 1u);
}
