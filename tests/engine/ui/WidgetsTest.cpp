/*
 * Drives the ready-made widgets (input field, slider, dropdown, scroll view, scrollbar, text)
 * through injected pointer, wheel, key and text input, and checks their state and callbacks; a
 * last test reads the draw list. The fixture builds a canvas and the pointer router on a 1080 ×
 * 1920 screen, and At places a widget so that tests know which pixels to press. Injected input
 * takes effect when a frame is stepped, so Tap, Type and Press step frames themselves and other
 * tests do so after each move. Callbacks append text to events, which shows both their order and
 * their number.
 */
#include "UiTestSupport.h"
#include "engine/core/Objects.h"
#include "engine/input/Input.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Mask.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace engine {
namespace {

using namespace uitest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::PointerAction;

struct Widgets : ::testing::Test {
    testing::HeadlessApp app;
    Ref<Canvas> canvas;
    Ref<PointerRouter> router;
    // Filled by the callbacks that a test subscribes and never emptied, so a check at the end
    // covers the whole test.
    std::vector<std::string> events;

    void SetUp() override
    {
        Ui::SetScreenSize({ 1080.0f, 1920.0f });
        app.LoadScene([&](Scene&) {
            canvas = Ref<Canvas>(Factory::CreateCanvas());
            router = Ref<PointerRouter>(Factory::CreatePointerRouter());
        });
    }

    // Objects from the factory sit at the canvas centre unless moved.
    template <typename T> T& At(T& widget, Vec2 center)
    {
        // Takes world coordinates, so a widget inside scroll content can be placed by screen pixel
        // too.
        RectOf(widget.sceneObject()).setPosition(Vec3(center, 0.0f));
        return widget;
    }

    void Tap(Vec2 position)
    {
        // Down and Up get a frame each, so the widget sees the press before the release.
        app.InjectPointer(PointerAction::Down, position);
        app.StepFrame();
        app.InjectPointer(PointerAction::Up, position);
        app.StepFrame();
    }

    void Type(std::string_view text)
    {
        app.InjectText(text);
        app.StepFrame();
    }

