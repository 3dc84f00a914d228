/*
 * Drives a headless app with injected mouse, touch and wheel input and compares the lines that
 * recording handlers leave in a journal with the calls expected, in order. Build comes first in
 * each test: it makes the scene, runs a frame and empties the journal. Input takes effect when a
 * frame is stepped, and journal.Take() hands over the lines so far and starts afresh, so a check
 * covers only what happened since the last Take. Hit order, masks and world-space canvases are
 * checked by asking Ui::Raycast directly.
 */
#include "UiTestSupport.h"
#include "engine/core/Objects.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputModule.h"
#include "engine/ui/Mask.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/Raycaster.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace engine {
namespace {

using namespace uitest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::PointerAction;

struct Routing : ::testing::Test {
    testing::HeadlessApp app;
    Journal journal;
    Ref<Canvas> canvas;
    Ref<PointerRouter> router;

    void SetUp() override { Ui::SetScreenSize({ 1080.0f, 1920.0f }); }

    // Builds the canvas and router, then the test's objects.
    void Build(const std::function<void(Transform& root)>& build)
    {
        app.LoadScene([&](Scene&) {
            canvas = Ref<Canvas>(Factory::CreateCanvas());
            router = Ref<PointerRouter>(Factory::CreatePointerRouter());
            build(canvas->transform());
        });
        // This frame and the Take after it clear away whatever building the scene noted, so a test
        // sees only what its own input causes.
        app.StepFrame();
        journal.Take();
    }

