/*
 * Drives toggles and their group with simulated clicks and direct calls, and checks both the
 * resulting state and the exact order of the notifications. One journal gathers two channels: the
 * onToggle event of a toggle and the registry events published under "TAG". A test builds its
 * scene first and listens to the registry afterwards, so start-up events stay out unless it
 * subscribes inside the build. Taking the journal also empties it, so an expectation covers just
 * the steps since the one before.
 */
#include "toolkit/UiToggle.h"

#include "ToolkitTestSupport.h"
#include "engine/ui/Graphic.h"
#include "toolkit/UiToggleGroup.h"

#include <gmock/gmock.h>

namespace podium::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class UiToggleTest : public ToolkitTest {
protected:
    UiToggle& AddToggle(engine::Transform& parent, const std::string& name, Vec2 center)
    {
        auto& toggle = Box(parent, name, center, { 100, 100 }).AddComponent<UiToggle>();
        toggle.toggleId = "TAG";
        // Registry lines print this value, so "ON t1" tells which toggle published it.
        toggle.toggleValue = name;
        // The name is captured by value because the handler outlives this call; the journal is
        // reached through the fixture.
        toggle.onToggle.Subscribe(
            [this, name](bool on) { journal.Add(name + " onToggle " + (on ? "on" : "off")); });
        return toggle;
    }

    void ListenRegistry()
    {
        for (auto [type, label] : { std::pair { UiToggles::EventType::ON, "ON" },
                 std::pair { UiToggles::EventType::OFF, "OFF" } }) {
            // Each handler owns its label as a string, since the loop's variable is gone when an
            // event arrives.
            UiToggles::Listen(
                *subscriber, "TAG", type, [this, label = std::string(label)](const UserValue& value) {
                    // The dereference needs a text value, which toggleValue and setUserValue
                    // supply in these tests.
                    journal.Add(label + " " + *TextValue(value));
                });
        }
    }

    // Three toggles in a group in a row, the first selected at start.
    void BuildGroup(bool allowSwitchOff, bool notifyOnToggle)
    {
        Build([&](engine::Transform& parent) {
            engine::SceneObject& row = engine::CreateUiObject("row", &parent);
            group = Ref<UiToggleGroup>(row.AddComponent<UiToggleGroup>());
            group->allowSwitchOff = allowSwitchOff;
            group->notifyOnToggle = notifyOnToggle;
            for (int index = 0; index < 3; ++index) {
                UiToggle& toggle = AddToggle(row.transform(), "t" + std::to_string(index), centers[index]);
                // Members join through their parent here; the start-order test assigns toggleGroup
                // directly instead.
                toggle.getGroupInParent = true;
                toggles.emplace_back(toggle);
            }
            group->toggleSelectedOnStart = toggles[0];
        });
        // Drops what onToggle wrote while the scene started, so tests begin with t0 on and an
        // empty journal.
        journal.Take();
        ListenRegistry();
    }

    Journal journal;
    Ref<UiToggleGroup> group;
    std::vector<Ref<UiToggle>> toggles;
    // Boxes 100 wide around these centres span 150-250, 350-450 and 550-650, so a tap hits one
    // toggle.
    const Vec2 centers[3] { { 200, 200 }, { 400, 200 }, { 600, 200 } };
};

TEST_F(UiToggleTest, GroupSwitchesTheOldOneOffBeforeTheNewOneIsPublished)
{
    BuildGroup(/*allowSwitchOff=*/false, /*notifyOnToggle=*/true);
    EXPECT_TRUE(toggles[0]->isOn());
    EXPECT_EQ(group->activeToggle(), toggles[0].get());
    EXPECT_EQ(group->toggles().size(), 3u);

    // The group turns t0 off completely, registry first, before t1 reports anything; a listener to
    // "ON t1" therefore already finds t0 off.
    Tap(centers[1]);
    EXPECT_THAT(journal.Take(), ElementsAre("OFF t0", "t0 onToggle off", "t1 onToggle on", "ON t1"));
    EXPECT_FALSE(toggles[0]->isOn());
    EXPECT_TRUE(toggles[1]->isOn());
    EXPECT_EQ(group->activeToggle(), toggles[1].get());

    Tap(centers[1]);
    EXPECT_THAT(journal.Take(), IsEmpty()) << "the on member of a group without switch-off stays on";
    EXPECT_TRUE(toggles[1]->isOn());
}

TEST_F(UiToggleTest, AllowSwitchOffAndSilentGroups)
{
    BuildGroup(/*allowSwitchOff=*/true, /*notifyOnToggle=*/false);
    // The clicked toggle notifies although the group is silent. A click reports onToggle before
    // the registry, the reverse of a switch made by the group.
    Tap(centers[0]);
    EXPECT_THAT(journal.Take(), ElementsAre("t0 onToggle off", "OFF t0"));
    EXPECT_EQ(group->activeToggle(), toggles[0].get()) << "switched off by a click, it stays the active one";

    // Puts t2 on quietly, so the next click gives the group a member to turn off.
    toggles[2]->Set(true, /*notify=*/false);
    EXPECT_THAT(journal.Take(), IsEmpty());
    Tap(centers[1]);
    EXPECT_THAT(journal.Take(), ElementsAre("t1 onToggle on", "ON t1"))
        << "members the group turns off stay quiet";
    EXPECT_FALSE(toggles[2]->isOn());

    // Clearing the states leaves the active toggle as it was: t1 is off but still active.
    group->SetAllTogglesOff();
    EXPECT_FALSE(toggles[1]->isOn());
    EXPECT_EQ(group->activeToggle(), toggles[1].get());
}