    void Press(Key key)
    {
        // Down and Up share a frame here, so a key that is already up again by the end of the
        // frame must still act.
        app.InjectKey(key, ButtonAction::Down);
        app.InjectKey(key, ButtonAction::Up);
        app.StepFrame();
    }
};

TEST_F(Widgets, InputFieldFocusesOnClickEditsAndEndsOnEnter)
{
    InputField& field = At(Factory::CreateInputField(canvas->transform(), "field"), { 540, 1500 });
    field.changed.Subscribe([this](const std::string& text) { events.push_back("changed " + text); });
    field.editEnded.Subscribe([this](const std::string& text) { events.push_back("ended " + text); });
    // The callbacks are already subscribed, so the empty event list shows that Notify::No holds
    // them back.
    field.setText("ab", Notify::No);
    EXPECT_THAT(events, IsEmpty());
    EXPECT_EQ(field.textComponent()->text(), "ab");
    EXPECT_FALSE(field.placeholder()->enabled());

    Type("x");
    EXPECT_EQ(field.text(), "ab") << "not focused: typing goes nowhere";
    Tap({ 540, 1500 });
    EXPECT_TRUE(field.isFocused());
    EXPECT_TRUE(Input::textInputActive());
    EXPECT_EQ(field.caretPosition(), 2);
    // Both letters arrive as one text and cause one change. The caret then goes from 4 to 3,
    // Backspace takes the letter before it, and the new one lands at 2. Home and Delete remove the
    // "a". Left and Home change no text and so add no event.
    Type("вд");
    Press(Key::Left);
    Press(Key::Backspace);
    Type("Я");
    Press(Key::Home);
    Press(Key::Delete);
    Press(Key::Enter);
    EXPECT_FALSE(field.isFocused());
    EXPECT_FALSE(Input::textInputActive());
    EXPECT_THAT(
        events, ElementsAre("changed abвд", "changed abд", "changed abЯд", "changed bЯд", "ended bЯд"));
    EXPECT_EQ(field.textComponent()->text(), "bЯд");
}

TEST_F(Widgets, InputFieldUnfocusesOnAPressElsewhere)
{
    InputField& field = At(Factory::CreateInputField(canvas->transform(), "field"), { 540, 1500 });
    field.editEnded.Subscribe([this](const std::string& text) { events.push_back("ended " + text); });
    // Focusing from code selects the field in the router as well, just as a click would, and so a
    // press elsewhere can end it.
    field.Focus();
    EXPECT_TRUE(field.isFocused());
    EXPECT_EQ(router->selected(), &field.sceneObject());
    Tap({ 100, 100 });
    EXPECT_FALSE(field.isFocused());
    // Losing focus ends the edit even though nothing was typed, with the empty text as its value.
    EXPECT_THAT(events, ElementsAre("ended "));
    field.setInteractable(false);
    Tap({ 540, 1500 });
    EXPECT_FALSE(field.isFocused()) << "not interactable";
    // The field itself is interactable again, so only the group added next can be what refuses the
    // tap.
    field.setInteractable(true);
    field.sceneObject().AddComponent<CanvasGroup>().setInteractable(false);
    Tap({ 540, 1500 });
    EXPECT_FALSE(field.isFocused()) << "a group turned interaction off";
}

TEST_F(Widgets, InputFieldFiltersByCharsetValidatorAndMaxLength)
{
    struct Case {
        const char* name;
        Charset charset;
        int32_t maxLength;
        bool upperCase;
        const char* typed;
        const char* result;
    };
    // A maximum length of 0 means no limit. Integer takes a minus only at the front, so "-12-a3.4"
    // leaves "-1234"; decimal takes one point as well, so "-1.2.3x" leaves "-1.23". Alphanumeric
    // covers Cyrillic letters too. A refused character is skipped and the rest of the same text
    // still goes in.
    const Case cases[] = {
        { "any", Charset::Any, 0, false, "a1-.Ж ", "a1-.Ж " },
        { "integer", Charset::Integer, 0, false, "-12-a3.4", "-1234" },
        { "decimal", Charset::Decimal, 0, false, "-1.2.3x", "-1.23" },
        { "alphanumeric", Charset::Alphanumeric, 0, false, "ab 12-Жж!", "ab12Жж" },
        { "max length in code points", Charset::Any, 3, false, "ЖЖЖЖЖ", "ЖЖЖ" },
        { "validator rewrites", Charset::Any, 0, true, "abc", "ABC" },
        { "control characters refused", Charset::Any, 0, false, "a\tb\x7f", "ab" },
    };
    InputField& field = At(Factory::CreateInputField(canvas->transform(), "field"), { 540, 1500 });
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // One field serves the whole table, so the edit of the row before is ended and its text
        // cleared before the rules change.
        field.Unfocus();
        field.setText("", Notify::No);
        field.setCharset(test.charset);
        field.setMaxLength(test.maxLength);
        // Rows without upper-casing set an empty validator, which removes the one left by an
        // earlier row. The lambda gets one code point and returns the one to insert: 'a' is 97 and
        // becomes 65, 'A'.
        field.setValidator(test.upperCase
                ? InputField::Validator([](const std::u32string&, int32_t, char32_t c) {
                      return c >= U'a' && c <= U'z' ? c - 32 : c;
                  })
                : InputField::Validator());
        field.Focus();
        Type(test.typed);
        EXPECT_EQ(field.text(), test.result);
    }
}

