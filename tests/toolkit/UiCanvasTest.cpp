/*
 * Runs UiCanvas panels through real frames and checks what a show or hide does inside the call
 * itself and what waits for later frames. A test builds its scene in a Build callback, subscribes
 * to the panel events there through Watch, then calls Show or Hide and steps the app. Handlers,
 * callbacks and the opacity probe write to one shared journal, so a single ordered list proves the
 * sequence. Take empties that journal, which lets a test check a show and the following hide
 * separately. Other tests read cover counts, positions and sibling order directly after the call,
 * without stepping a frame.
 */
#include "toolkit/UiCanvas.h"

#include "ToolkitTestSupport.h"
#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "engine/ui/Raycaster.h"
#include "toolkit/UiAnimationsFactor.h"
#include "toolkit/UiCanvasRow.h"

#include <gmock/gmock.h>

namespace podium::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Records the late phase of the first frame in which the panel is fully opaque, so a test can see
// that the end event comes after that frame's other work.
class OpaqueProbe : public engine::Cloneable<OpaqueProbe> {
public:
    // Not owned. It has to be set before the group turns opaque, because the recording line
    // dereferences it without a check.
    Journal* journal { nullptr };
    Ref<engine::CanvasGroup> group;

protected:
    // Runs in the late phase, so its line lands after the frame's ordinary updates. With no group
    // set it does nothing.
    void OnLateUpdate() override
    {
        if (!group)
            return;
        // A group that is opaque from the outset must not count as a finished fade, so an alpha
        // below 1 has to be seen first.
        if (group->alpha() < 1.0f)
            _sawTransparent = true;
        else if (_sawTransparent && !_seen) {
            // Latched, so one probe writes at most one line, even if the panel is hidden and shown
            // again later.
            _seen = true;
            journal->Add("late of the completing frame");
        }
    }

private:
    bool _sawTransparent { false };
    bool _seen { false };
};

// Fixture whose helpers add panels under the shared root and route their events into the journal.
class UiCanvasTest : public ToolkitTest {
protected:
    // Has to be called while a scene is being built, as the tests do from inside Build. The
    // defaults put a 400 x 300 panel at (540, 960), the middle of a 1080 x 1920 area; tests that
    // compare positions rely on that.
    UiCanvas& AddPanel(const std::string& name, Vec2 center = { 540, 960 }, Vec2 size = { 400, 300 })
    {
        engine::SceneObject& object = PanelObject(root(), name, center, size);
        return object.AddComponent<UiCanvas>();
    }

    // Subscribes to all six events used here. The name is captured by value because the handlers
    // outlive this call, while the journal is reached through the fixture. Calling it inside Build
    // means that events raised as the panel starts would be recorded too.
    void Watch(UiCanvas& panel, const std::string& name)
    {
        panel.onShowStart.Subscribe([this, name] { journal.Add(name + " show start"); });
        panel.onShowEnd.Subscribe([this, name] { journal.Add(name + " show end"); });
        panel.onHideStart.Subscribe([this, name] { journal.Add(name + " hide start"); });
        panel.onHideEnd.Subscribe([this, name] { journal.Add(name + " hide end"); });
        panel.onCover.Subscribe([this, name] { journal.Add(name + " cover"); });
        panel.onUncover.Subscribe([this, name] { journal.Add(name + " uncover"); });
    }

    // Takes the Raycaster's enabled flag as the measure of whether the panel accepts input.
    bool HitTestable(const UiCanvas& panel) const
    {
        return panel.GetComponent<engine::Raycaster>()->enabled();
    }

    // Steps until the predicate holds and returns the game time it took.
    double TimeUntil(const std::function<bool()>& done)
    {
        // Measured in game time, not wall time, so the result does not depend on how fast the
        // machine runs the frames.
        const double start = engine::Time::gameTime();
        app.RunUntil(done, 600);
        return engine::Time::gameTime() - start;
    }

