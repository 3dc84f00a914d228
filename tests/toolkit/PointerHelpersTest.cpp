/*
 * Runs small UI scenes in a headless app, injects mouse and touch input, and checks what the
 * pointer components report and in what order. The fixture's build step loads a scene and runs one
 * frame, so the components have been started before a test sends input. Each injected mouse action
 * takes one further frame, and a tap takes two. Callbacks append lines to a shared journal, and
 * taking the lines empties it, so each comparison covers only what happened since the previous
 * one.
 */
#include "ToolkitTestSupport.h"
#include "engine/core/Objects.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputModule.h"
#include "engine/ui/Mask.h"
#include "toolkit/EnableEvents.h"
#include "toolkit/UiEvents.h"
#include "toolkit/UiGlobalColor.h"
#include "toolkit/UiMaskedTouchVisualizer.h"
#include "toolkit/UiPointerDownHandler.h"

#include <gmock/gmock.h>

namespace podium::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class PointerHelpersTest : public ToolkitTest {
protected:
    // A popup with a button inside, and another box outside it.
    void BuildPopup()
    {
        // Boxes are placed by their centre, so the popup covers 200 to 400 on both axes, the
        // button 275 to 325 and the outside box 750 to 850. The tests pick their tap points from
        // these ranges.
        Build([&](engine::Transform& parent) {
            engine::SceneObject& popup = Box(parent, "popup", { 300, 300 }, { 200, 200 });
            Box(popup.transform(), "inside button", { 300, 300 }, { 50, 50 });
            Box(parent, "elsewhere", { 800, 800 }, { 100, 100 });
            auto& component = popup.AddComponent<UiPointerDownHandler>();
            // Each press is reported twice, first through the plain event and then through the
            // callback that receives the object hit. The journal lines therefore come in pairs, in
            // that order.
            component.onDownInside.Subscribe([this] { journal.Add("inside"); });
            component.onDownOutside.Subscribe([this] { journal.Add("outside"); });
            component.onDownInsideEvent
                = [this](engine::SceneObject* object) { journal.Add("inside " + object->name()); };
            component.onDownOutsideEvent = [this](engine::SceneObject* object) {
                // A press that hits no UI object arrives here with a null object, so the name may
                // be read only after the check.
                journal.Add(std::string("outside ") + (object ? object->name() : "nothing"));
            };
            handler = Ref<UiPointerDownHandler>(component);
        });
    }

    Journal journal;
    Ref<UiPointerDownHandler> handler;
};

TEST_F(PointerHelpersTest, PressesInsideAndOutside)
{
    BuildPopup();
    // The four taps hit, in turn, the button, the popup's own area beside the button, the outside
    // box and empty screen. A child of the popup counts as inside, but the object reported is the
    // child itself.
    Tap({ 300, 300 });
    Tap({ 250, 250 });
    Tap({ 800, 800 });
    Tap({ 600, 100 });
    EXPECT_THAT(journal.Take(),
        ElementsAre("inside", "inside inside button", "inside", "inside popup", "outside",
            "outside elsewhere", "outside", "outside nothing"));
    // The flag describes a press in progress, and the last tap ended with a release.
    EXPECT_FALSE(handler->isTouched());

    // With its own object removed from the handler, the popup's subtree no longer counts as
    // inside. The same tap still hits the button but is now reported as outside.
    handler->RemoveObjects(handler->sceneObject());
    Tap({ 300, 300 });
    EXPECT_THAT(journal.Take(), ElementsAre("outside", "outside inside button"));
}