TEST_F(UiToggleTest, SetFromCodeNotifiesRegistryFirstAndMovesLinkedObjects)
{
    Ref<UiToggle> toggle;
    Ref<engine::SceneObject> whenOn, whenOff;
    Ref<engine::Graphic> graphic;
    Build([&](engine::Transform& parent) {
        toggle = Ref<UiToggle>(AddToggle(parent, "t", { 200, 200 }));
        whenOn = Ref<engine::SceneObject>(engine::CreateUiObject("on", &parent));
        whenOff = Ref<engine::SceneObject>(engine::CreateUiObject("off", &parent));
        toggle->objectsActiveToggledOn = { whenOn };
        toggle->objectsActiveToggledOff = { whenOff };
        graphic = Ref<engine::Graphic>(toggle->GetComponent<engine::Graphic>());
        UiToggle::GraphicColors colors;
        colors.graphic = graphic;
        colors.offColor = engine::Color::Gray();
        colors.onColor = engine::Color::Green();
        toggle->colors = { colors };
    });
    ListenRegistry();
    EXPECT_EQ(graphic->color(), engine::Color::Gray());

    // A silent Set skips both channels but still switches the linked objects and the colour.
    toggle->Set(true, /*notify=*/false);
    EXPECT_THAT(journal.Take(), IsEmpty());
    EXPECT_TRUE(whenOn->activeSelf());
    EXPECT_FALSE(whenOff->activeSelf());
    EXPECT_EQ(graphic->color(), engine::Color::Green()) << "colours snap on Set";

    toggle->Set(true, /*notify=*/true);
    EXPECT_THAT(journal.Take(), IsEmpty()) << "no change, nothing at all";

    // A change from code reaches the registry before onToggle, unlike a click.
    toggle->SetOff(/*notify=*/true);
    EXPECT_THAT(journal.Take(), ElementsAre("OFF t", "t onToggle off"));
    EXPECT_FALSE(whenOn->activeSelf());
    EXPECT_TRUE(whenOff->activeSelf());
}

TEST_F(UiToggleTest, UserValueSetFromCodeReachesTheRegistry)
{
    Ref<UiToggle> toggle;
    Build([&](engine::Transform& parent) { toggle = Ref<UiToggle>(AddToggle(parent, "t", { 200, 200 })); });
    // Replaces "t" as the published value; the onToggle line keeps "t", captured when the toggle
    // was made.
    toggle->setUserValue(std::string("tag 12"));
    ListenRegistry();
    toggle->SetOn(/*notify=*/true);
    EXPECT_THAT(journal.Take(), ElementsAre("ON tag 12", "t onToggle on"));
}

TEST_F(UiToggleTest, ClickReleasedAfterLeavingChangesNothing)
{
    Ref<UiToggle> toggle;
    Build([&](engine::Transform& parent) { toggle = Ref<UiToggle>(AddToggle(parent, "t", { 200, 200 })); });
    ListenRegistry();
    int downs = 0;
    // Counted apart from the journal, because ListenRegistry subscribes to ON and OFF alone.
    UiToggles::Listen(*subscriber, "TAG", UiToggles::EventType::DOWN, [&](const UserValue&) { ++downs; });
    Mouse(PointerAction::Move, { 200, 200 });
    Mouse(PointerAction::Down, { 200, 200 });
    // Leaves the box before the release: the press is still published, but the state does not
    // change.
    Mouse(PointerAction::Move, { 800, 800 });
    Mouse(PointerAction::Up, { 800, 800 });
    EXPECT_EQ(downs, 1);
    EXPECT_FALSE(toggle->isOn());
    EXPECT_THAT(journal.Take(), IsEmpty());
}

TEST_F(UiToggleTest, GroupStartSwitchesOffLaterMembersThroughTheGroup)
{
    Build([&](engine::Transform& parent) {
        engine::SceneObject& row = engine::CreateUiObject("row", &parent);
        group = Ref<UiToggleGroup>(row.AddComponent<UiToggleGroup>());
        for (int index = 0; index < 3; ++index) {
            UiToggle& toggle = AddToggle(row.transform(), "t" + std::to_string(index), centers[index]);
            toggle.toggleGroup = group;
            // Writes the field directly, without a notification: t0 and t2 begin on, t1 off.
            toggle._isOn = index != 1;
            toggles.emplace_back(toggle);
        }
        group->toggleSelectedOnStart = toggles[1];
        // Subscribed inside the build, so that registry events from the start step reach the
        // journal.
        ListenRegistry();
    });
    // t0 is switched off by the start step itself (silent), t2 by the group once t1 comes on.
    EXPECT_THAT(journal.Take(), ElementsAre("OFF t2", "t2 onToggle off"));
    EXPECT_FALSE(toggles[0]->isOn());
    EXPECT_TRUE(toggles[1]->isOn());
    EXPECT_FALSE(toggles[2]->isOn());
    EXPECT_EQ(group->activeToggle(), toggles[1].get());

    // A member that leaves the group stops being the active one.
    toggles[1]->setEnabled(false);
    EXPECT_EQ(group->activeToggle(), nullptr);
    EXPECT_EQ(group->toggles().size(), 2u);
}

} // namespace
} // namespace podium::testing