    // Shared by the event handlers, the probe and the callbacks, so the order of its lines is the
    // order in which things happened.
    Journal journal;
};

// Follows one fade frame by frame: state flips in the call, opacity climbs over later frames, and
// input comes last.
TEST_F(UiCanvasTest, FadeShowIsShownAtOnceAndTakesInputOnlyAfterItsEnd)
{
    Ref<UiCanvas> panel;
    Build([&](engine::Transform&) {
        panel = Ref<UiCanvas>(AddPanel("panel"));
        auto& probe = panel->sceneObject().AddComponent<OpaqueProbe>();
        probe.journal = &journal;
        probe.group = Ref<engine::CanvasGroup>(panel->GetComponent<engine::CanvasGroup>());
        Watch(*panel, "panel");
    });
    // The panel is hidden once built, with no Hide call: default settings hide it on start.
    EXPECT_FALSE(panel->isShowed());
    EXPECT_FALSE(panel->canvas()->enabled());
    EXPECT_FALSE(HitTestable(*panel));

    int64_t callbackFrame = 0;
    panel->Show([&] {
        journal.Add("callback");
        callbackFrame = engine::Time::frameCount();
    });
    // The panel counts as shown and its canvas is on before any frame has run. It is still
    // invisible only because its alpha is 0.
    EXPECT_TRUE(panel->isShowed());
    EXPECT_TRUE(panel->canvas()->enabled());
    EXPECT_EQ(panel->canvasGroup()->alpha(), 0.0f);

    int64_t opaqueFrame = 0;
    // Five lines make a complete show. The frame limit ends the loop if one of them fails to
    // arrive, and the comparison below then reports which.
    while (journal.lines.size() < 5 && engine::Time::frameCount() < 100) {
        app.StepFrame();
        // Notes the first frame that ends with full opacity. Input is not checked in that branch,
        // because the end event may already have enabled it by the time StepFrame returns.
        if (opaqueFrame == 0 && panel->canvasGroup()->alpha() == 1.0f) {
            opaqueFrame = engine::Time::frameCount();
        } else if (opaqueFrame == 0) {
            EXPECT_FALSE(HitTestable(*panel)) << "hit-testing must wait for the end of the fade";
        }
    }
    // The probe's line standing before the end event proves that the end comes after the late
    // updates. The list also shows that starting hidden journals nothing.
    EXPECT_THAT(journal.Take(),
        ElementsAre("panel uncover", "panel show start", "late of the completing frame", "panel show end",
            "callback"));
    // Together with the order above, this pins the end to the completing frame itself, not the one
    // after it.
    EXPECT_EQ(callbackFrame, opaqueFrame);
    EXPECT_TRUE(HitTestable(*panel));
}

// Repeats the ordering check for a panel that is inactive in the hierarchy, then hides it in the
// same state.
TEST_F(UiCanvasTest, APanelUnderAnInactiveParentEndsAtTheEndOfTheFrameToo)
{
    Ref<UiCanvas> panel;
    Build([&](engine::Transform& canvasRoot) {
        ThreadDispatcher::Initialize();
        engine::SceneObject& parent = Box(canvasRoot, "parent", { 540, 960 }, { 600, 600 });
        engine::SceneObject& object = PanelObject(parent.transform(), "panel", { 540, 960 }, { 400, 300 });
        panel = Ref<UiCanvas>(object.AddComponent<UiCanvas>());
        // The probe stays active beside the parent and watches the panel's opacity.
        engine::SceneObject& watcher = engine::Scene::Current().CreateObject("watcher");
        auto& probe = watcher.AddComponent<OpaqueProbe>();
        probe.journal = &journal;
        probe.group = Ref<engine::CanvasGroup>(object.GetComponent<engine::CanvasGroup>());
        Watch(*panel, "panel");
    });
    // Made inactive once the panel exists, as a screen hides its parent.
    panel->transform().parent()->sceneObject().setActive(false);
    // Fatal on purpose: with an active panel the rest would merely repeat the plain fade test.
    ASSERT_FALSE(panel->sceneObject().activeInHierarchy());
    panel->Show([&] { journal.Add("show callback"); });
    app.RunUntil([&] { return journal.lines.size() >= 5; }, 100);
    EXPECT_THAT(journal.Take(),
        ElementsAre("panel uncover", "panel show start", "late of the completing frame", "panel show end",
            "show callback"));
    // Three lines are expected, since the probe has already latched and adds nothing during the
    // hide.
    panel->Hide([&] { journal.Add("hide callback"); });
    app.RunUntil([&] { return journal.lines.size() >= 3; }, 100);
    EXPECT_THAT(journal.Take(), ElementsAre("panel hide start", "panel hide end", "hide callback"));
}

