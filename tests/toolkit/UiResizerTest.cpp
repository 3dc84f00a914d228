/*
 * Checks the components that derive a size from children or from a parent: UiResizer,
 * UiContentResizer, LayoutElementManager and AspectRatioKeeper. Containers and children of known
 * size are built, and the expected number follows by simple arithmetic. Two tests then change a
 * child after the build and read the container at once, which proves that the change itself
 * triggers the refit and no frame is needed. What counts as a child differs: an inactive one still
 * adds a gap in UiResizer, drops out of UiContentResizer, and is fully counted by
 * LayoutElementManager.
 */
#include "toolkit/UiResizer.h"

#include "ToolkitTestSupport.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutElement.h"
#include "toolkit/AspectRatioKeeper.h"
#include "toolkit/LayoutElementManager.h"
#include "toolkit/UiContentResizer.h"

#include <gmock/gmock.h>

namespace podium::testing {
namespace {

// Describes one child of a fit case. The defaults give a plain active child that takes part, so a
// case spells out only what deviates.
struct Child {
    float width;
    float scale { 1.0f };
    bool active { true };
    bool canvasDisabled { false };
    // Whether the child gets a UiResizerElement; without one the container leaves it out.
    bool marked { true };
};

class UiResizerTest : public ToolkitTest {
protected:
    // The default of 10 x 10 is the size a test sees when a fit leaves an axis alone.
    engine::SceneObject& Container(engine::Transform& parent, Vec2 size = { 10, 10 })
    {
        engine::SceneObject& container = engine::CreateUiObject("container", &parent);
        RectOf(container).setSizeDelta(size);
        return container;
    }