    // One action per frame. A test that needs two actions in the same frame injects them straight
    // into the app.
    void Mouse(PointerAction action, Vec2 position)
    {
        app.InjectPointer(action, position);
        app.StepFrame();
    }
};

TEST_F(Routing, MouseClickInsideAndReleaseOutside)
{
    Build([&](Transform& root) {
        Record<ButtonRecorder>(Box(root, "button", { 200, 200 }, { 100, 100 }), journal);
    });
    struct Case {
        const char* name;
        Vec2 release;
        std::vector<std::string> expected;
    };
    // The box covers 150 to 250 on both axes, so (210, 190) is still inside it. When the release
    // lies outside, the button gets its exit on the move and still gets up, because the press
    // belongs to it, but no click.
    const Case cases[] = {
        { "release inside", { 210, 190 }, { "button down", "button up", "button click" } },
        { "release outside", { 500, 500 }, { "button down", "button exit", "button up" } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Hovering first puts the enter line into the journal, to be thrown away, so each case
        // begins with the down line.
        Mouse(PointerAction::Move, { 200, 200 });
        journal.Take();
        Mouse(PointerAction::Down, { 200, 200 });
        Mouse(PointerAction::Move, test.release);
        Mouse(PointerAction::Up, test.release);
        EXPECT_EQ(journal.Take(), test.expected);
        Mouse(PointerAction::Move, { 900, 900 });
        journal.Take();
    }
}

TEST_F(Routing, LeavingAndComingBackBeforeTheReleaseStillClicks)
{
    Build([&](Transform& root) {
        Record<ButtonRecorder>(Box(root, "button", { 200, 200 }, { 100, 100 }), journal);
    });
    Mouse(PointerAction::Down, { 200, 200 });
    Mouse(PointerAction::Move, { 400, 400 });
    // The click needs the press and the release to find the same button; the trip to (400, 400)
    // shows up as an exit and a second enter, and cancels nothing.
    Mouse(PointerAction::Move, { 205, 205 });
    Mouse(PointerAction::Up, { 205, 205 });
    EXPECT_THAT(journal.Take(),
        ElementsAre(
            "button enter", "button down", "button exit", "button enter", "button up", "button click"));
}

TEST_F(Routing, TouchTapIsEnterDownUpClickExit)
{
    Input::setTouchEnabled(true);
    Build([&](Transform& root) {
        Record<ButtonRecorder>(Box(root, "button", { 200, 200 }, { 100, 100 }), journal);
    });
    // A finger brings no hover before it lands and none after it lifts, so enter comes with the
    // down and exit follows the up. The mouse, by contrast, stays over the button after a click.
    app.InjectTouch(3, TouchPhase::Down, { 200, 200 });
    app.StepFrame();
    EXPECT_THAT(journal.Take(), ElementsAre("button enter", "button down"));
    app.InjectTouch(3, TouchPhase::Up, { 200, 200 });
    app.StepFrame();
    EXPECT_THAT(journal.Take(), ElementsAre("button up", "button click", "button exit"));
    // Touch is a global switch on Input, so it is put back for the tests that run afterwards.
    Input::setTouchEnabled(false);
}

TEST_F(Routing, AFingerThatVanishesWhileDownIsLetGo)
{
    Input::setTouchEnabled(true);
    Build([&](Transform& root) {
        Record<ButtonRecorder>(Box(root, "button", { 200, 200 }, { 100, 100 }), journal);
    });
    app.InjectTouch(1, TouchPhase::Down, { 200, 200 });
    app.StepFrame();
    Input::setTouchEnabled(false); // the finger is gone from one frame to the next, with no Up
    app.StepFrame();
    // Up without a click: a lost finger ends the press but does not count as a tap.
    EXPECT_THAT(journal.Take(), ElementsAre("button enter", "button down", "button up", "button exit"));
    EXPECT_FALSE(router->inputModule()->LookupPointerData(1)->pressed);
}

TEST_F(Routing, MousePressAndReleaseInOneFrameMakeTheWholeSequence)
{
    Build([&](Transform& root) {
        Record<ButtonRecorder>(Box(root, "button", { 200, 200 }, { 100, 100 }), journal);
    });
    // Both actions wait for the same step and are handled in order; looking just at the button
    // state when the frame runs would lose the click.
    app.InjectPointer(PointerAction::Down, { 200, 200 });
    app.InjectPointer(PointerAction::Up, { 200, 200 });
    app.StepFrame();
    EXPECT_THAT(journal.Take(), ElementsAre("button enter", "button down", "button up", "button click"));
}

TEST_F(Routing, DownAndClickBubbleToTheNearestHandler)
{
    Build([&](Transform& root) {
        SceneObject& row = Box(root, "row", { 300, 300 }, { 400, 100 });
        Record<ClickRecorder>(row, journal);
        Box(row.transform(), "icon", { 150, 300 }, { 50, 50 }); // no handlers: events go up to the row
    });
    Mouse(PointerAction::Down, { 150, 300 });
    Mouse(PointerAction::Up, { 150, 300 });
    // No Down handler: the nearest Click handler is the press target and gets Up too.
    EXPECT_THAT(journal.Take(), ElementsAre("row up", "row click"));
}

TEST_F(Routing, DragInAScrollViewTakesTheClickFromTheRow)
{
    Build([&](Transform& root) {
        SceneObject& list = Box(root, "list", { 500, 800 }, { 600, 800 });
        Record<DragRecorder>(list, journal);
        Record<ButtonRecorder>(Box(list.transform(), "row", { 500, 800 }, { 600, 100 }), journal);
    });
    struct Case {
        const char* name;
        std::vector<Vec2> moves;
        std::vector<std::string> expected;
    };
    // In the drag case the first 5 px do nothing. At 830, 30 px from the press, the drag begins:
    // the row gets up at once and so loses its click, then the list gets its first drag. At 860
    // the pointer is past the row's edge at 850, hence the exit. The second case ends 8 px from
    // the press, which is not yet a drag, so the click stands.
    const Case cases[] = {
        { "a drag past the threshold", { { 500, 805 }, { 500, 830 }, { 500, 860 } },
            { "row down", "list potential drag", "list begin drag", "row up", "list drag", "row exit",
                "list drag", "list end drag" } },
        { "a wobble under the threshold", { { 503, 805 }, { 500, 808 } },
            { "row down", "list potential drag", "row up", "row click" } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Mouse(PointerAction::Move, { 500, 800 });
        journal.Take();
        Mouse(PointerAction::Down, { 500, 800 });
        for (Vec2 move : test.moves)
            Mouse(PointerAction::Move, move);
        Mouse(PointerAction::Up, test.moves.back());
        EXPECT_EQ(journal.Take(), test.expected);
    }
}

TEST_F(Routing, EnterAndExitFollowTheHoverChainDeepestFirst)
{
    Build([&](Transform& root) {
        SceneObject& panel = Box(root, "panel", { 400, 400 }, { 400, 200 });
        Record<HoverRecorder>(panel, journal);
        Record<HoverRecorder>(Box(panel.transform(), "a", { 300, 400 }, { 100, 100 }), journal);
        Record<HoverRecorder>(Box(panel.transform(), "b", { 500, 400 }, { 100, 100 }), journal);
    });
    struct Step {
        Vec2 to;
        std::vector<std::string> expected;
    };
    // Each step starts where the one before ended, so their order matters. From a to b the panel
    // is in both hover chains and gets nothing. (400, 400) is in the gap between a, which ends at
    // 350, and b, which starts at 450, but still on the panel, so only b exits.
    const Step steps[] = {
        { { 300, 400 }, { "a enter", "panel enter" } },
        { { 500, 400 }, { "a exit", "b enter" } },
        { { 400, 400 }, { "b exit" } },
        { { 500, 400 }, { "b enter" } },
        { { 900, 900 }, { "b exit", "panel exit" } },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.to.x));
        Mouse(PointerAction::Move, step.to);
        EXPECT_EQ(journal.Take(), step.expected);
    }
}

TEST_F(Routing, TapsReachWhatLiesBehindAnInactiveLayer)
{
    Ref<SceneObject> frontPanel;
    Ref<Canvas> frontCanvas;
    Build([&](Transform& root) {
        Record<ButtonRecorder>(Box(root, "back", { 300, 300 }, { 200, 200 }), journal);
        Canvas& front = Factory::CreateCanvas("Front", 1);
        frontCanvas = Ref<Canvas>(front);
        // Covers the whole screen on the canvas in front, so the tap at (300, 300) reaches back
        // only when a case takes this layer out of the way.
        SceneObject& panel = Box(front.transform(), "front", { 540, 960 }, { 1080, 1920 });
        Record<ButtonRecorder>(panel, journal);
        frontPanel = Ref<SceneObject>(panel);
    });
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* clicked;
    };
    const Case cases[] = {
        { "front canvas on top", [] {}, "front" },
        { "front canvas disabled", [&] { frontCanvas->setEnabled(false); }, "back" },
        { "front group does not block",
            [&] { frontPanel->AddComponent<CanvasGroup>().setBlocksPointer(false); }, "back" },
        { "front raycaster disabled", [&] { frontCanvas->GetComponent<Raycaster>()->setEnabled(false); },
            "back" },
        { "graphic not hit-testable", [&] { frontPanel->GetComponent<Image>()->setHitTestable(false); },
            "back" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Undoes what the case before changed, so each case tests one obstacle alone.
        frontCanvas->setEnabled(true);
        frontCanvas->GetComponent<Raycaster>()->setEnabled(true);
        frontPanel->GetComponent<Image>()->setHitTestable(true);
        // A group left over from its own case would let later taps through and hide whether they
        // pass for their own reason, so it is gone before arrange runs.
        if (auto* group = frontPanel->GetComponent<CanvasGroup>())
            DestroyImmediate(*group);
        test.arrange();
        Mouse(PointerAction::Down, { 300, 300 });
        Mouse(PointerAction::Up, { 300, 300 });
        std::vector<std::string> lines = journal.Take();
        // Other lines such as enter, down and up come along, so only the click is looked for; the
        // count after it makes sure the tap did not go to both layers.
        EXPECT_THAT(lines, ::testing::Contains(std::string(test.clicked) + " click"));
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                      [](const std::string& line) { return line.ends_with("click"); }),
            1);
        Mouse(PointerAction::Move, { 1000, 1800 });
        journal.Take();
    }
}