TEST_F(Widgets, SliderFollowsPressAndDragAndSetsWithoutNotify)
{
    Slider& slider = At(Factory::CreateSlider(canvas->transform(), "slider", { 400, 40 }), { 540, 500 });
    slider.changed.Subscribe([this](float value) { events.push_back("changed " + std::to_string(value)); });
    slider.setValue(0.5f, Notify::No);
    EXPECT_THAT(events, IsEmpty());
    // The fill shows the value through its right anchor, so half the range is an anchor of 0.5.
    EXPECT_EQ(slider.fillRect()->anchorMax().x, 0.5f);

    // The slider is 400 wide around x = 540 and so runs from 340 to 740; 440 is 100 / 400 = 0.25.
    // The press alone sets the value, before any drag.
    app.InjectPointer(PointerAction::Down, { 440, 500 }); // a quarter of the way along
    app.StepFrame();
    EXPECT_FLOAT_EQ(slider.value(), 0.25f);
    for (float x = 460; x <= 740; x += 40) {
        app.InjectPointer(PointerAction::Move, { x, 500 });
        app.StepFrame();
    }
    app.InjectPointer(PointerAction::Up, { 740, 500 });
    app.StepFrame();
    EXPECT_FLOAT_EQ(slider.value(), 1.0f) << "clamped at the end";
    EXPECT_EQ(events.front(), "changed 0.250000");
    EXPECT_EQ(events.back(), "changed 1.000000");
    // Values set from code are clamped to the range just like those from a drag.
    slider.setValue(2.0f);
    EXPECT_FLOAT_EQ(slider.value(), 1.0f);
}

TEST_F(Widgets, DropdownOpensChoosesAndCloses)
{
    Dropdown& dropdown
        = At(Factory::CreateDropdown(canvas->transform(), "dropdown", { "Один", "Два", "Три" }, { 300, 60 }),
            { 540, 1500 });
    dropdown.changed.Subscribe(
        [this](int32_t value) { events.push_back("changed " + std::to_string(value)); });
    EXPECT_EQ(dropdown.captionText()->text(), "Один");
    // An index past the end becomes the last option, here 2.
    dropdown.setValue(9, Notify::No);
    EXPECT_EQ(dropdown.value(), 2);
    EXPECT_EQ(dropdown.captionText()->text(), "Три");
    // Back to the first option, so that choosing the second one below is a real change and raises
    // the event.
    dropdown.setValue(0, Notify::No);

    Tap({ 540, 1500 });
    // The tap below aims at a row of the open list and would prove nothing if the list were
    // closed.
    ASSERT_TRUE(dropdown.isOpen());
    ASSERT_EQ(dropdown.optionObjects().size(), 3u);
    // The list hangs below the dropdown, one 60 px row per option: "Два" is centred 90 px below its top.
    Tap({ 540, 1470 - 90 });
    EXPECT_FALSE(dropdown.isOpen());
    EXPECT_EQ(dropdown.value(), 1);
    EXPECT_EQ(dropdown.captionText()->text(), "Два");

    Tap({ 540, 1500 });
    ASSERT_TRUE(dropdown.isOpen());
    // Far from the list, so the tap lands on the blocker: the list closes and the value stays.
    Tap({ 100, 100 }); // the blocker
    EXPECT_FALSE(dropdown.isOpen());
    app.StepFrame();
    // One event in all: neither the silent calls nor closing through the blocker raised another.
    EXPECT_THAT(events, ElementsAre("changed 1"));
    EXPECT_EQ(Ui::Raycast({ 100, 100 }).size(), 0u) << "the blocker is gone";
}

