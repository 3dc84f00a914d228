/*
 * Exercises UiButton, its variants and the UiButtons registry with injected pointer input and with
 * direct calls. A press travels from the button to listeners registered under its id and also to
 * the button's own events, and the journal records the order in which they ran. Every event
 * carries a user value, which is written out with its type so that a text and a number cannot be
 * confused. Registry listeners are attached after the scene is built, because the subscriber they
 * belong to is created by that build.
 */
#include "toolkit/UiButton.h"

#include "ToolkitTestSupport.h"
#include "engine/core/Objects.h"
#include "engine/media/Audio.h"
#include "engine/media/SoundClip.h"
#include "engine/media/SoundListener.h"
#include "engine/ui/Graphic.h"
#include "toolkit/UiHiddenButton.h"
#include "toolkit/UiPlayPauseButton.h"

#include <gmock/gmock.h>

namespace podium::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Puts the type in front of the value, so the text "7" and the number 7 give different lines. For
// a component it tests only which type is held and never follows the handle, so it also works
// after the component has been destroyed.
std::string Describe(const UserValue& value)
{
    if (const auto* text = TextValue(value))
        return "text " + *text;
    if (const auto* number = IntValue(value))
        return "int " + std::to_string(*number);
    if (std::holds_alternative<Ref<engine::Component>>(value))
        return "component";
    return "none";
}

class UiButtonTest : public ToolkitTest {
protected:
    // The id is set after the component is added, and callers go on to set more fields on the
    // returned button. This works inside a build callback because the button reads its settings
    // only after the callback has finished.
    UiButton& AddButton(
        engine::Transform& parent, const std::string& name, Vec2 center, const std::string& id)
    {
        engine::SceneObject& object = Box(parent, name, center, { 100, 100 });
        auto& button = object.AddComponent<UiButton>();
        button.buttonId = id;
        return button;
    }

    // Call this after the scene is built, since it needs the subscriber. The order in which the
    // three types are registered does not matter: the journal shows the order in which the events
    // were sent.
    void ListenAll(const std::string& id)
    {
        for (auto [type, name] : { std::pair { UiButtons::EventType::CLICK, "CLICK" },
                 std::pair { UiButtons::EventType::DOWN, "DOWN" },
                 std::pair { UiButtons::EventType::UP, "UP" } }) {
            // The label is copied into the callback as a string of its own, because the loop's
            // variables are gone by the time an event arrives.
            UiButtons::Listen(
                *subscriber, id, type,
                [this, label = std::string(name)](
                    const UserValue& value) { journal.Add(label + " " + Describe(value)); },
                0);
        }
    }

    Journal journal;
};

TEST_F(UiButtonTest, RegistryRunsLowerOrdersFirstAndIgnoresUnknownIds)
{
    Ref<Subscriber> late;
    Build([&](engine::Transform&) {
        // This second subscriber gets its own object so that it can be destroyed alone. The shared
        // subscriber sits on the event system's object, which must stay.
        late = Ref<Subscriber>(engine::Scene::Current().CreateObject("late").AddComponent<Subscriber>());
    });
    // Registered first but with the higher order number, so the expected result cannot come from
    // registration order.
    UiButtons::OnClick(
        *late, "SAVE_SETTINGS", [&](const UserValue&) { journal.Add("order 2"); }, 2);
    UiButtons::OnClick(
        *subscriber, "SAVE_SETTINGS", [&](const UserValue&) { journal.Add("order 0"); }, 0);
    UiButtons::Send("SAVE_SETTINGS", UiButtons::EventType::CLICK);
    EXPECT_THAT(journal.Take(), ElementsAre("order 0", "order 2"));

    UiButtons::Send("NOBODY", UiButtons::EventType::CLICK);
    // The id is known here, but its listeners asked for clicks only, so a down event reaches none
    // of them.
    UiButtons::Send("SAVE_SETTINGS", UiButtons::EventType::DOWN);
    UiButtons::Send("", UiButtons::EventType::CLICK);
    EXPECT_THAT(journal.Take(), IsEmpty());

    // The channel outlives its subscribers: a destroyed one is no longer called.
    engine::DestroyImmediate(late->sceneObject());
    UiButtons::Send("SAVE_SETTINGS", UiButtons::EventType::CLICK);
    EXPECT_THAT(journal.Take(), ElementsAre("order 0"));
}