TEST_F(Routing, RaycastOrderAndMaskClipping)
{
    Build([&](Transform& root) {
        SceneObject& under = Box(root, "under", { 300, 300 }, { 200, 200 });
        // over is a later sibling of under and so lies above under's child as well, as the first
        // check below shows.
        Box(root, "over", { 300, 300 }, { 100, 100 });
        Box(under.transform(), "child", { 300, 300 }, { 50, 50 });
        SceneObject& masked = Box(root, "mask", { 800, 300 }, { 100, 100 });
        masked.AddComponent<Mask>();
        Box(masked.transform(), "wide", { 800, 300 }, { 400, 100 });
        SceneObject& turned = Box(root, "turned", { 600, 1200 }, { 200, 20 });
        // Turned by 90 degrees the bar spans 590 to 610 on x and 1100 to 1300 on y. Unturned, it
        // would have been hit at (690, 1200).
        turned.transform().setLocalEuler({ 0, 0, 90 });
        SceneObject& diamond = Box(root, "diamond", { 300, 1500 }, { 100, 100 });
        diamond.transform().setLocalEuler({ 0, 0, 45 });
        diamond.AddComponent<Mask>();
        diamond.GetComponent<Image>()->setHitTestable(false);
        Box(diamond.transform(), "big", { 300, 1500 }, { 300, 300 });
    });
    auto names = [](Vec2 point) {
        std::vector<std::string> result;
        for (const UiHit& hit : Ui::Raycast(point))
            result.push_back(hit.object->name());
        return result;
    };
    EXPECT_THAT(names({ 300, 300 }), ElementsAre("over", "child", "under"));
    EXPECT_THAT(names({ 800, 300 }), ElementsAre("wide", "mask"));
    EXPECT_THAT(names({ 950, 300 }), IsEmpty()) << "the mask clips its child's hit area";
    EXPECT_THAT(names({ 600, 1290 }), ElementsAre("turned")) << "rotation counts";
    EXPECT_THAT(names({ 690, 1200 }), IsEmpty());
    // A mask clips to the screen bounding box of its rect (±70.7 px for this turned square).
    EXPECT_THAT(names({ 360, 1560 }), ElementsAre("big")) << "outside the diamond, inside its box";
    EXPECT_THAT(names({ 380, 1500 }), IsEmpty());
}