TEST_F(Widgets, ScrollRectWheelClampsAndElasticDragSpringsBack)
{
    ScrollRect& scroll
        = At(Factory::CreateScrollView(canvas->transform(), "scroll", { 400, 600 }, true), { 540, 960 });
    // Content of 2000 in a view of 600 leaves 1400 px to scroll, the divisor used below.
    scroll.content()->setSizeDelta({ 0, 2000 });
    scroll.setWheelStep(50);
    scroll.changed.Subscribe([this](Vec2 position) { events.push_back(std::to_string(position.y)); });
    EXPECT_FLOAT_EQ(scroll.scrollPosition().y, 1.0f);

    // The wheel acts on what is under the pointer, so the pointer is moved over the view first.
    app.InjectPointer(PointerAction::Move, { 540, 960 });
    app.InjectWheel(-3);
    app.StepFrame();
    EXPECT_FLOAT_EQ(scroll.content()->anchoredPosition().y, 150.0f) << "a step towards the user scrolls down";
    // Position 1 is the top, so 150 of 1400 px down is 1 - 150 / 1400, about 0.893. The bar's size
    // is the visible share, 0.3.
    EXPECT_NEAR(scroll.verticalScrollbar()->value(), 1.0f - 150.0f / 1400.0f, 1e-5f);
    EXPECT_NEAR(scroll.verticalScrollbar()->size(), 600.0f / 2000.0f, 1e-5f);
    // Ten steps are 500 px, more than the 150 there are to go back.
    app.InjectWheel(10);
    app.StepFrame();
    EXPECT_FLOAT_EQ(scroll.content()->anchoredPosition().y, 0.0f) << "clamped at the top";
    EXPECT_FALSE(events.empty());

    // Pull down past the top by 200 px, let go: the content springs back within a second.
    app.InjectPointer(PointerAction::Down, { 540, 960 });
    app.StepFrame();
    for (float y = 20; y <= 200; y += 20) {
        app.InjectPointer(PointerAction::Move, { 540, 960 - y });
        app.StepFrame();
    }
    EXPECT_LT(scroll.content()->anchoredPosition().y, -10.0f);
    // With the first 20 px taken by the threshold, a drag that followed the pointer exactly would
    // reach -180. Staying short of it shows the resistance past the edge.
    EXPECT_GT(scroll.content()->anchoredPosition().y, -180.0f) << "rubber-banded";
    app.InjectPointer(PointerAction::Up, { 540, 760 });
    app.RunFor(1.0);
    EXPECT_NEAR(scroll.content()->anchoredPosition().y, 0.0f, 0.5f);

    // Value 0 is the bottom, and setting it from code moves the content at once, without a frame
    // in between.
    scroll.verticalScrollbar()->setValue(0.0f);
    EXPECT_NEAR(scroll.content()->anchoredPosition().y, 1400.0f, 1e-2f) << "the scrollbar drives the view";
    EXPECT_NEAR(scroll.scrollPosition().y, 0.0f, 1e-5f);
}

// A field inside a scroll view hands drags on to the view, as the toolkit's fixers do.
class DragForwarder
    : public Cloneable<DragForwarder>
    , public BeginDragHandler
    , public DragHandler
    , public EndDragHandler {
public:
    // Must be set before the first drag, because the handlers use it without a check.
    Ref<ScrollRect> scroll;
    int32_t forwarded { 0 };
    // Begin and end are handed on along with the moves, so the view sees a complete drag and can
    // leave its dragging state.
    void OnBeginDrag(PointerData& pointer) override { scroll->OnBeginDrag(pointer); }
    void OnDrag(PointerData& pointer) override
    {
        ++forwarded;
        scroll->OnDrag(pointer);
    }
    void OnEndDrag(PointerData& pointer) override { scroll->OnEndDrag(pointer); }
};

TEST_F(Widgets, ADragOnAFieldForwardedToTheScrollViewScrollsIt)
{
    ScrollRect& scroll
        = At(Factory::CreateScrollView(canvas->transform(), "scroll", { 400, 600 }), { 540, 960 });
    scroll.setInertia(false);
    scroll.setMovement(MovementType::Clamped);
    scroll.content()->setSizeDelta({ 0, 2000 });
    InputField& field = Factory::CreateInputField(*scroll.content(), "field", { 300, 60 });
    At(field, { 540, 1200 });
    DragForwarder& forwarder = field.sceneObject().AddComponent<DragForwarder>();
    forwarder.scroll = Ref<ScrollRect>(scroll);

    app.InjectPointer(PointerAction::Down, { 540, 1200 });
    app.StepFrame();
    // Five moves of 20 px: the first passes the threshold and is forwarded too, and the other four
    // scroll 80 px. The last ones lie above the view's top edge at 960 + 300 = 1260, yet the drag
    // goes on.
    for (float y = 20; y <= 100; y += 20) {
        app.InjectPointer(PointerAction::Move, { 540, 1200 + y });
        app.StepFrame();
    }
    app.InjectPointer(PointerAction::Up, { 540, 1300 });
    app.StepFrame();
    EXPECT_EQ(forwarder.forwarded, 5) << "the field is the nearest drag handler";
    EXPECT_NEAR(scroll.content()->anchoredPosition().y, 80.0f, 1e-3f);
    EXPECT_FALSE(scroll.isDragging());
}

