/*
 * Checks the arithmetic and the hierarchy rules of transforms: world values composed through a
 * parent, reparenting, and the order of siblings. Most of the numbers come from one parent and
 * child pair whose parent is moved, turned and scaled at once, so leaving out any of the three
 * would change the result. The reparenting tests also follow the messages sent to components and
 * the activity that comes down from the new parent.
 */
#include "engine/core/Transform.h"

#include "Probe.h"
#include "engine/core/Objects.h"
#include "engine/core/Scene.h"
#include "engine/testing/HeadlessApp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using engine::KeepWorld;
using engine::Quat;
using engine::Vec3;
using engine::testing::HeadlessApp;
using probe::Journal;
using probe::Probe;
using ::testing::ElementsAre;

namespace {

// Compares each axis with an absolute tolerance, because rotations leave small rounding errors
// that an exact comparison would reject.
void ExpectNear(Vec3 actual, Vec3 expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// Plain pointers into the loaded scene, which owns both transforms; they are good only as long as
// the app that loaded it.
struct Pair {
    engine::Transform* parent;
    engine::Transform* child;
};

// The child lies one unit along the parent's Z, which puts it at x = 10 + 2 * 1 = 12 in the world.
Pair MakePair(HeadlessApp& app)
{
    Pair pair {};
    app.LoadScene([&](engine::Scene& scene) {
        auto& parent = scene.CreateObject("parent");
        parent.transform().setLocalPosition({ 10.0f, 0.0f, 0.0f });
        parent.transform().setLocalRotation(Quat::FromAxisAngle(Vec3::Up(), 90.0f));
        parent.transform().setLocalScale({ 2.0f, 2.0f, 2.0f });
        auto& child = scene.CreateObject("child", &parent.transform());
        child.transform().setLocalPosition({ 0.0f, 0.0f, 1.0f });
        pair = { &parent.transform(), &child.transform() };
    });
    return pair;
}

} // namespace

// Reads world values first and then goes the other way, setting world values and checking which
// local ones come out.
TEST(TransformWorld, ComposesParentTrsWithTheLocalValues)
{
    HeadlessApp app;
    auto [parent, child] = MakePair(app);
    // Yaw 90 turns +Z into +X; scale 2 doubles the offset.
    ExpectNear(child->position(), { 12.0f, 0.0f, 0.0f });
    ExpectNear(child->forward(), { 1.0f, 0.0f, 0.0f });
    ExpectNear(child->worldScale(), { 2.0f, 2.0f, 2.0f });
    // Going to world space and back must give the starting point, which holds only if the inverse
    // undoes scale, rotation and position together.
    ExpectNear(
        child->InverseTransformPoint(child->TransformPoint({ 1.0f, 2.0f, 3.0f })), { 1.0f, 2.0f, 3.0f });
    // A direction is only rotated and keeps its length of 1; a vector is scaled as well and
    // becomes 2. Neither takes on the parent's position.
    ExpectNear(parent->TransformDirection({ 0.0f, 0.0f, 1.0f }), { 1.0f, 0.0f, 0.0f });
    ExpectNear(parent->TransformVector({ 0.0f, 0.0f, 1.0f }), { 2.0f, 0.0f, 0.0f });

    // The target is 4 above the parent, and dividing by the parent's scale of 2 gives a local
    // height of 2.
    child->setPosition({ 10.0f, 4.0f, 0.0f });
    ExpectNear(child->localPosition(), { 0.0f, 2.0f, 0.0f });
    // To face world forward the child must undo the parent's yaw of 90. That is a local yaw of
    // -90, which is reported as 270.
    child->setRotation(Quat::Identity());
    ExpectNear(child->forward(), { 0.0f, 0.0f, 1.0f });
    ExpectNear(child->localEuler(), { 0.0f, 270.0f, 0.0f });
}

// Without a parent, local and world values are the same, so each case expects one position twice:
// the old world one, (12, 0, 0), or the old local one, (0, 0, 1).
TEST(TransformSetParent, KeepWorldKeepsThePoseAndNoKeepsTheLocalValues)
{
    struct Case {
        const char* name;
        KeepWorld keep;
        Vec3 position;
        Vec3 localPosition;
    };
    const Case cases[] = {
        { "keep world", KeepWorld::Yes, { 12.0f, 0.0f, 0.0f }, { 12.0f, 0.0f, 0.0f } },
        { "keep local", KeepWorld::No, { 0.0f, 0.0f, 1.0f }, { 0.0f, 0.0f, 1.0f } },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        HeadlessApp app;
        auto [parent, child] = MakePair(app);
        child->SetParent(nullptr, test.keep);
        EXPECT_EQ(child->parent(), nullptr);
        ExpectNear(child->position(), test.position);
        ExpectNear(child->localPosition(), test.localPosition);
        EXPECT_EQ(parent->childCount(), 0);
    }
}

// The whole subtree hears of the coming change before any of it is deactivated, with the parent
// ahead of the child each time. The mover was never switched off itself; it becomes inactive
// through its new parent.
TEST(TransformSetParent, NotifiesTheSubtreeAndFollowsTheNewParentsActivity)
{
    Journal journal; // Outlives the app: components write to it as the scene goes.
    HeadlessApp app;
    engine::SceneObject* mover = nullptr;
    engine::SceneObject* hidden = nullptr;
    app.LoadScene([&](engine::Scene& scene) {
        hidden = &scene.CreateObject("hidden");
        hidden->setActive(false);
        mover = &scene.CreateObject("mover");
        mover->AddComponent<Probe>(journal, "m");
        scene.CreateObject("child", &mover->transform()).AddComponent<Probe>(journal, "c");
    });
    journal.Clear();
    mover->transform().SetParent(&hidden->transform());
    EXPECT_THAT(
        journal.entries, ElementsAre("m:beforeParent", "c:beforeParent", "m:deactivate", "c:deactivate"));
    EXPECT_FALSE(mover->activeInHierarchy());
}

// Accepting this would close a loop in which a walk up the parents never ends. The call logs an
// error and leaves both links as they were.
TEST(TransformSetParent, IntoItsOwnSubtreeIsRefused)
{
    HeadlessApp app;
    auto [parent, child] = MakePair(app);
    parent->SetParent(child);
    EXPECT_EQ(parent->parent(), nullptr);
    EXPECT_EQ(child->parent(), parent);
    EXPECT_TRUE(app.log().Contains(engine::LogKind::Error, "own subtree"));
}

// The cases share one tree, so each begins with the order the last one left: a b c, then b c a,
// then a b c again, then a c b.
TEST(TransformSiblings, IndexIsClampedAndOrdersChildren)
{
    HeadlessApp app;
    engine::SceneObject* root = nullptr;
    app.LoadScene([&](engine::Scene& scene) {
        root = &scene.CreateObject("root");
        for (const char* name : { "a", "b", "c" })
            scene.CreateObject(name, &root->transform());
    });
    auto names = [&] {
        std::vector<std::string> result;
        for (int32_t index = 0; index < root->childCount(); ++index)
            result.push_back(root->GetChild(index).name());
        return result;
    };
    struct Case {
        const char* child;
        int32_t index;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        { "a", 99, { "b", "c", "a" } },
        { "a", -4, { "a", "b", "c" } },
        { "c", 1, { "a", "c", "b" } },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.child) + " to " + std::to_string(test.index));
        engine::Transform* moved = nullptr;
        // Looks the child up by name each time, since its index changes from case to case.
        for (int32_t index = 0; index < root->childCount(); ++index) {
            if (root->GetChild(index).name() == test.child)
                moved = &root->GetChild(index).transform();
        }
        moved->SetSiblingIndex(test.index);
        EXPECT_EQ(names(), test.expected);
        // With three children the last index is 2, so 99 becomes 2 and -4 becomes 0.
        EXPECT_EQ(moved->siblingIndex(), std::clamp(test.index, 0, 2));
    }
    // The last child is b at this point, and moving it to the front gives b a c.
    root->GetChild(2).transform().SetAsFirstSibling();
    EXPECT_EQ(names(), (std::vector<std::string> { "b", "a", "c" }));
    EXPECT_EQ(&root->GetChild(1).transform().root(), &root->transform());
}