// The default fade takes 0.1 seconds and is multiplied by the scene's factor, so factor 2 gives
// 0.2. A scene without the component behaves like factor 1.
TEST_F(UiCanvasTest, DurationsFollowTheAnimationsFactor)
{
    struct Case {
        const char* name;
        // Empty means that no factor component is created at all, which is a different case from a
        // factor of 1.
        std::optional<float> factor;
        double expected;
    };
    const Case cases[] = {
        { "no factor in the scene", std::nullopt, 0.1 },
        { "factor 1", 1.0f, 0.1 },
        { "factor 2", 2.0f, 0.2 },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Ref<UiCanvas> panel;
        Build([&](engine::Transform&) {
            if (test.factor)
                engine::Scene::Current().CreateObject("factor").AddComponent<UiAnimationsFactor>().factor
                    = *test.factor;
            panel = Ref<UiCanvas>(AddPanel("panel"));
        });
        bool ended = false;
        panel->Show([&] { ended = true; });
        const double took = TimeUntil([&] { return ended; });
        // The tween's first step comes in the next frame, and its end waits for the step past it.
        EXPECT_GE(took, test.expected);
        // Allows two and a half frames at 60 per second, about 0.042 seconds, so factor 2 must end
        // between 0.2 and 0.242.
        EXPECT_LE(took, test.expected + 2.5 / 60.0);
    }
}

// Repeating a call for the current state calls back at once and raises no events, while the
// opposite call takes over a running transition.
TEST_F(UiCanvasTest, ShowAndHideAreIdempotentAndPreemptEachOther)
{
    Ref<UiCanvas> panel;
    Build([&](engine::Transform&) {
        panel = Ref<UiCanvas>(AddPanel("panel"));
        Watch(*panel, "panel");
    });

    bool hiddenCallback = false;
    panel->Hide([&] { hiddenCallback = true; });
    EXPECT_TRUE(hiddenCallback) << "hiding a hidden panel calls back at once";
    EXPECT_THAT(journal.Take(), IsEmpty());

    bool firstShowEnded = false;
    panel->Show([&] { firstShowEnded = true; });
    // Two frames are about 0.033 seconds, well inside the 0.1 second fade, so the first show is
    // still running.
    app.RunFrames(2);
    bool secondShow = false;
    panel->Show([&] { secondShow = true; });
    EXPECT_TRUE(secondShow) << "a second show calls back before the running one ends";

    // Hiding mid-show stops the show: its end event and callback never come.
    bool hideEnded = false;
    panel->Hide([&] { hideEnded = true; });
    // Input is withdrawn in the Hide call itself, not when the hide ends.
    EXPECT_FALSE(HitTestable(*panel));
    app.RunUntil([&] { return hideEnded; }, 120);
    // Ten more frames, about 0.17 seconds, exceed a whole fade, so a show that had survived the
    // hide would have ended by now.
    app.RunFrames(10);
    EXPECT_FALSE(firstShowEnded);
    EXPECT_THAT(journal.Take(),
        ElementsAre("panel uncover", "panel show start", "panel hide start", "panel hide end"));
    EXPECT_FALSE(panel->canvas()->enabled());
}

