/*
 * Checks the components that show and hide UI elements by sliding or turning them. Each test
 * builds a scene with known sizes and positions, then compares the saved end positions, the state
 * flags and the callbacks with values worked out by hand. The shared build step runs one frame, so
 * whatever a component does at its start has begun before the first check. Later steps advance the
 * app by frames or seconds to look at an animation midway or after its end.
 */
#include "ToolkitTestSupport.h"
#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "toolkit/UiAnchorAnimation.h"
#include "toolkit/UiAnimationsFactor.h"
#include "toolkit/UiRotationShow.h"
#include "toolkit/UiSlideFader.h"

#include <gmock/gmock.h>

namespace podium::testing {
namespace {

class ShowAnimationsTest : public ToolkitTest {
protected:
    // Places the element by its anchored position, not in screen pixels as Box does, because the
    // animations are checked against anchored positions. It adds no Image, since nothing here
    // needs to be drawn or hit.
    engine::SceneObject& Element(engine::Transform& parent, Vec2 position, Vec2 size)
    {
        engine::SceneObject& element = engine::CreateUiObject("element", &parent);
        RectOf(element).setSizeDelta(size);
        RectOf(element).setAnchoredPosition(position);
        return element;
    }
};

TEST_F(ShowAnimationsTest, AnchorAnimationSavesItsPositions)
{
    struct Case {
        const char* name;
        UiAnchorAnimation::Anchor anchor;
        bool startsShown;
        Vec2 show, hide;
    };
    // Placed at (10, 5), 100 x 40.
    const Case cases[] = {
        { "left, shown", UiAnchorAnimation::Anchor::Left, true, { 10, 5 }, { -100, 5 } },
        { "left, hidden", UiAnchorAnimation::Anchor::Left, false, { 110, 5 }, { 10, 5 } },
        { "right, shown", UiAnchorAnimation::Anchor::Right, true, { 10, 5 }, { 100, 5 } },
        { "right, hidden", UiAnchorAnimation::Anchor::Right, false, { -90, 5 }, { 10, 5 } },
        { "top, shown", UiAnchorAnimation::Anchor::Top, true, { 10, 5 }, { 10, 40 } },
        { "top, hidden", UiAnchorAnimation::Anchor::Top, false, { 10, -35 }, { 10, 5 } },
        { "bottom, shown", UiAnchorAnimation::Anchor::Bottom, true, { 10, 5 }, { 10, -40 } },
        { "bottom, hidden", UiAnchorAnimation::Anchor::Bottom, false, { 10, 45 }, { 10, 5 } },
    };
    // An element placed as shown keeps its position as the show position and hides at one full
    // size from zero: left gives x = -100, top gives y = 40. An element placed as hidden keeps its
    // position as the hide position, and the show position is one size away from it: left gives 10
    // + 100 = 110, top gives 5 - 40 = -35. The other coordinate never changes.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Ref<UiAnchorAnimation> animation;
        Build([&](engine::Transform& parent) {
            auto& component = Element(parent, { 10, 5 }, { 100, 40 }).AddComponent<UiAnchorAnimation>();
            component.anchor = test.anchor;
            component.startPosShowed = test.startsShown;
            // Prevents the automatic hide at start, which would change the state being checked. It
            // does not force the element to show: the cases placed as hidden still report that
            // they are not shown.
            component.showOnStart = true;
            animation = Ref<UiAnchorAnimation>(component);
        });
        EXPECT_EQ(animation->showPosition(), test.show);
        EXPECT_EQ(animation->hidePosition(), test.hide);
        EXPECT_EQ(animation->isShowed(), test.startsShown);
    }
}

TEST_F(ShowAnimationsTest, AnchorAnimationHidesAtStartAfterTheScaledDelay)
{
    Ref<UiAnchorAnimation> animation;
    Build([&](engine::Transform& parent) {
        // The factor stretches the delay, so a delayHide of 0.1 s becomes a wait of 0.2 s.
        engine::Scene::Current().CreateObject("factor").AddComponent<UiAnimationsFactor>().factor = 2.0f;
        auto& component = Element(parent, { 10, 5 }, { 100, 40 }).AddComponent<UiAnchorAnimation>();
        component.delayHide = 0.1f;
        animation = Ref<UiAnchorAnimation>(component);
    });
    // The state flips as soon as the hide is requested. The element itself stays in place until
    // the delay has passed, so the flag and the position disagree for a while.
    EXPECT_FALSE(animation->isShowed());
    const double start = engine::Time::gameTime();
    app.RunUntil([&] { return RectOf(*animation).anchoredPosition() != Vec2(10, 5); }, 60);
    const double waited = engine::Time::gameTime() - start;
    // The clock is read after the build has already run a frame, so the measured wait may fall one
    // frame short of 0.2 s. The upper bound leaves room for the move being seen only at the end of
    // a frame.
    EXPECT_GE(waited, 0.2 - 1.0 / 60.0);
    EXPECT_LE(waited, 0.2 + 1.5 / 60.0);
    // The first position that differs from the start is already the final one, so no step in
    // between was visible.
    EXPECT_EQ(RectOf(*animation).anchoredPosition(), Vec2(-100, 5)) << "a forced hide jumps";

    bool called = false;
    animation->Hide([&] { called = true; });
    EXPECT_FALSE(called) << "hiding a hidden element calls nothing";
    // Unlike the hide at start, this one animates. Its callback comes at the end, when the element
    // is back at its saved show position.
    animation->Show([&] { called = true; });
    app.RunUntil([&] { return called; }, 60);
    EXPECT_EQ(RectOf(*animation).anchoredPosition(), Vec2(10, 5));
    called = false;
    animation->Show([&] { called = true; });
    app.RunFrames(5);
    EXPECT_FALSE(called) << "showing a shown element calls nothing";
}

TEST_F(ShowAnimationsTest, ATweenDiesWithItsTargetWithoutCompleting)
{
    Ref<UiAnchorAnimation> animation;
    Build([&](engine::Transform& parent) {
        auto& component = Element(parent, { 10, 5 }, { 100, 40 }).AddComponent<UiAnchorAnimation>();
        // The element must still be shown when Hide is called below, because hiding a hidden
        // element would do nothing and the test would prove nothing.
        component.showOnStart = true;
        component.durationHide = 0.5f;
        animation = Ref<UiAnchorAnimation>(component);
    });
    bool completed = false;
    animation->Hide([&] { completed = true; });
    // Three frames are about 0.05 s of a 0.5 s slide, so the element is destroyed midway. The
    // following second is long enough for a surviving tween to reach its end and call back.
    app.RunFrames(3);
    engine::Destroy(animation->sceneObject());
    app.RunFor(1.0);
    EXPECT_FALSE(completed);
    EXPECT_EQ(app.log().Count(engine::LogKind::Exception), 0);
}

TEST_F(ShowAnimationsTest, SlideFaderHidesJustPastTheRootEdge)
{
    struct Case {
        const char* name;
        UiSlideFader::Slide slide;
        Vec2 hide;
    };
    // Root 1000 x 800, child 200 x 100 at (30, 40).
    const Case cases[] = {
        { "up", UiSlideFader::Slide::Up, { 30, 450 } },
        { "down", UiSlideFader::Slide::Down, { 30, -450 } },
        { "left", UiSlideFader::Slide::Left, { -600, 40 } },
        { "right", UiSlideFader::Slide::Right, { 600, 40 } },
    };
    // The child is centred in the root, so it is just out of sight at half the root plus half the
    // child: 800/2 + 100/2 = 450 vertically and 1000/2 + 200/2 = 600 horizontally. The coordinate
    // across the slide keeps its 30 or 40.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Ref<UiSlideFader> fader;
        Ref<engine::SceneObject> child;
        int shown = 0, hidden = 0;
        Build([&](engine::Transform& parent) {
            engine::SceneObject& rootObject = Element(parent, { 0, 0 }, { 1000, 800 });
            child = Ref<engine::SceneObject>(Element(rootObject.transform(), { 30, 40 }, { 200, 100 }));
            auto& component = rootObject.AddComponent<UiSlideFader>();
            component.rectRoot = Ref<engine::RectTransform>(RectOf(rootObject));
            component.rectSlide = Ref<engine::RectTransform>(RectOf(*child));
            component.slide = test.slide;
            component.hideOnStart = true;
            component.onShow.Subscribe([&] { ++shown; });
            component.onHide.Subscribe([&] { ++hidden; });
            fader = Ref<UiSlideFader>(component);
        });
        EXPECT_EQ(RectOf(*child).anchoredPosition(), test.hide);
        // A hidden child is also deactivated, not merely moved out of sight.
        EXPECT_FALSE(child->activeSelf());
        fader->Show();
        // The child is activated at the start of the slide, or the movement would not be seen.
        EXPECT_TRUE(child->activeSelf());
        app.RunFor(0.3);
        EXPECT_EQ(RectOf(*child).anchoredPosition(), Vec2(30, 40));
        fader->Hide();
        app.RunFor(0.3);
        EXPECT_FALSE(child->activeSelf());
        EXPECT_EQ(shown, 1);
        // The child was hidden twice, once at start and once by the call, but the count is one:
        // the hide at start is not announced.
        EXPECT_EQ(hidden, 1);
    }
}