TEST_F(Widgets, ARowPressedThenDraggedScrollsTheViewAndLosesItsClick)
{
    ScrollRect& scroll
        = At(Factory::CreateScrollView(canvas->transform(), "list", { 400, 600 }), { 540, 960 });
    scroll.setInertia(false);
    scroll.content()->setSizeDelta({ 0, 2000 });
    Journal journal;
    SceneObject& row = Box(*scroll.content(), "row", { 540, 1200 }, { 400, 100 });
    // The recorder handles presses but no drags, so the drag goes to the scroll view above the
    // row.
    Record<ButtonRecorder>(row, journal);

    app.InjectPointer(PointerAction::Down, { 540, 1200 });
    app.StepFrame();
    for (float y = 15; y <= 60; y += 15) {
        app.InjectPointer(PointerAction::Move, { 540, 1200 + y });
        app.StepFrame();
    }
    app.InjectPointer(PointerAction::Up, { 540, 1260 });
    app.StepFrame();
    // Up still reaches the pressed row, but the drag has cancelled the click. There is no exit
    // either: the row moved 45 px along, so the pointer at 1260 is only 15 px above its centre.
    EXPECT_THAT(journal.Take(), ElementsAre("row enter", "row down", "row up"));
    EXPECT_NEAR(scroll.content()->anchoredPosition().y, 45.0f, 1e-3f) << "moved with the pointer after 15 px";
}

TEST_F(Widgets, ACopiedScrollViewDrivesItsOwnScrollbar)
{
    ScrollRect& source
        = At(Factory::CreateScrollView(canvas->transform(), "scroll", { 400, 600 }, true), { 300, 960 });
    source.content()->setSizeDelta({ 0, 2000 });
    // The source's references to its content and scrollbar must become references to the copy's
    // own parts. If they still led to the source, moving one bar would scroll the wrong view.
    ScrollRect& copy = Instantiate(source, &canvas->transform());
    ASSERT_NE(copy.verticalScrollbar(), source.verticalScrollbar());
    ASSERT_EQ(copy.content()->sceneObject().name(), "Content");
    ASSERT_NE(copy.content(), source.content());

    copy.verticalScrollbar()->setValue(0.0f);
    EXPECT_NEAR(copy.content()->anchoredPosition().y, 1400.0f, 1e-2f);
    EXPECT_NEAR(source.content()->anchoredPosition().y, 0.0f, 1e-2f);
    // Half of the 1400 px range is 700, and the copy stays where its own bar put it.
    source.verticalScrollbar()->setValue(0.5f);
    EXPECT_NEAR(source.content()->anchoredPosition().y, 700.0f, 1e-2f);
    EXPECT_NEAR(copy.content()->anchoredPosition().y, 1400.0f, 1e-2f);
}