TEST_F(UiButtonTest, UserValuesAreFixedAtCreation)
{
    Ref<UiButton> text, index, instance, none;
    Build([&](engine::Transform& parent) {
        // The row holds nothing but the four buttons, so their indices among siblings are simply 0
        // to 3 in the order they are added.
        engine::SceneObject& row = engine::CreateUiObject("row", &parent);
        none = Ref<UiButton>(AddButton(row.transform(), "none", { 100, 100 }, "A"));
        text = Ref<UiButton>(AddButton(row.transform(), "text", { 300, 100 }, "A"));
        // Both a text and the index option are set on this button. The text wins; otherwise the
        // value would be the number 1.
        text->buttonValue = "7";
        text->setIndexAsUserValue = true;
        index = Ref<UiButton>(AddButton(row.transform(), "index", { 500, 100 }, "A"));
        index->setIndexAsUserValue = true;
        instance = Ref<UiButton>(AddButton(row.transform(), "instance", { 700, 100 }, "A"));
        instance->setInstanceIdAsUserValue = true;
    });
    EXPECT_EQ(Describe(none->userValue()), "none");
    EXPECT_EQ(Describe(text->userValue()), "text 7") << "a text value stays a text";
    // The third child of the row has index 2, counted from zero.
    EXPECT_EQ(Describe(index->userValue()), "int 2");
    EXPECT_EQ(Describe(instance->userValue()), "int " + std::to_string(instance->instanceId()));

    // A list row names itself with a weak handle, which reads as null once the row is gone.
    const UserValue row = Ref<engine::Component>(*instance);
    EXPECT_EQ(ComponentValue<UiButton>(row), instance.get());
    engine::DestroyImmediate(instance->sceneObject());
    EXPECT_EQ(ComponentValue<UiButton>(row), nullptr);
}

TEST_F(UiButtonTest, PressInsideReleaseOutsideSendsDownAndUpButNoClick)
{
    Ref<UiButton> button;
    Ref<engine::Graphic> graphic;
    Build([&](engine::Transform& parent) {
        button = Ref<UiButton>(AddButton(parent, "button", { 200, 200 }, "OK"));
        button->buttonValue = "v";
        graphic = Ref<engine::Graphic>(button->GetComponent<engine::Graphic>());
        UiButton::GraphicColors colors;
        // No normal colour is given here, and the white expected at the end is its default.
        colors.graphic = graphic;
        colors.hoverColor = engine::Color::Blue();
        colors.downColor = engine::Color::Red();
        button->colors = { colors };
        button->onClick.Subscribe([&] { journal.Add("onClick"); });
    });
    ListenAll("OK");
    Mouse(PointerAction::Move, { 200, 200 });
    Mouse(PointerAction::Down, { 200, 200 });
    // The colour fades over several frames, so the test waits for the end of the fade before
    // comparing.
    app.RunFor(0.2);
    EXPECT_EQ(graphic->color(), engine::Color::Red());
    // The pointer leaves while the button is held down. The release is still delivered to the
    // pressed button, which sends UP with its value, but a click needs press and release on the
    // same button.
    Mouse(PointerAction::Move, { 600, 600 });
    Mouse(PointerAction::Up, { 600, 600 });
    app.RunFor(0.2);
    EXPECT_THAT(journal.Take(), ElementsAre("DOWN text v", "UP text v"));
    EXPECT_EQ(graphic->color(), engine::Color::White()) << "the colours return to normal";

    Tap({ 200, 200 });
    // On a real press the registry hears of the click before the button's own event does. A click
    // made from code runs the other way round.
    EXPECT_THAT(journal.Take(), ElementsAre("DOWN text v", "UP text v", "CLICK text v", "onClick"));
}

TEST_F(UiButtonTest, ClickFromCodeReachesTheRegistryLast)
{
    Ref<UiButton> button;
    Build([&](engine::Transform& parent) {
        button = Ref<UiButton>(AddButton(parent, "button", { 200, 200 }, "FULLSCREEN_EXIT"));
        button->onClick.Subscribe([&] { journal.Add("onClick"); });
        button->onClickVal.Subscribe(
            [&](const UserValue& value) { journal.Add("onClickVal " + Describe(value)); });
    });
    ListenAll("FULLSCREEN_EXIT");
    // A click from code imitates no pointer, so neither DOWN nor UP is sent. The button's own
    // events run first and the registry last, so a registry listener sees whatever those handlers
    // have already done.
    button->Click();
    EXPECT_THAT(journal.Take(), ElementsAre("onClick", "onClickVal none", "CLICK none"));
}

TEST_F(UiButtonTest, UserValueSetFromCodeTravelsWithEveryEvent)
{
    Ref<UiButton> button;
    Build([&](engine::Transform& parent) {
        button = Ref<UiButton>(AddButton(parent, "key", { 200, 200 }, "NUM_KEY"));
        button->buttonValue = "5";
    });
    // The button took the text "5" as its value during the build. Setting a value afterwards
    // replaces it for all three events, and the type may change as well, here from a text to a
    // number.
    button->setUserValue(-1);
    ListenAll("NUM_KEY");
    Tap({ 200, 200 });
    EXPECT_THAT(journal.Take(), ElementsAre("DOWN int -1", "UP int -1", "CLICK int -1"));
}