TEST_F(PointerHelpersTest, OneReportPerTouchSequence)
{
    // Touch input is switched through a static call rather than on this fixture's app, so the test
    // turns it off again on its last line.
    engine::Input::setTouchEnabled(true);
    BuildPopup();
    app.InjectTouch(0, engine::TouchPhase::Down, { 300, 300 });
    app.StepFrame();
    // The second finger lands on the outside box while the first is still down. If each finger
    // were judged alone, this would add an "outside" pair.
    app.InjectTouch(1, engine::TouchPhase::Down, { 800, 800 });
    app.StepFrame();
    EXPECT_THAT(journal.Take(), ElementsAre("inside", "inside inside button"))
        << "a second finger reports nothing";
    // Both fingers have to lift before a new sequence can begin. Only then does the touch with id
    // 2 get a report of its own.
    app.InjectTouch(0, engine::TouchPhase::Up, { 300, 300 });
    app.InjectTouch(1, engine::TouchPhase::Up, { 800, 800 });
    app.RunFrames(2);
    EXPECT_FALSE(handler->isTouched());
    app.InjectTouch(2, engine::TouchPhase::Down, { 800, 800 });
    app.StepFrame();
    EXPECT_THAT(journal.Take(), ElementsAre("outside", "outside elsewhere"));
    engine::Input::setTouchEnabled(false);
}

TEST_F(PointerHelpersTest, AnotherInputModuleReportsNothing)
{
    // The scene is loaded directly because the shared build helper would add a
    // PointerDataInputModule, the very thing this test leaves out. The frame that helper normally
    // runs is stepped by hand below.
    app.LoadScene([&](engine::Scene&) {
        canvas = Ref<engine::Canvas>(engine::Factory::CreateCanvas());
        engine::Factory::CreatePointerRouter();
        auto& component
            = Box(root(), "popup", { 300, 300 }, { 200, 200 }).AddComponent<UiPointerDownHandler>();
        component.onDownInside.Subscribe([this] { journal.Add("inside"); });
        component.onDownOutside.Subscribe([this] { journal.Add("outside"); });
        handler = Ref<UiPointerDownHandler>(component);
    });
    app.StepFrame();
    Tap({ 300, 300 });
    EXPECT_THAT(journal.Take(), IsEmpty());
    EXPECT_FALSE(handler->isTouched());
    // Without that module there is no pointer data to hand out, so the handler answers with null
    // instead of failing.
    EXPECT_EQ(handler->PointerData(), nullptr);
}

TEST_F(PointerHelpersTest, PointerDataInputModuleHandsOutWithoutCreating)
{
    Build([](engine::Transform&) {});
    PointerDataInputModule* module = PointerDataInputModule::Current();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->GetPointerEventData(7), nullptr);
    EXPECT_EQ(module->GetPointerEventData(7), nullptr) << "asking does not create";
    // A mouse move is enough to create the data stored under id -1. No press is needed, and the
    // stored position is the injected screen point.
    Mouse(PointerAction::Move, { 20, 30 });
    ASSERT_NE(module->GetPointerEventData(-1), nullptr);
    EXPECT_EQ(module->GetPointerEventData(-1)->position, Vec2(20, 30));
}

TEST_F(PointerHelpersTest, UiEventsRepublishesATap)
{
    Build([&](engine::Transform& parent) {
        auto& events = Box(parent, "surface", { 300, 300 }, { 200, 200 }).AddComponent<UiEvents>();
        events.onPointerEnter.Subscribe([this](engine::PointerData&) { journal.Add("enter"); });
        events.onPointerExit.Subscribe([this](engine::PointerData&) { journal.Add("exit"); });
        events.onPointerDown.Subscribe([this](engine::PointerData&) { journal.Add("down"); });
        events.onPointerUp.Subscribe([this](engine::PointerData&) { journal.Add("up"); });
        events.onPointerClick.Subscribe([this](engine::PointerData&) { journal.Add("click"); });
        events.onSelect.Subscribe([this] { journal.Add("select"); });
        events.onDeselect.Subscribe([this] { journal.Add("deselect"); });
        // EnableEvents sits on the same object as UiEvents, so switching that object off later
        // triggers it. Its callbacks are subscribed after the component is added, yet "enabled" is
        // still recorded, because enabling happens once the build callback has moved on.
        auto& enable = events.sceneObject().AddComponent<EnableEvents>();
        enable.onEnable.Subscribe([this] { journal.Add("enabled"); });
        enable.onDisable.Subscribe([this] { journal.Add("disabled"); });
    });
    EXPECT_THAT(journal.Take(), ElementsAre("enabled"));
    Tap({ 300, 300 });
    // The second tap lands on empty screen. It gives the surface its exit and its deselect, and no
    // down, up or click.
    Tap({ 900, 900 });
    EXPECT_THAT(journal.Take(), ElementsAre("enter", "select", "down", "up", "click", "exit", "deselect"));
    // The disable event is raised during this call, with no frame in between. The pointer left and
    // the selection ended earlier, so nothing else is recorded.
    engine::FindFirst<UiEvents>()->sceneObject().setActive(false);
    EXPECT_THAT(journal.Take(), ElementsAre("disabled"));
}