TEST_F(Widgets, ScrollbarHandleFollowsValueAndDrag)
{
    Scrollbar& bar = At(
        Factory::CreateScrollbar(canvas->transform(), "bar", ScrollbarDirection::BottomToTop, { 20, 400 }),
        { 540, 960 });
    bar.setSize(0.25f);
    bar.setValue(1.0f, Notify::No);
    // The handle covers a quarter of the track and its lower edge travels over the other three: at
    // value 1 it starts at 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(bar.handleRect()->anchorMin().y, 0.75f);
    EXPECT_FLOAT_EQ(bar.handleRect()->anchorMax().y, 1.0f);
    bar.changed.Subscribe([this](float value) { events.push_back(std::to_string(value)); });
    // A press on the track puts the handle's middle there: 250 px into a 400 px track with a 100 px
    // handle is (250 − 50) / 300 of the way.
    app.InjectPointer(PointerAction::Down, { 540, 760 + 250 });
    app.StepFrame();
    EXPECT_NEAR(bar.value(), 200.0f / 300.0f, 1e-4f);
    // 30 px is less than half the handle's 100, so (30 - 50) / 300 falls below zero and is clamped
    // to 0.
    app.InjectPointer(PointerAction::Move, { 540, 760 + 30 });
    app.StepFrame();
    app.InjectPointer(PointerAction::Up, { 540, 760 + 30 });
    app.StepFrame();
    EXPECT_FLOAT_EQ(bar.value(), 0.0f);
    // One event for the press and one for the move; the release changes nothing and stays silent.
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(Widgets, TruncatedTextShowsOnlyTheLinesThatFit)
{
    Text& text = Factory::CreateText(canvas->transform(), "label", "a\nb\nc\nd", 20);
    RectOf(text.sceneObject()).setSizeDelta({ 100, 50 });
    // Lines are 24 tall at size 20, so the box of 50 holds two, but by default the text runs over
    // its box and shows all four.
    EXPECT_EQ(text.visibleLineCount(), 4);
    text.setVerticalOverflow(VerticalOverflow::Truncate);
    EXPECT_EQ(text.visibleLineCount(), 2);
    // The preferred height still covers all four lines, 4 * 24 = 96, so truncating does not change
    // what the text asks for.
    EXPECT_FLOAT_EQ(text.preferredHeight(), 96.0f);
    text.setRichText(false);
    // Read as plain text, the eight characters take 8 * 10 = 80. Turning rich text on again leaves
    // just the "x", without setting the text anew.
    text.setText("<b>x</b>");
    EXPECT_FLOAT_EQ(text.preferredWidth(), 80.0f) << "tags are text while rich text is off";
    text.setRichText(true);
    EXPECT_FLOAT_EQ(text.preferredWidth(), 10.0f);
}

TEST_F(Widgets, DrawListMultipliesGroupAlphaAndClipsToMasks)
{
    SceneObject& panel = Box(canvas->transform(), "panel", { 300, 300 }, { 200, 200 });
    panel.AddComponent<CanvasGroup>().setAlpha(0.5f);
    panel.AddComponent<Mask>();
    // Reaches from x = 100 to 500, past both sides of the panel's 200 to 400, so there is
    // something to clip.
    SceneObject& inner = Box(panel.transform(), "inner", { 300, 300 }, { 400, 50 });
    inner.AddComponent<CanvasGroup>().setAlpha(0.5f);
    inner.GetComponent<Image>()->setColor(Color(1, 1, 1, 0.8f));
    Canvas& hidden = Factory::CreateCanvas("hidden", 5);
    Box(hidden.transform(), "never", { 10, 10 }, { 10, 10 });
    // A disabled canvas adds nothing to the draw list, so its box must not show up in the count
    // below.
    hidden.setEnabled(false);
    // The list is read only after a frame has been stepped with these settings.
    app.StepFrame();

    const auto& items = Ui::drawList();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].object->name(), "panel");
    EXPECT_FLOAT_EQ(items[0].alpha, 0.5f);
    // A mask clips what is below it, not its own object.
    EXPECT_FALSE(items[0].clip.has_value());
    EXPECT_EQ(items[1].object->name(), "inner");
    // Alphas multiply down the tree: 0.5 from the panel's group, 0.5 from the object's own and 0.8
    // from its colour make 0.2.
    EXPECT_FLOAT_EQ(items[1].alpha, 0.5f * 0.5f * 0.8f);
    ASSERT_TRUE(items[1].clip.has_value());
    // The clip is the panel's rectangle, 300 - 100 = 200 for the corner and 200 for each side.
    EXPECT_EQ(*items[1].clip, Rect(200, 200, 200, 200));
}

} // namespace
} // namespace engine