TEST_F(UiButtonTest, NotInteractableDimsAndTakesNoPointer)
{
    Ref<UiButton> button;
    Build([&](engine::Transform& parent) {
        button = Ref<UiButton>(AddButton(parent, "button", { 200, 200 }, "OK"));
        button->disabledAlpha = 0.3f;
    });
    ListenAll("OK");
    button->setInteractable(false);
    // The button was built without a CanvasGroup, so the one found here was added by the button.
    // The same group is checked again after the button is enabled.
    const auto* group = button->GetComponent<engine::CanvasGroup>();
    ASSERT_NE(group, nullptr) << "the button adds the group it needs";
    // The alpha changes within the call itself: no frame has run since the button was disabled.
    EXPECT_FLOAT_EQ(group->alpha(), 0.3f);
    Tap({ 200, 200 });
    EXPECT_THAT(journal.Take(), IsEmpty());
    button->setInteractable(true);
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
    Tap({ 200, 200 });
    EXPECT_THAT(journal.Take(), ElementsAre("DOWN none", "UP none", "CLICK none"));
}

TEST_F(UiButtonTest, ScaleTargets)
{
    struct Case {
        const char* name;
        // The hover scale is applied to the separate target if there is one, otherwise to the
        // button. The last two numbers of each case are the scales expected on the button and on
        // the target.
        float scaleHover;
        bool separateTarget;
        float selfScale;
        float targetScale;
    };
    const Case cases[] = {
        { "scales itself", 1.2f, false, 1.2f, 1.0f },
        { "scales its target", 1.2f, true, 1.0f, 1.2f },
        { "both scales 1", 1.0f, false, 1.0f, 1.0f },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Ref<UiButton> button;
        Ref<engine::SceneObject> target;
        Build([&](engine::Transform& parent) {
            button = Ref<UiButton>(AddButton(parent, "button", { 200, 200 }, "OK"));
            button->scaleHover = test.scaleHover;
            // The target object is created in every case, even when it is not assigned, so that
            // the test can show an unassigned object keeps its scale of 1.
            target = Ref<engine::SceneObject>(engine::CreateUiObject("target", &parent));
            if (test.separateTarget)
                button->transScale = Ref<engine::Transform>(target->transform());
        });
        Mouse(PointerAction::Move, { 200, 200 });
        app.RunFor(0.2);
        EXPECT_FLOAT_EQ(button->transform().localScale().x, test.selfScale);
        EXPECT_FLOAT_EQ(target->transform().localScale().x, test.targetScale);
        // Moves the pointer off the button before the next scene puts a new one in the same place,
        // so that the next case starts with the pointer outside and its move is a real entry.
        Mouse(PointerAction::Move, { 900, 900 });
    }
}

TEST_F(UiButtonTest, SoundsPlayNearTheListenerOrUnpositionedWithoutOne)
{
    auto clip = std::make_shared<engine::SoundClip>("click", 48000, 1, std::vector<float>(480, 0.0f));
    for (bool withListener : { true, false }) {
        SCOPED_TRACE(withListener ? "listener" : "no listener");
        // Both resets belong inside the loop. Plays left from the first pass would raise the
        // second pass's count from 2 to 4, and the missing listener is logged only once until the
        // state is reset.
        UiSound::ResetForTesting();
        engine::Audio::ResetForTesting();
        Ref<UiButton> button;
        Build([&](engine::Transform& parent) {
            if (withListener) {
                engine::SceneObject& ears = engine::Scene::Current().CreateObject("listener");
                ears.transform().setPosition({ 200, 100, 0 });
                ears.AddComponent<engine::SoundListener>();
            }
            button = Ref<UiButton>(AddButton(parent, "button", { 200, 200 }, "OK"));
            button->soundClick = clip;
            button->soundClickVolume = 0.7f;
        });
        // Clears messages from the build, so that only those caused by the two taps are counted.
        app.log().Clear();
        Tap({ 200, 200 });
        Tap({ 200, 200 });
        const auto& plays = engine::Audio::recordedOneShots();
        ASSERT_EQ(plays.size(), 2u);
        EXPECT_EQ(plays.front().clip, clip);
        EXPECT_FLOAT_EQ(plays.front().volume, 0.7f);
        // The listener is at (200, 100) and the button at (200, 200). With a listener the sound
        // plays 0.01 away from it towards the button, at y = 100.01; without one it plays at the
        // button's own position.
        const engine::Vec3 expected
            = withListener ? engine::Vec3(200, 100.01f, 0) : engine::Vec3(200, 200, 0);
        EXPECT_NEAR(plays.front().point.x, expected.x, 1e-3f);
        EXPECT_NEAR(plays.front().point.y, expected.y, 1e-3f);
        EXPECT_EQ(app.log().Count("No audio listener"), withListener ? 0 : 1) << "logged once";
    }
}