    static engine::SceneObject& AddChild(engine::Transform& parent, Vec2 size)
    {
        engine::SceneObject& child = engine::CreateUiObject("child", &parent);
        RectOf(child).setSizeDelta(size);
        return child;
    }
};

// A fit takes the sum, smallest or largest of the scaled child widths, adds the gaps and the
// extra, then applies the minimum and after it the maximum, where 0 means no limit. The first case
// gives 100 + 50 + 2 x 5 + 10 = 170: three marked children make two gaps, the inactive one
// included. With 250, minimum 300 and maximum 200, the width goes 250, 300, 200.
TEST_F(UiResizerTest, FitsItsWidthToItsMarkedChildren)
{
    struct Case {
        const char* name;
        UiResizer::Fit fit;
        std::vector<Child> children;
        // The order matters when reading the table: extra width, gap, minimum, maximum.
        float add, spacing, minimum, maximum;
        float expected;
    };
    const Case cases[] = {
        { "sum, an inactive child still a gap", UiResizer::Fit::Sum, { { 100 }, { 50 }, { 0, 1, false } }, 10,
            5, 0, 0, 170 },
        { "scale counts", UiResizer::Fit::Sum, { { 100, 2 } }, 0, 0, 0, 0, 200 },
        { "a child whose canvas is off is not measured", UiResizer::Fit::Sum,
            { { 100 }, { 70, 1, true, true } }, 0, 0, 0, 0, 100 },
        { "unmarked children are not counted", UiResizer::Fit::Sum,
            { { 100 }, { 70, 1, true, false, false } }, 0, 0, 0, 0, 100 },
        { "min", UiResizer::Fit::Min, { { 100 }, { 50 } }, 1, 0, 0, 0, 51 },
        { "max", UiResizer::Fit::Max, { { 100 }, { 50 } }, 0, 0, 0, 0, 100 },
        { "the maximum wins over the minimum", UiResizer::Fit::Sum, { { 250 } }, 0, 0, 300, 200, 200 },
        { "minimum lifts", UiResizer::Fit::Sum, { { 100 } }, 0, 0, 300, 0, 300 },
        { "min with nothing measured keeps the width", UiResizer::Fit::Min, { { 0, 1, false } }, 0, 0, 0, 0,
            10 },
        { "min with nothing measured, clamped", UiResizer::Fit::Min, {}, 0, 0, 40, 0, 40 },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Ref<UiResizer> resizer;
        // Declared outside Build because the handler keeps a reference to it and may be called
        // after the callback returns.
        std::vector<float> reported;
        Build([&](engine::Transform& parent) {
            engine::SceneObject& container = Container(parent);
            for (const Child& wanted : test.children) {
                engine::SceneObject& child = AddChild(container.transform(), { wanted.width, 20 });
                child.transform().setLocalScale({ wanted.scale, wanted.scale, 1 });
                if (wanted.canvasDisabled)
                    child.AddComponent<engine::Canvas>().setEnabled(false);
                if (wanted.marked)
                    child.AddComponent<UiResizerElement>();
                child.setActive(wanted.active);
            }
            // Added after its children and configured before the build ends, so the fit works with
            // the complete set.
            auto& component = container.AddComponent<UiResizer>();
            component.horizontalFit = test.fit;
            component.addHorizontal = test.add;
            component.addHorizontalSpacing = test.spacing;
            component.horizontalMin = test.minimum;
            component.horizontalMax = test.maximum;
            component.setWidth.Subscribe([&](float width) { reported.push_back(width); });
            resizer = Ref<UiResizer>(component);
        });
        EXPECT_FLOAT_EQ(RectOf(*resizer).sizeDelta().x, test.expected);
        EXPECT_FLOAT_EQ(RectOf(*resizer).sizeDelta().y, 10) << "no vertical fit";
        // Fatal because back() on an empty vector is undefined. The last report is compared, since
        // a fit may run more than once.
        ASSERT_FALSE(reported.empty());
        EXPECT_FLOAT_EQ(reported.back(), test.expected);
    }
}

// The height is 40 + 15 plus one gap of 2, so 57. Growing the first child to 100 makes it 117, and
// the container follows inside the setSizeDelta call.
TEST_F(UiResizerTest, AChildThatChangesRefitsItsContainer)
{
    Ref<UiResizer> resizer;
    Ref<engine::SceneObject> child;
    Build([&](engine::Transform& parent) {
        engine::SceneObject& container = Container(parent);
        child = Ref<engine::SceneObject>(AddChild(container.transform(), { 30, 40 }));
        child->AddComponent<UiResizerElement>();
        AddChild(container.transform(), { 10, 15 }).AddComponent<UiResizerElement>();
        auto& component = container.AddComponent<UiResizer>();
        component.verticalFit = UiResizer::Fit::Sum;
        component.addVerticalSpacing = 2;
        resizer = Ref<UiResizer>(component);
    });
    EXPECT_FLOAT_EQ(RectOf(*resizer).sizeDelta().y, 57);
    RectOf(*child).setSizeDelta({ 30, 100 });
    EXPECT_FLOAT_EQ(RectOf(*resizer).sizeDelta().y, 117);
}

// Both axes are summed independently: 100 + 50 across and 20 + 30 down. Once the second child is
// inactive, the first child's 100 x 20 remains.
TEST_F(UiResizerTest, ContentResizerSumsActiveChildrenInTheLayoutPass)
{
    Ref<UiContentResizer> resizer;
    Ref<engine::SceneObject> second;
    Build([&](engine::Transform& parent) {
        engine::SceneObject& container = Container(parent);
        auto& component = container.AddComponent<UiContentResizer>();
        component.resizeHorizontal = true;
        component.resizeVertical = true;
        AddChild(container.transform(), { 100, 20 }).AddComponent<UiContentResizerElement>();
        second = Ref<engine::SceneObject>(AddChild(container.transform(), { 50, 30 }));
        second->AddComponent<UiContentResizerElement>();
        resizer = Ref<UiContentResizer>(component);
    });
    EXPECT_EQ(RectOf(*resizer).sizeDelta(), Vec2(150, 50));
    // No frame is stepped before the next check, so the refit has to happen while the child is
    // being deactivated.
    second->setActive(false);
    EXPECT_EQ(RectOf(*resizer).sizeDelta(), Vec2(100, 20)) << "the element refits as it goes";
}

// An element placed under a container without a resizer has to put up with changes of size and
// activity.
TEST_F(UiResizerTest, ContentResizerElementWithoutAResizerDoesNothing)
{
    Ref<engine::SceneObject> child;
    Build([&](engine::Transform& parent) {
        engine::SceneObject& container = Container(parent);
        child = Ref<engine::SceneObject>(AddChild(container.transform(), { 100, 20 }));
        child->AddComponent<UiContentResizerElement>();
    });
    RectOf(*child).setSizeDelta({ 10, 10 });
    child->setActive(false);
    // Gives work put off to the next frame a chance to run before the log is checked for
    // exceptions.
    app.StepFrame();
    EXPECT_EQ(app.log().Count(engine::LogKind::Exception), 0);
}

// The gap is added once fewer than there are children: two give 100 + 50 + 8 = 158. With none,
// that rule gives minus one gap, and -8 is the expected value.
TEST_F(UiResizerTest, LayoutElementManagerSumsChildWidths)
{
    struct Case {
        const char* name;
        std::vector<float> widths;
        float space, expected;
    };
    const Case cases[] = {
        { "no children", {}, 8, -8 },
        { "two children", { 100, 50 }, 8, 158 },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Ref<engine::LayoutElement> element;
        Build([&](engine::Transform& parent) {
            engine::SceneObject& container = Container(parent);
            // Children are switched off on purpose: their widths count all the same.
            for (float width : test.widths)
                AddChild(container.transform(), { width, 10 }).setActive(false);
            element = Ref<engine::LayoutElement>(container.AddComponent<engine::LayoutElement>());
            auto& manager = container.AddComponent<LayoutElementManager>();
            manager.setMinWidth = true;
            manager.space = test.space;
        });
        EXPECT_FLOAT_EQ(element->minWidth(), test.expected);
    }
}

// The ratio is width over height, in a parent of 1000 x 500 with an element of 300 x 100. Ratio 1
// fits as 500 x 500 and envelops as 1000 x 1000. Ratio 2 gives 300 / 2 = 150 high, or 100 x 2 =
// 200 wide. A ratio of 0 is raised to 0.001, giving 100 x 0.001 = 0.1 wide.
TEST_F(UiResizerTest, AspectRatioKeeperModes)
{
    struct Case {
        const char* name;
        AspectRatioKeeper::AspectMode mode;
        float ratio;
        Vec2 expectedSize;
    };
    const Case cases[] = {
        { "fit in parent", AspectRatioKeeper::AspectMode::FitInParent, 1, { 500, 500 } },
        { "envelope parent", AspectRatioKeeper::AspectMode::EnvelopeParent, 1, { 1000, 1000 } },
        { "width controls height", AspectRatioKeeper::AspectMode::WidthControlsHeight, 2, { 300, 150 } },
        { "height controls width", AspectRatioKeeper::AspectMode::HeightControlsWidth, 2, { 200, 100 } },
        { "a zero ratio is taken as 0.001", AspectRatioKeeper::AspectMode::HeightControlsWidth, 0,
            { 0.1f, 100 } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Ref<AspectRatioKeeper> keeper;
        Build([&](engine::Transform& parent) {
            engine::SceneObject& container = Container(parent, { 1000, 500 });
            engine::SceneObject& element = AddChild(container.transform(), { 300, 100 });
            auto& component = element.AddComponent<AspectRatioKeeper>();
            component.setAspectMode(test.mode);
            component.setAspectRatio(test.ratio);
            keeper = Ref<AspectRatioKeeper>(component);
        });
        // One frame is run so that the keeper's size is settled before it is read.
        app.StepFrame();
        EXPECT_NEAR(RectOf(*keeper).size().x, test.expectedSize.x, 1e-3f);
        EXPECT_NEAR(RectOf(*keeper).size().y, test.expectedSize.y, 1e-3f);
        // Holds for each case, and matters for the one that asks for 0.
        EXPECT_GE(keeper->aspectRatio(), AspectRatioKeeper::MinimumRatio);
        if (test.mode == AspectRatioKeeper::AspectMode::FitInParent) {
            EXPECT_EQ(RectOf(*keeper).anchoredPosition(), Vec2(0, 0)) << "centred";
        }
    }
}

} // namespace
} // namespace podium::testing
