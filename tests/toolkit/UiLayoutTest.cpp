/*
 * Checks how UiLayout and UiLayoutRect turn percentages, limits, anchors and padding into a
 * rectangle, and which orientation's settings they apply. Elements sit in a parent of fixed size,
 * so a percentage gives the same number whatever the screen. Settings are made inside Build and
 * the result is read straight afterwards; the turning test instead resizes the screen and steps a
 * frame. The two components differ on a square screen: UiLayout treats it as landscape,
 * UiLayoutRect as portrait.
 */
#include "toolkit/UiLayout.h"

#include "ToolkitTestSupport.h"
#include "engine/ui/Canvas.h"
#include "toolkit/UiLayoutRect.h"
#include "toolkit/UiOrientationEnabler.h"

#include <gmock/gmock.h>

namespace podium::testing {
namespace {

class UiLayoutTest : public ToolkitTest {
protected:
    // A 1000 x 800 parent in the middle of the screen and a 100 x 100 element in it.
    engine::SceneObject& Element(engine::Transform& parent)
    {
        // The fixed size makes the arithmetic easy to follow: 1 percent is 10 units across and 8
        // down.
        engine::SceneObject& holder = engine::CreateUiObject("parent", &parent);
        RectOf(holder).setSizeDelta({ 1000, 800 });
        engine::SceneObject& element = engine::CreateUiObject("element", &holder.transform());
        RectOf(element).setSizeDelta({ 100, 100 });
        return element;
    }
};

// The percentage is taken of the parent's width, raised to the minimum, then cut to the maximum.
// With 10 percent, minimum 600 and maximum 550, the width goes 100, 600, 550. A maximum of 0 means
// no limit, as the first case shows by ending at 600.
TEST_F(UiLayoutTest, WidthInPercentIsClampedMinimumFirst)
{
    struct Case {
        const char* name;
        float percent, minimum, maximum, expected;
    };
    const Case cases[] = {
        { "minimum wins", 50, 600, 0, 600 },
        { "under the maximum", 50, 0, 550, 500 },
        { "maximum caps", 80, 0, 550, 550 },
        { "maximum over minimum", 10, 600, 550, 550 },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Ref<UiLayout> layout;
        Build([&](engine::Transform& parent) {
            auto& component = Element(parent).AddComponent<UiLayout>();
            // Only the width is switched on, so the height has to stay at the 100 that Element
            // gave it.
            component.setPortraitWidth = true;
            component.widthPortraitPercent = test.percent;
            component.widthPortraitMin = test.minimum;
            component.widthPortraitMax = test.maximum;
            layout = Ref<UiLayout>(component);
        });
        EXPECT_FLOAT_EQ(RectOf(*layout).sizeDelta().x, test.expected);
        EXPECT_FLOAT_EQ(RectOf(*layout).sizeDelta().y, 100.0f) << "the other side keeps its size";
    }
}

// Both blocks are filled in with different values, so the result tells which one was used.
// UiOrientationEnabler is checked alongside and has to agree, also on the square screen.
TEST_F(UiLayoutTest, OrientationPicksTheBlockAndASquareScreenIsLandscape)
{
    struct Case {
        const char* name;
        int32_t width, height;
        Vec2 anchor;
        Vec2 position;
        // No portrait scale is switched on, so the portrait case keeps the element's own scale of
        // 1.
        float scale;
        bool portraitDrawn;
    };
    const Case cases[] = {
        { "portrait", 1080, 1920, { 0, 1 }, { 10 + 100, 0 }, 1.0f, true },
        { "landscape", 1920, 1080, { 1, 0 }, { -5, 0 }, 0.5f, false },
        { "square", 1000, 1000, { 1, 0 }, { -5, 0 }, 0.5f, false },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The size is set and a frame is run before the scene is built, so the layout meets the
        // new orientation at its start and not as a turn.
        app.SetScreenSize(test.width, test.height);
        app.StepFrame();
        Ref<UiLayout> layout;
        Ref<engine::Canvas> portraitOnly;
        Build([&](engine::Transform& parent) {
            auto& component = Element(parent).AddComponent<UiLayout>();
            component.setPortraitAnchor = true;
            component.anchorPortrait = UiLayout::Anchor::TopLeft;
            component.offsetPortrait = { 10, 0 };
            // The percentage is added to the fixed offset: 10 units plus 10 percent of the
            // parent's 1000 is 110.
            component.offsetPercentPortrait = { 10, 0 };
            component.setLandscapeAnchor = true;
            component.anchorLandscape = UiLayout::Anchor::BottomRight;
            component.pivotLandscape = { 1, 0 };
            component.offsetLandscape = { -5, 0 };
            component.setLandscapeScale = true;
            component.scaleLandscape = 0.5f;
            layout = Ref<UiLayout>(component);
            // The badge carries a canvas of its own, and the enabler switches that canvas, which
            // is what the test reads.
            engine::SceneObject& badge = engine::CreateUiObject("badge", &parent);
            portraitOnly = Ref<engine::Canvas>(badge.AddComponent<engine::Canvas>());
            badge.AddComponent<UiOrientationEnabler>().enableIf = UiOrientationEnabler::Orientation::Portrait;
        });
        const engine::RectTransform& rect = RectOf(*layout);
        EXPECT_EQ(rect.anchorMin(), test.anchor);
        EXPECT_EQ(rect.anchorMax(), test.anchor);
        EXPECT_EQ(rect.anchoredPosition(), test.position);
        EXPECT_FLOAT_EQ(rect.localScale().x, test.scale);
        EXPECT_EQ(portraitOnly->enabled(), test.portraitDrawn);
    }
}

// Each case edits a default profile, so whatever it leaves alone shows the default behaviour.
TEST_F(UiLayoutTest, LayoutRectProfiles)
{
    struct Case {
        const char* name;
        // A function and not a list of values, so that a case names just the fields it changes.
        std::function<void(UiLayoutRect::LayoutProfile&)> profile;
        Vec2 anchorMin, anchorMax, sizeDelta;
        float scale;
    };
    const Case cases[] = {
        { "top centre stretched across ends at its minimum width",
            [](auto& profile) {
                // Stretching sets the horizontal anchors to 0 and 1. The expected sizeDelta is
                // then the minimum, 20, and not the 500 that 50 percent of 1000 would give.
                profile.anchorPreset = UiLayoutRect::AnchorPreset::TopCenter;
                profile.stretch = UiLayoutRect::StretchMode::Horizontal;
                profile.widthMode = UiLayoutRect::SizeMode::Percent;
                profile.widthValue = 50;
                profile.widthMin = 20;
            },
            { 0, 1 }, { 1, 1 }, { 20, 100 }, 1.0f },
        { "percent of the parent, clamped",
            [](auto& profile) {
                // The width is 50 percent of 1000, so 500. The absolute height of 300 is cut to
                // its maximum of 250, and the anchors stay at the middle on both axes.
                profile.anchorPreset = UiLayoutRect::AnchorPreset::MiddleCenter;
                profile.widthMode = UiLayoutRect::SizeMode::Percent;
                profile.widthValue = 50;
                profile.heightMode = UiLayoutRect::SizeMode::Absolute;
                profile.heightValue = 300;
                profile.heightMax = 250;
            },
            { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 500, 250 }, 1.0f },
        { "stretch both with padding",
            [](auto& profile) {
                // With anchors at the parent's corners, sizeDelta is minus the padding of both
                // sides: -(10 + 30) = -40 across and -(20 + 40) = -60 down.
                profile.anchorPreset = UiLayoutRect::AnchorPreset::Stretch;
                profile.setPadding = true;
                profile.paddingMin = { 10, 20 };
                profile.paddingMax = { 30, 40 };
            },
            { 0, 0 }, { 1, 1 }, { -40, -60 }, 1.0f },
        { "scale applies with every flag off", [](auto& profile) { profile.scale = 2.0f; }, { 0.5f, 0.5f },
            { 0.5f, 0.5f }, { 100, 100 }, 2.0f },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Ref<UiLayoutRect> layout;
        Build([&](engine::Transform& parent) {
            auto& component = Element(parent).AddComponent<UiLayoutRect>();
            // The portrait profile is the one in force on the fixture's starting screen; the
            // landscape profile keeps its defaults.
            test.profile(component.portrait);
            layout = Ref<UiLayoutRect>(component);
        });
        const engine::RectTransform& rect = RectOf(*layout);
        EXPECT_EQ(rect.anchorMin(), test.anchorMin);
        EXPECT_EQ(rect.anchorMax(), test.anchorMax);
        EXPECT_EQ(rect.sizeDelta(), test.sizeDelta);
        EXPECT_FLOAT_EQ(rect.localScale().x, test.scale);
    }
}

// The new parent already has two children, so the moved element can take index 0, 1 or 2. An index
// of 99 becomes 2 and -5 becomes 0.
TEST_F(UiLayoutTest, LayoutRectParentAndSiblingIndexAreClamped)
{
    for (auto [index, expected] : { std::pair { 99, 2 }, std::pair { -5, 0 }, std::pair { 1, 1 } }) {
        SCOPED_TRACE(index);
        Ref<UiLayoutRect> layout;
        Ref<engine::SceneObject> target;
        Build([&](engine::Transform& parent) {
            engine::SceneObject& holder = engine::CreateUiObject("target", &parent);
            engine::CreateUiObject("a", &holder.transform());
            engine::CreateUiObject("b", &holder.transform());
            target = Ref<engine::SceneObject>(holder);
            // The element begins under another parent, so its place under the target can only come
            // from the profile.
            auto& component = Element(parent).AddComponent<UiLayoutRect>();
            component.portrait.parent = Ref<engine::Transform>(holder.transform());
            component.portrait.siblingIndex = index;
            layout = Ref<UiLayoutRect>(component);
        });
        EXPECT_EQ(layout->transform().parent(), &target->transform());
        EXPECT_EQ(layout->transform().siblingIndex(), expected);
    }
}

// Nothing asks for a new layout here: the component has to notice the changed size by itself
// within one frame, in both directions.
TEST_F(UiLayoutTest, TurningTheScreenRelaysWithinAFrameAndBack)
{
    Ref<UiLayoutRect> layout;
    Build([&](engine::Transform& parent) {
        auto& component = Element(parent).AddComponent<UiLayoutRect>();
        // The two widths differ, so the width alone tells which profile is applied.
        component.portrait.widthMode = UiLayoutRect::SizeMode::Absolute;
        component.portrait.widthValue = 300;
        component.landscape.widthMode = UiLayoutRect::SizeMode::Absolute;
        component.landscape.widthValue = 700;
        layout = Ref<UiLayoutRect>(component);
    });
    EXPECT_FLOAT_EQ(RectOf(*layout).sizeDelta().x, 300);
    app.SetScreenSize(1920, 1080);
    app.StepFrame();
    EXPECT_FLOAT_EQ(RectOf(*layout).sizeDelta().x, 700);
    app.SetScreenSize(1080, 1920);
    app.StepFrame();
    EXPECT_FLOAT_EQ(RectOf(*layout).sizeDelta().x, 300);
    app.SetScreenSize(1000, 1000);
    app.StepFrame();
    EXPECT_FLOAT_EQ(RectOf(*layout).sizeDelta().x, 300) << "a square root is portrait here";
}

} // namespace
} // namespace podium::testing