TEST_F(UiButtonTest, HiddenButtonClicksOnTheFifthQuickPress)
{
    Ref<UiHiddenButton> hidden;
    // Counts the component's own event, while the other counter below counts clicks that arrive
    // through the registry. Both must see the same single click after the first six presses.
    int scene = 0;
    Build([&](engine::Transform& parent) {
        hidden = Ref<UiHiddenButton>(
            Box(parent, "corner", { 100, 100 }, { 100, 100 }).AddComponent<UiHiddenButton>());
        hidden->buttonId = "SERVER_MODE";
        hidden->onClick.Subscribe([&] { ++scene; });
    });
    int clicks = 0;
    UiButtons::OnClick(*subscriber, "SERVER_MODE", [&](const UserValue&) { ++clicks; });
    for (int press = 1; press <= 6; ++press) {
        Tap({ 100, 100 }); // 2 frames apart: well within 0.3 s
        // The fifth press clicks and ends the series. The sixth only opens a new one, so the count
        // stays at 1 instead of rising with each further press.
        EXPECT_EQ(clicks, press >= 5 ? 1 : 0) << "after press " << press;
    }
    EXPECT_EQ(scene, 1);
    // 0.4 s is longer than the 0.3 s allowed between presses, so the sixth press above no longer
    // counts towards the next click.
    app.RunFor(0.4);
    for (int press = 1; press <= 5; ++press)
        Tap({ 100, 100 });
    EXPECT_EQ(clicks, 2) << "a pause over the tolerance starts a new series";
}

TEST_F(UiButtonTest, PlayPauseButtonSwapsItsIcons)
{
    Ref<UiButton> button;
    Ref<engine::SceneObject> play, pause;
    Build([&](engine::Transform& parent) {
        button = Ref<UiButton>(AddButton(parent, "button", { 200, 200 }, "PAUSE"));
        play = Ref<engine::SceneObject>(engine::CreateUiObject("play", &button->transform()));
        pause = Ref<engine::SceneObject>(engine::CreateUiObject("pause", &button->transform()));
        auto& swapper = button->sceneObject().AddComponent<UiPlayPauseButton>();
        swapper.goIconPlay = play;
        swapper.goIconPause = pause;
        // Starting in the playing state shows the pause icon, since the icon stands for what a
        // press would do next.
        swapper.playingOnStart = true;
    });
    app.StepFrame();
    EXPECT_FALSE(play->activeSelf());
    EXPECT_TRUE(pause->activeSelf());
    // The tap alone swaps the icons. Nothing listens for the button's id in this test, so the swap
    // does not depend on a registry listener answering.
    Tap({ 200, 200 });
    EXPECT_TRUE(play->activeSelf());
    EXPECT_FALSE(pause->activeSelf());
}

TEST_F(UiButtonTest, PaletteIdsOverrideTheColoursBesideThem)
{
    auto palette = std::make_shared<GlobalColorData>();
    palette->colors = { { "accent", engine::Color::Green() }, { "pressed", engine::Color::Blue() } };
    Ref<engine::Graphic> graphic;
    Ref<UiButton> button;
    Build([&](engine::Transform& parent) {
        button = Ref<UiButton>(AddButton(parent, "button", { 200, 200 }, "OK"));
        button->globalColorData = palette;
        graphic = Ref<engine::Graphic>(button->GetComponent<engine::Graphic>());
        UiButton::GraphicColors colors;
        // The three states cover the ways a colour is chosen. Normal has both a colour and a known
        // id, and the id wins, giving green over gray. Hover has only a colour, which is used as
        // it is. Down has an id that the palette does not contain, and it turns magenta instead of
        // falling back to another colour.
        colors.graphic = graphic;
        colors.normalColor = engine::Color::Gray();
        colors.normalId = "accent";
        colors.hoverColor = engine::Color::Yellow();
        colors.downId = "missing";
        button->colors = { colors };
    });
    // Checked right after the build with no waiting time, so a fade towards the normal colour
    // would be caught here.
    EXPECT_EQ(graphic->color(), engine::Color::Green()) << "snapped to the palette colour on enable";
    Mouse(PointerAction::Move, { 200, 200 });
    app.RunFor(0.2);
    EXPECT_EQ(graphic->color(), engine::Color::Yellow()) << "no id: the colour itself";
    Mouse(PointerAction::Down, { 200, 200 });
    app.RunFor(0.2);
    EXPECT_EQ(graphic->color(), engine::Color::Magenta()) << "an id the palette lacks shows up";
}

} // namespace
} // namespace podium::testing