TEST_F(ShowAnimationsTest, RotationShowTurnsEdgeOnAndStopsDrawingAtTheEnd)
{
    Ref<UiRotationShow> rotation;
    Ref<engine::Canvas> layer;
    Build([&](engine::Transform& parent) {
        engine::SceneObject& element = Element(parent, { 0, 0 }, { 100, 100 });
        // This nested canvas is what the component switches off when the element is hidden, so the
        // element stops drawing while its object stays active.
        layer = Ref<engine::Canvas>(element.AddComponent<engine::Canvas>());
        auto& component = element.AddComponent<UiRotationShow>();
        component.axis = { 1, 0, 0 };
        rotation = Ref<UiRotationShow>(component);
    });
    // At 90 degrees around the x axis the flat element is seen edge-on, which is the hidden pose.
    // It is reached at start without any call to Hide.
    EXPECT_NEAR(rotation->transform().localEuler().x, 90.0f, 1e-3f);
    EXPECT_FALSE(layer->enabled());
    rotation->Show();
    // Drawing resumes before the turn begins, so that the turn is visible from its first frame.
    EXPECT_TRUE(layer->enabled());
    app.RunFor(0.3);
    EXPECT_NEAR(rotation->transform().localEuler().x, 0.0f, 1e-3f);
    rotation->Hide();
    app.RunFrames(3);
    EXPECT_TRUE(layer->enabled()) << "drawing stops only when the turn completes";
    app.RunFor(0.3);
    EXPECT_FALSE(layer->enabled());
    EXPECT_NEAR(rotation->transform().localEuler().x, 90.0f, 1e-3f);
}

} // namespace
} // namespace podium::testing
