/*
 * Drives four input field and scrolling helpers through a running app: a test builds a small
 * scene, injects input where it needs some, steps frames and then looks at the components. The
 * lambda given to Build stores the created component in a Ref declared outside it, which is how
 * the test reaches it afterwards. Type and Press step a frame after each injection, so their
 * effect can be checked right after the call.
 */
#include "ToolkitTestSupport.h"
#include "engine/input/Input.h"
#include "engine/ui/Fitters.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "toolkit/AutoWidthInputField.h"
#include "toolkit/InputFieldEnabler.h"
#include "toolkit/ScrollElementVisibility.h"
#include "toolkit/ScrollInputFieldFixer.h"

#include <gmock/gmock.h>

namespace podium::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class InputHelpersTest : public ToolkitTest {
protected:
    void Type(std::string_view text)
    {
        app.InjectText(text);
        app.StepFrame();
    }
    // Down and up go in separate frames, so the release is not handled in the same step as the
    // press.
    void Press(engine::Key key)
    {
        app.InjectKey(key, engine::ButtonAction::Down);
        app.StepFrame();
        app.InjectKey(key, engine::ButtonAction::Up);
        app.StepFrame();
    }

    // Collects the reports of the enabler. Take hands over the entries and empties it, so each
    // check sees only what happened since the last one.
    Journal journal;
};

TEST_F(InputHelpersTest, EnablerReportsOnlyTheEmptyToFilledTransitions)
{
    Ref<engine::InputField> field;
    Build([&](engine::Transform& parent) {
        engine::InputField& input = engine::Factory::CreateInputField(parent, "phone");
        RectOf(input).setPosition({ 300, 300, 0 });
        input.sceneObject().AddComponent<InputFieldEnabler>().onEnable.Subscribe(
            [this](bool filled) { journal.Add(filled ? "true" : "false"); });
        field = Ref<engine::InputField>(input);
    });
    app.StepFrame();
    EXPECT_THAT(journal.Take(), IsEmpty()) << "an empty field at start reports nothing";
    Tap({ 300, 300 });
    ASSERT_TRUE(field->isFocused());
    Type("7");
    Type("9");
    EXPECT_THAT(journal.Take(), ElementsAre("true"));
    // Deletes the 9; the 7 remains, so the field is still filled and no report is due. The next
    // Backspace empties it.
    Press(engine::Key::Backspace);
    EXPECT_THAT(journal.Take(), IsEmpty());
    Press(engine::Key::Backspace);
    EXPECT_THAT(journal.Take(), ElementsAre("false"));
}

TEST_F(InputHelpersTest, AutoWidthFieldFollowsItsText)
{
    Ref<engine::InputField> field;
    Build([&](engine::Transform& parent) {
        engine::InputField& input = engine::Factory::CreateInputField(parent, "name");
        input.sceneObject().AddComponent<engine::SizeFitter>();
        input.sceneObject().AddComponent<AutoWidthInputField>();
        field = Ref<engine::InputField>(input);
    });
    app.StepFrame();
    const float emptyWidth = RectOf(*field).size().x;
    // No frame runs between the new text and the width read below, so the width must be current
    // right after setText.
    field->setText("a rather long name");
    const float longWidth = RectOf(*field).size().x;
    // Headless metrics: 0.5 × font size per code point, plus the text child's insets of 10 each side.
    const float fontSize = field->textComponent()->fontSize();
    // The text has 18 characters, spaces included, so the width is 9 times the font size plus 20.
    EXPECT_FLOAT_EQ(longWidth, 18 * 0.5f * fontSize + 20);
    EXPECT_GT(longWidth, emptyWidth);
    EXPECT_FLOAT_EQ(
        RectOf(*field).size().y, engine::Layout::Preferred(RectOf(*field), engine::Axis::Vertical));
}