// Compares a forced fade with a forced Delay show, both started in the same scene one after the
// other.
TEST_F(UiCanvasTest, ForceShortensOnlyTheDelayTransition)
{
    Ref<UiCanvas> fade;
    Ref<UiCanvas> delay;
    Build([&](engine::Transform&) {
        fade = Ref<UiCanvas>(AddPanel("fade"));
        fade->delayShow = 0.2f;
        delay = Ref<UiCanvas>(AddPanel("delay"));
        delay->showTypeShow = UiCanvas::ShowType::Delay;
        delay->delayShow = 0.5f;
    });
    bool fadeDone = false;
    fade->Show([&] { fadeDone = true; }, /*force=*/true);
    const double fadeTook = TimeUntil([&] { return fadeDone; });
    EXPECT_GE(fadeTook, 0.2) << "a forced fade still waits its delay";
    // The whole forced show, callback included, has to fit between delayShow and two and a half
    // frames more, 0.2 to about 0.242 seconds.
    EXPECT_LE(fadeTook, 0.2 + 2.5 / 60.0);

    bool delayDone = false;
    delay->Show([&] { delayDone = true; }, /*force=*/true);
    // In contrast to a fade, whose canvas is on as soon as Show returns.
    EXPECT_FALSE(delay->canvas()->enabled()) << "a Delay show draws only when it fires";
    // A delay of 0.5 seconds is about 30 frames, so completing after one step shows that force cut
    // it short.
    app.StepFrame();
    EXPECT_TRUE(delayDone) << "a forced Delay show fires on the next tween step";
    EXPECT_TRUE(delay->canvas()->enabled());
    EXPECT_TRUE(HitTestable(*delay));
}

// The base keeps a count of its coverers, and events and dimmer react when it leaves or returns to
// 0, not at each change.
TEST_F(UiCanvasTest, TwoCoverersCoverOnceAndUncoverWhenBothHide)
{
    Ref<UiCanvas> base;
    Ref<UiCanvas> first;
    Ref<UiCanvas> second;
    Ref<engine::SceneObject> dimmer;
    Build([&](engine::Transform& parent) {
        base = Ref<UiCanvas>(AddPanel("base"));
        base->hideOnStart = false;
        engine::SceneObject& cover = engine::CreateUiObject("dimmer", &parent);
        // Starts inactive so that its activation can be put down to the cover.
        cover.setActive(false);
        dimmer = Ref<engine::SceneObject>(cover);
        base->goCover = dimmer;
        first = Ref<UiCanvas>(AddPanel("first"));
        first->coverFor = { base };
        second = Ref<UiCanvas>(AddPanel("second"));
        second->coverAll = true;
        Watch(*base, "base");
    });
    // Count of the base through the four calls: 1, 2, 1, 0. Each call takes effect at once,
    // without waiting for a fade.
    first->Show();
    EXPECT_EQ(base->coverCount(), 1);
    EXPECT_TRUE(dimmer->activeSelf());
    second->Show();
    first->Hide();
    EXPECT_EQ(base->coverCount(), 1);
    EXPECT_TRUE(dimmer->activeSelf());
    second->Hide();
    EXPECT_EQ(base->coverCount(), 0);
    EXPECT_FALSE(dimmer->activeSelf());
    EXPECT_THAT(journal.Take(), ElementsAre("base cover", "base uncover"));
}