TEST_F(Routing, WorldSpaceCanvasesAreHitThroughTheirEventCamera)
{
    Ref<Camera> camera;
    Ref<Canvas> world;
    Build([&](Transform&) {
        camera = Ref<Camera>(Scene::Current().CreateObject("camera").AddComponent<Camera>());
        SceneObject& board = CreateUiObject("board");
        Canvas& canvas = board.AddComponent<Canvas>();
        canvas.setSpace(CanvasSpace::World);
        board.AddComponent<Raycaster>();
        RectOf(board).setSizeDelta({ 10, 10 });
        board.transform().setPosition({ 0, 0, 10 });
        world = Ref<Canvas>(canvas);
        SceneObject& panel = CreateUiObject("panel", &board.transform());
        RectOf(panel).setSizeDelta({ 4, 4 });
        panel.AddComponent<Image>();
    });
    // (1, 1) lies on the 4 x 4 panel, (3, 0) beside it but still on the 10 x 10 board, which has
    // no graphic and so takes no hit. Both screen points are worked out before the camera turns,
    // so the last check asks for the very same point again.
    Vec2 inside = camera->WorldToScreen({ 1.0f, 1.0f, 10.0f }).xy();
    Vec2 outside = camera->WorldToScreen({ 3.0f, 0.0f, 10.0f }).xy();
    EXPECT_TRUE(Ui::Raycast(inside).empty()) << "no event camera yet";
    world->setEventCamera(camera.get());
    auto hits = Ui::Raycast(inside);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].object->name(), "panel");
    EXPECT_TRUE(Ui::Raycast(outside).empty());
    camera->transform().setLocalEuler({ 0, 180, 0 }); // looking away: the canvas is behind it
    EXPECT_TRUE(Ui::Raycast(inside).empty());
}