TEST_F(PointerHelpersTest, RipplesGrowFadeAndGo)
{
    Ref<UiMaskedTouchVisualizer> visualizer;
    Build([&](engine::Transform& parent) {
        engine::SceneObject& surface = Box(parent, "surface", { 300, 300 }, { 300, 100 });
        engine::SceneObject& ripple = Box(parent, "ripple", { 0, 0 }, { 0, 0 });
        // Boxes catch hits by default. That is switched off on the template so that copies lying
        // over the surface do not take the presses meant for it.
        ripple.GetComponent<engine::Graphic>()->setHitTestable(false);
        ripple.setActive(false);
        auto& component = surface.AddComponent<UiMaskedTouchVisualizer>();
        component.rippleTemplate = Ref<engine::SceneObject>(ripple);
        component.color = engine::Color::Red();
        visualizer = Ref<UiMaskedTouchVisualizer>(component);
    });
    app.StepFrame();
    // The test adds no Mask itself, so finding one shows that the visualizer supplies it.
    EXPECT_NE(visualizer->GetComponent<engine::Mask>(), nullptr);
    // The surface is 300 by 100, and 600 is twice its longer side. A ripple centred on the left
    // edge, with a radius of 300, still reaches the right edge.
    EXPECT_FLOAT_EQ(visualizer->rippleSize(), 600.0f);
    Tap({ 250, 300 });
    Tap({ 350, 300 });
    // Two taps take four frames, about 0.07 s, so neither ripple has finished fading. The template
    // is a sibling of the surface and does not add to this count.
    EXPECT_EQ(visualizer->transform().childCount(), 2) << "one ripple per press";
    engine::RectTransform& first = RectOf(visualizer->transform().GetChild(0).sceneObject());
    EXPECT_FLOAT_EQ(first.position().x, 350.0f) << "the latest ripple goes first";
    app.RunFor(0.3);
    EXPECT_EQ(visualizer->transform().childCount(), 0) << "each ripple is destroyed after its fade";
}

TEST_F(PointerHelpersTest, GlobalColorReleaseWithoutHoverReturnsToNormal)
{
    auto palette = std::make_shared<GlobalColorData>();
    palette->colors = { { "normal", engine::Color::Gray() }, { "down", engine::Color::Red() } };
    Ref<engine::Graphic> graphic;
    Build([&](engine::Transform& parent) {
        engine::SceneObject& object = Box(parent, "label", { 300, 300 }, { 100, 100 });
        auto& color = object.AddComponent<UiGlobalColor>();
        color.data = palette;
        color.id = "normal";
        // The override replaces only the alpha: the palette's gray keeps its 0.5 colour channels
        // and ends up with alpha 0.5.
        color.cusomAlpha = 0.5f;
        color.onDown = true;
        color.idDown = "down";
        graphic = Ref<engine::Graphic>(object.GetComponent<engine::Graphic>());
    });
    EXPECT_EQ(graphic->color(), engine::Color(0.5f, 0.5f, 0.5f, 0.5f))
        << "the alpha override replaces the palette's";
    Mouse(PointerAction::Move, { 300, 300 });
    Mouse(PointerAction::Down, { 300, 300 });
    // The change to the pressed colour takes time, so the test lets it finish. The result is plain
    // red, which shows that the alpha override is not applied to the pressed colour.
    app.RunFor(0.2);
    EXPECT_EQ(graphic->color(), engine::Color::Red());
    // The pointer is still over the label when it is released. No hover colour is switched on
    // here, so the label goes back to its normal colour.
    Mouse(PointerAction::Up, { 300, 300 });
    app.RunFor(0.2);
    EXPECT_EQ(graphic->color(), engine::Color(0.5f, 0.5f, 0.5f, 0.5f));
}

} // namespace
} // namespace podium::testing