// A panel is covered when it is listed in coverFor, or when coverAll is set and it is not in
// coverExcept. Being listed therefore beats being excepted.
TEST_F(UiCanvasTest, WhoCoversWhom)
{
    struct Case {
        const char* name;
        bool coverAll;
        bool inExcept;
        bool inFor;
        bool covered;
    };
    const Case cases[] = {
        { "cover all", true, false, false, true },
        { "cover all, excepted", true, true, false, false },
        { "excepted but listed", true, true, true, true },
        { "listed", false, false, true, true },
        { "neither", false, false, false, false },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Ref<UiCanvas> base;
        Ref<UiCanvas> coverer;
        Build([&](engine::Transform&) {
            // The base stays hidden here, so counts change for hidden panels as well.
            base = Ref<UiCanvas>(AddPanel("base"));
            coverer = Ref<UiCanvas>(AddPanel("coverer"));
            coverer->coverAll = test.coverAll;
            if (test.inExcept)
                coverer->coverExcept = { base };
            if (test.inFor)
                coverer->coverFor = { base };
        });
        coverer->Show();
        EXPECT_EQ(base->coverCount(), test.covered ? 1 : 0);
        EXPECT_EQ(coverer->coverCount(), 0) << "a panel never covers itself";
    }
}

// The count is signed and not clamped, so hides and shows stay balanced even when the first notice
// is a hide.
TEST_F(UiCanvasTest, ThePanelThatStartsShownTakesCoverCountsBelowZero)
{
    Ref<UiCanvas> base;
    Ref<UiCanvas> overlay;
    Build([&](engine::Transform&) {
        base = Ref<UiCanvas>(AddPanel("base"));
        overlay = Ref<UiCanvas>(AddPanel("overlay"));
        overlay->hideOnStart = false;
        overlay->coverFor = { base };
        Watch(*base, "base");
    });
    EXPECT_EQ(base->coverCount(), 0) << "a panel created shown sends no show notice";
    // The count goes 0, -1, 0. Neither step is a climb to 1 or a fall from it, so no event is
    // raised.
    overlay->Hide();
    EXPECT_EQ(base->coverCount(), -1);
    overlay->Show();
    EXPECT_EQ(base->coverCount(), 0);
    EXPECT_THAT(journal.Take(), IsEmpty()) << "only climbing from 0 to 1 covers";
}

// Destroying a shown panel must give back the cover it added, or the base would stay covered for
// good.
TEST_F(UiCanvasTest, APanelDestroyedWhileShownUncoversWhatItCovered)
{
    Ref<UiCanvas> base;
    Ref<UiCanvas> overlay;
    Build([&](engine::Transform&) {
        base = Ref<UiCanvas>(AddPanel("base"));
        overlay = Ref<UiCanvas>(AddPanel("overlay"));
        overlay->coverFor = { base };
        Watch(*base, "base");
    });
    bool overlayEnded = false;
    overlay->Show([&] { overlayEnded = true; });
    // Destroyed straight after Show, before the fade can finish. The 20 frames that follow, about
    // 0.33 seconds, would be ample for the callback to arrive.
    engine::Destroy(overlay->sceneObject());
    app.RunFrames(20);
    EXPECT_EQ(base->coverCount(), 0);
    EXPECT_THAT(journal.Take(), ElementsAre("base cover", "base uncover"));
    EXPECT_FALSE(overlayEnded) << "the destroyed panel's show never completes";
}