TEST_F(InputHelpersTest, ADragOnAProtectedFieldScrollsAndATapOpensTheKeyboard)
{
    Ref<engine::ScrollRect> scroll;
    Ref<engine::InputField> field;
    Build([&](engine::Transform& parent) {
        engine::ScrollRect& view = engine::Factory::CreateScrollView(parent, "view", { 400, 600 });
        RectOf(view).setPosition({ 540, 960, 0 });
        engine::RectTransform* content = view.content();
        // The content is far taller than the 600-high view, so the drag has room to scroll.
        content->setSizeDelta({ 0, 2000 });
        engine::InputField& input = engine::Factory::CreateInputField(*content, "field", { 300, 60 });
        input.sceneObject().AddComponent<ScrollInputFieldFixer>();
        RectOf(input).setPosition({ 540, 800, 0 });
        scroll = Ref<engine::ScrollRect>(view);
        field = Ref<engine::InputField>(input);
    });
    app.StepFrame();
    const Vec2 start = scroll->content()->anchoredPosition();
    Mouse(PointerAction::Down, { 540, 800 });
    // Ten moves of 20 carry the pointer from y 800 to 1000. Of these 200 units the content must
    // follow by more than 50.
    for (int step = 1; step <= 10; ++step)
        Mouse(PointerAction::Move, { 540, 800.0f + 20.0f * static_cast<float>(step) });
    Mouse(PointerAction::Up, { 540, 1000 });
    EXPECT_GT(scroll->content()->anchoredPosition().y, start.y + 50) << "the drag scrolled the view";
    EXPECT_FALSE(field->isFocused()) << "a drag never opens the keyboard";
    // After the drag the field is still disabled; the tap below is what enables and focuses it.
    EXPECT_FALSE(field->enabled());

    scroll->Stop();
    app.StepFrame();
    // The drag moved the field along with the content, so the tap aims at its present center
    // rather than at 540, 800.
    const Vec2 fieldCenter = RectOf(*field).WorldBoundingRect().center();
    Tap(fieldCenter);
    EXPECT_TRUE(field->enabled());
    EXPECT_TRUE(field->isFocused());
}

// The left edge counts as inside, the right and top edges do not: a 100-wide element centered at x
// 290 ends at 340 and is visible, one at 790 starts at 740 and is not. The 1000-square element
// spans x 40..1040 and y 460..1460, so it covers the whole view yet has no corner inside and
// counts as unseen.
TEST_F(InputHelpersTest, VisibilityCountsCornersInsideTheViewport)
{
    struct Case {
        const char* name;
        Vec2 center;
        Vec2 size;
        bool visible;
    };
    // The viewport covers x 340..740, y 660..1260.
    const Case cases[] = {
        { "inside", { 540, 960 }, { 100, 100 }, true },
        { "a corner on the left edge", { 290, 960 }, { 100, 100 }, true },
        { "left corners on the right edge", { 790, 960 }, { 100, 100 }, false },
        { "bottom corners on the top edge", { 540, 1310 }, { 100, 100 }, false },
        { "larger than the view, corners outside", { 540, 960 }, { 1000, 1000 }, false },
        { "far away", { 100, 100 }, { 50, 50 }, false },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Ref<ScrollElementVisibility> visibility;
        std::vector<bool> reports;
        Build([&](engine::Transform& parent) {
            engine::ScrollRect& view = engine::Factory::CreateScrollView(parent, "view", { 400, 600 });
            RectOf(view).setPosition({ 540, 960, 0 });
            engine::SceneObject& element = engine::CreateUiObject("element", view.content());
            RectOf(element).setSizeDelta(test.size);
            RectOf(element).setPosition(engine::Vec3(test.center, 0));
            auto& component = element.AddComponent<ScrollElementVisibility>();
            component.onVisibilityChanged = [&reports](bool visible) { reports.push_back(visible); };
            visibility = Ref<ScrollElementVisibility>(component);
        });
        app.RunFrames(2);
        EXPECT_EQ(visibility->isVisible(), test.visible);
        // Two frames ran, yet a visible element gives exactly one true: reports mark changes, not
        // the state of each frame.
        EXPECT_EQ(reports, test.visible ? std::vector<bool> { true } : std::vector<bool> {})
            << "an element that starts unseen reports nothing";
    }
}

} // namespace
} // namespace podium::testing