TEST_F(Routing, PressSelectsTheNearestSelectableAndPointerDataCanBeReadBack)
{
    class Selectee
        : public JournalComponent
        , public SelectHandler
        , public DeselectHandler {
    public:
        void OnSelect() override { Note("select"); }
        void OnDeselect() override { Note("deselect"); }
    };
    Build([&](Transform& root) {
        Record<Selectee>(Box(root, "first", { 200, 200 }, { 100, 100 }), journal);
        Record<Selectee>(Box(root, "second", { 400, 200 }, { 100, 100 }), journal);
    });
    InputModule* module = router->inputModule();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->LookupPointerData(4), nullptr);
    EXPECT_EQ(module->LookupPointerData(4), nullptr) << "looking up never creates";

    Mouse(PointerAction::Down, { 200, 210 });
    // -1 is the id of the mouse, here and in the wheel test; its data is there once a mouse action
    // has been routed.
    PointerData* mouse = module->LookupPointerData(-1);
    ASSERT_NE(mouse, nullptr);
    EXPECT_EQ(mouse->pressPosition, Vec2(200, 210));
    EXPECT_TRUE(mouse->pressed);
    Mouse(PointerAction::Up, { 200, 210 });
    Mouse(PointerAction::Down, { 400, 200 });
    Mouse(PointerAction::Up, { 400, 200 });
    // Pressing empty space clears the selection. No release comes after it, so the selection
    // follows the press and not the click.
    Mouse(PointerAction::Down, { 900, 900 });
    EXPECT_THAT(
        journal.Take(), ElementsAre("first select", "first deselect", "second select", "second deselect"));
    EXPECT_EQ(router->selected(), nullptr);
}

TEST_F(Routing, WheelGoesToTheScrollHandlerUnderTheMouse)
{
    Build([&](Transform& root) {
        SceneObject& list = Box(root, "list", { 500, 800 }, { 600, 800 });
        Record<DragRecorder>(list, journal);
        Box(list.transform(), "row", { 500, 800 }, { 600, 100 });
    });
    Mouse(PointerAction::Move, { 500, 800 });
    // The wheel is injected without a position: it goes to what lies under the mouse, and the row,
    // having no scroll handler, passes it up to the list.
    app.InjectWheel(2);
    app.StepFrame();
    EXPECT_THAT(journal.Take(), ElementsAre("list scroll"));
    EXPECT_EQ(router->inputModule()->LookupPointerData(-1)->scrollDelta, Vec2(0, 2));
}

TEST_F(Routing, AHandlerThatDestroysItsObjectEndsTheSequenceCleanly)
{
    class Closer
        : public JournalComponent
        , public PointerDownHandler
        , public PointerUpHandler
        , public PointerClickHandler {
    public:
        void OnPointerDown(PointerData&) override { Note("down"); }
        void OnPointerUp(PointerData&) override { Note("up"); }
        void OnPointerClick(PointerData&) override
        {
            Note("click");
            // Destroys the object that owns this handler while its click is still being delivered,
            // so nothing of the object may be used after this line.
            DestroyImmediate(sceneObject());
        }
    };
    Build([&](Transform& root) { Record<Closer>(Box(root, "dialog", { 200, 200 }, { 100, 100 }), journal); });
    Mouse(PointerAction::Down, { 200, 200 });
    Mouse(PointerAction::Up, { 200, 200 });
    // The extra frames make the router carry on after the object it last hovered and pressed is
    // gone; an exception from that would show in the log.
    app.RunFrames(2);
    EXPECT_THAT(journal.Take(), ElementsAre("dialog down", "dialog up", "dialog click"));
    EXPECT_EQ(app.log().Count(LogKind::Exception), 0);
}

} // namespace
} // namespace engine