// Without a slide rect the panel starts one full width or height away. With one, it starts where
// that rect just clears the panel's resting edge: left is 340 - 640 = -300, right 740 - 540 = 200,
// top 1110 - 955 = 155, bottom 810 - 1005 = -195.
TEST_F(UiCanvasTest, SlideShowsStartAtTheEdgePosition)
{
    struct Case {
        const char* name;
        UiCanvas::SlideAnchor anchor;
        bool withSlideRect;
        Vec2 start;
    };
    // Panel 400 x 300 centred at (540, 960): bottom-left corner (340, 810). Slide rect 100 x 50 centred
    // at (590, 980): corners (540, 955) to (640, 1005).
    const Case cases[] = {
        { "left, own width", UiCanvas::SlideAnchor::Left, false, { -400, 0 } },
        { "right, own width", UiCanvas::SlideAnchor::Right, false, { 400, 0 } },
        { "top, own height", UiCanvas::SlideAnchor::Top, false, { 0, 300 } },
        { "bottom, own height", UiCanvas::SlideAnchor::Bottom, false, { 0, -300 } },
        { "left, slide rect", UiCanvas::SlideAnchor::Left, true, { -300, 0 } },
        { "right, slide rect", UiCanvas::SlideAnchor::Right, true, { 200, 0 } },
        { "top, slide rect", UiCanvas::SlideAnchor::Top, true, { 0, 155 } },
        { "bottom, slide rect", UiCanvas::SlideAnchor::Bottom, true, { 0, -195 } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Ref<UiCanvas> panel;
        Build([&](engine::Transform&) {
            panel = Ref<UiCanvas>(AddPanel("panel"));
            panel->showTypeShow = UiCanvas::ShowType::Slide;
            panel->slideAnchorShow = test.anchor;
            if (test.withSlideRect) {
                // A child of the panel, so it moves along with the slide.
                engine::SceneObject& part = engine::CreateUiObject("part", &panel->transform());
                RectOf(part).setSizeDelta({ 100, 50 });
                RectOf(part).setAnchoredPosition({ 50, 20 });
                panel->slideRect = Ref<engine::RectTransform>(RectOf(part));
            }
        });
        panel->Show();
        // Read before any frame runs, because the panel is moved to its start inside Show.
        const Vec2 start = RectOf(*panel).anchoredPosition();
        EXPECT_NEAR(start.x, test.start.x, 0.01f);
        EXPECT_NEAR(start.y, test.start.y, 0.01f);
        // Lets the slide travel home to (0, 0) before the next case builds its scene.
        app.RunUntil([&] { return RectOf(*panel).anchoredPosition() == Vec2(0, 0); }, 60);
    }
}

// A button message whose text equals the panel's id shows it, and showing moves it behind its
// siblings in order, so it draws on top.
TEST_F(UiCanvasTest, ShowByButtonIdAndLastSibling)
{
    Ref<UiCanvas> panel;
    Build([&](engine::Transform&) {
        panel = Ref<UiCanvas>(AddPanel("panel"));
        panel->id = "SETTINGS";
        panel->showByButtonId = true;
        panel->setAsLastSibling = true;
        // Gives the root a second child; without it the panel would already be last and the index
        // could not change.
        Box(root(), "later sibling", { 100, 100 }, { 10, 10 });
    });
    EXPECT_EQ(panel->transform().siblingIndex(), 0);
    // The attached value plays no part in the match, and the panel is shown by the time Send
    // returns.
    UiButtons::Send("SETTINGS", UiButtons::EventType::CLICK, std::string("any value"));
    EXPECT_TRUE(panel->isShowed());
    EXPECT_EQ(panel->transform().siblingIndex(), 1);
}

// The row moves its panels to the origin, except those whose CANVAS_ROW_AFFECT is off.
TEST_F(UiCanvasTest, CanvasRowPutsAffectedPanelsHome)
{
    Ref<UiCanvas> moved;
    Ref<UiCanvas> kept;
    Build([&](engine::Transform& parent) {
        engine::SceneObject& row = engine::CreateUiObject("row", &parent);
        // Both panels are placed away from the middle at the same point, so the flag is the one
        // difference between them.
        moved = Ref<UiCanvas>(
            PanelObject(row.transform(), "moved", { 1000, 300 }, { 10, 10 }).AddComponent<UiCanvas>());
        kept = Ref<UiCanvas>(
            PanelObject(row.transform(), "kept", { 1000, 300 }, { 10, 10 }).AddComponent<UiCanvas>());
        kept->CANVAS_ROW_AFFECT = false;
        // Added last, after both panels and the flag are in place.
        row.AddComponent<UiCanvasRow>();
    });
    EXPECT_EQ(RectOf(*moved).anchoredPosition(), Vec2(0, 0));
    EXPECT_NE(RectOf(*kept).anchoredPosition(), Vec2(0, 0));
}

} // namespace
} // namespace podium::testing
