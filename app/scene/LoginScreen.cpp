#include "scene/LoginScreen.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Factory.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "scene/MainScene.h"
#include "scene/SceneKit.h"
#include "screens/LoginDialog.h"
#include "screens/NumKey.h"
#include "screens/NumKeyboard.h"
#include "toolkit/UiButton.h"
#include "toolkit/UiCanvas.h"
#include "toolkit/UiEvents.h"

#include <string>

namespace podium::LoginScreen {

namespace {

using engine::Vec2;
using namespace SceneKit;

constexpr float KeypadHeight = 330.0f;
// The wide design: two columns as wide as the upright one with a margin beside each, a little taller than
// the tallest part (the awaiting-call panel, 423 units).
constexpr engine::Vec2 WideSize { 1120.0f, 520.0f };
constexpr float LeftColumn = -270.0f;
constexpr float RightColumn = 270.0f;
// Where each part's drawn content is centred, in units from the bottom of the upright column.
constexpr float TitleMiddle = 789.5f;
constexpr float PhoneMiddle = 484.6f;
constexpr float AwaitingMiddle = 442.4f;

// A part of the login laid out in the upright column's units: over the whole column when the window is
// tall; when it is wide, an upright column of the reference size whose content (centred at `middle` units
// from its bottom) stands at the height's middle of its wide column.
engine::Transform& Part(engine::Transform& frame, const std::string& name, float wideColumn, float middle)
{
    engine::SceneObject& part = engine::CreateUiObject(name, &frame);
    const Vec2 size = MainScene::ReferenceSize;
    Orient(part, Stretched(), Centred(size, 1.0f, Vec2 { wideColumn, size.y / 2.0f - middle }));
    return part.transform();
}

// The phone panel: the number field (a tap opens the keypad), Next and the guest sign-in.
void BuildPhonePanel(UiCanvas& panel, LoginDialog& dialog, const Look& look)
{
    engine::Transform& parent = panel.transform();
    engine::Text& caption = Label(parent, "Caption", "Номер телефона", 22.0f, look, "textMuted");
    Place(caption.sceneObject(), Vec2 { 0.5f, 0.64f }, Vec2 { 0.0f, 0.0f }, Vec2 { 420.0f, 32.0f });

    engine::Image& field = Surface(parent, "PhoneField", look, "surfaceRaised");
    Place(field.sceneObject(), Vec2 { 0.5f, 0.575f }, Vec2 { 0.0f, 0.0f }, Vec2 { 420.0f, 76.0f });
    auto& events = field.sceneObject().AddComponent<UiEvents>();
    engine::Text& prefix
        = Label(field.transform(), "Prefix", "+7", 34.0f, look, "textMuted", engine::Alignment::MiddleLeft);
    Span(prefix.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 0.0f, 1.0f }, Vec2 { 24.0f, 0.0f },
        Vec2 { 80.0f, 0.0f });
    engine::Text& phone
        = Label(field.transform(), "TextPhone", "", 34.0f, look, "text", engine::Alignment::MiddleLeft);
    Span(phone.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 80.0f, 0.0f },
        Vec2 { -16.0f, 0.0f });

    engine::Text& hint = Label(parent, "Hint", "10 цифр номера, без восьмёрки", 18.0f, look, "textMuted");
    Place(hint.sceneObject(), Vec2 { 0.5f, 0.52f }, Vec2 { 0.0f, 0.0f }, Vec2 { 420.0f, 28.0f });

    UiButton& next = Button(parent, "Next", "LOGIN_NEXT", "Далее", 26.0f, look, ButtonStyle::Primary);
    Place(next.sceneObject(), Vec2 { 0.5f, 0.45f }, Vec2 { 0.0f, 0.0f }, Vec2 { 420.0f, 68.0f });

    UiButton& guest
        = Button(parent, "Guest", "LOGIN_GUEST", "Войти как гость", 22.0f, look, ButtonStyle::Flat);
    Place(guest.sceneObject(), Vec2 { 0.5f, 0.38f }, Vec2 { 0.0f, 0.0f }, Vec2 { 300.0f, 52.0f });
    guest.onClick.Subscribe([dialog = engine::Ref<LoginDialog>(dialog)] {
        if (LoginDialog* target = dialog.get())
            target->LoginGuest();
    });

    dialog.canvasPhone = engine::Ref<UiCanvas>(panel);
    dialog.eventsPhone = engine::Ref<UiEvents>(events);
    dialog.textPhone = engine::Ref<engine::Text>(phone);
    dialog.buttonNext = engine::Ref<UiButton>(next);
}

// The awaiting-call panel: the number to call, the call button and the way back.
void BuildAwaitingPanel(UiCanvas& panel, LoginDialog& dialog, const Look& look)
{
    engine::Transform& parent = panel.transform();
    engine::Text& title = Label(parent, "Title", "Подтвердите номер звонком", 26.0f, look, "text");
    Place(title.sceneObject(), Vec2 { 0.5f, 0.66f }, Vec2 { 0.0f, 0.0f }, Vec2 { 480.0f, 40.0f });

    engine::Text& from = Label(parent, "TextPhoneTip", "", 22.0f, look, "textMuted");
    Place(from.sceneObject(), Vec2 { 0.5f, 0.61f }, Vec2 { 0.0f, 0.0f }, Vec2 { 480.0f, 32.0f });

    engine::Image& card = Surface(parent, "NumberCard", look, "surfaceRaised");
    Place(card.sceneObject(), Vec2 { 0.5f, 0.52f }, Vec2 { 0.0f, 0.0f }, Vec2 { 420.0f, 110.0f });
    engine::Text& callLabel
        = Label(card.transform(), "Label", "Позвоните на номер", 18.0f, look, "textMuted");
    Span(callLabel.sceneObject(), Vec2 { 0.0f, 0.62f }, Vec2 { 1.0f, 1.0f }, Vec2 { 0.0f, 0.0f },
        Vec2 { 0.0f, -6.0f });
    engine::Text& toCall = Label(card.transform(), "TextPhoneToCall", "", 34.0f, look, "accent");
    Span(toCall.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 0.62f }, Vec2 { 0.0f, 8.0f },
        Vec2 { 0.0f, 0.0f });

    UiButton& call = Button(parent, "Call", "LOGIN_CALL", "Позвонить", 26.0f, look, ButtonStyle::Primary);
    Place(call.sceneObject(), Vec2 { 0.5f, 0.42f }, Vec2 { 0.0f, 0.0f }, Vec2 { 420.0f, 68.0f });

    engine::Text& note
        = Label(parent, "Note", "Звонок бесплатный и сразу сбросится.\nПосле звонка вернитесь в приложение.",
            18.0f, look, "textMuted");
    note.setWrap(true);
    Place(note.sceneObject(), Vec2 { 0.5f, 0.35f }, Vec2 { 0.0f, 0.0f }, Vec2 { 460.0f, 56.0f });

    UiButton& another = Button(parent, "AnotherPhone", "LOGIN_USE_ANOTHER_PHONE", "Другой номер", 22.0f, look,
        ButtonStyle::Secondary);
    Place(another.sceneObject(), Vec2 { 0.5f, 0.27f }, Vec2 { 0.0f, 0.0f }, Vec2 { 300.0f, 56.0f });

    dialog.canvasAwaitingCall = engine::Ref<UiCanvas>(panel);
    dialog.textPhoneTip = engine::Ref<engine::Text>(from);
    dialog.textPhoneToCall = engine::Ref<engine::Text>(toCall);
}

UiButton& Key(engine::Transform& parent, const std::string& name, const std::string& buttonId,
    const Look& look, Vec2 anchor)
{
    UiButton& key = Button(parent, name, buttonId, "", 0.0f, look, ButtonStyle::Secondary);
    Place(key.sceneObject(), anchor, Vec2 { 0.0f, 0.0f }, Vec2 { 156.0f, 64.0f });
    return key;
}

// The keypad: three columns of digit keys, then hide, 0 and backspace.
void BuildKeypad(UiCanvas& panel, LoginDialog& dialog, const Look& look)
{
    panel.showTypeShow = UiCanvas::ShowType::Slide;
    panel.showTypeHide = UiCanvas::ShowType::Slide;
    panel.slideAnchorShow = UiCanvas::SlideAnchor::Bottom;
    panel.slideAnchorHide = UiCanvas::SlideAnchor::Bottom;
    panel.durationShow = 0.2f;
    panel.durationHide = 0.15f;

    engine::Image& tray = Surface(panel.transform(), "Tray", look, "surface", false);
    Span(tray.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 0.0f }, Vec2 { 0.0f, 0.0f },
        Vec2 { 0.0f, KeypadHeight });
    engine::SceneObject& keys = engine::CreateUiObject("Keys", &tray.transform());
    Place(keys, Vec2 { 0.5f, 0.5f }, Vec2 { 0.0f, 0.0f }, Vec2 { 500.0f, 300.0f });

    auto& keyboard = panel.sceneObject().AddComponent<NumKeyboard>();
    keyboard.canvas = engine::Ref<UiCanvas>(panel);
    keyboard.goKeyboard = engine::Ref<engine::SceneObject>(keys);

    auto anchorOf = [](int row, int column) {
        return Vec2 { 0.5f / 3.0f + column / 3.0f, 1.0f - (0.5f + row) / 4.0f };
    };
    for (int digit = 1; digit <= 10; ++digit) {
        const int value = digit % 10;
        const int row = digit == 10 ? 3 : (digit - 1) / 3;
        const int column = digit == 10 ? 1 : (digit - 1) % 3;
        UiButton& button = Key(keys.transform(), "Key" + std::to_string(value),
            "NUM_KEY_" + std::to_string(value), look, anchorOf(row, column));
        engine::Text& label = Label(button.transform(), "Digit", "", 32.0f, look, "text");
        Fill(label.sceneObject());
        auto& key = button.sceneObject().AddComponent<NumKey>();
        key.num = value;
        key.text = engine::Ref<engine::Text>(label);
    }
    UiButton& backspace = Key(keys.transform(), "KeyBackspace", "NUM_KEY_BACKSPACE", look, anchorOf(3, 2));
    engine::Image& icon = engine::Factory::CreateImage(backspace.transform(), "Icon");
    Place(icon.sceneObject(), Vec2 { 0.5f, 0.5f }, Vec2 { 0.0f, 0.0f }, Vec2 { 40.0f, 40.0f });
    icon.setTexture(look.iconBackspace);
    icon.setColor(look.Color("text"));
    icon.setHitTestable(false);
    auto& backspaceKey = backspace.sceneObject().AddComponent<NumKey>();
    backspaceKey.isBackspace = true;
    backspaceKey.icon = engine::Ref<engine::SceneObject>(icon.sceneObject());

    // Not under goKeyboard: hiding is not a key press.
    UiButton& hide
        = Button(tray.transform(), "Hide", "CLOSE_NUM_KEYBOARD", "Скрыть", 20.0f, look, ButtonStyle::Flat);
    Place(hide.sceneObject(), Vec2 { 0.5f, 0.5f }, Vec2 { -500.0f / 3.0f, -300.0f * 3.0f / 8.0f },
        Vec2 { 156.0f, 64.0f });
    keyboard.goHideButton = engine::Ref<engine::SceneObject>(hide.sceneObject());

    dialog.numKeyboard = engine::Ref<NumKeyboard>(keyboard);
}

} // namespace

Header BuildHeader(engine::Transform& root, const Look& look)
{
    engine::Image& bar = Surface(root, "Header", look, "surface", false);
    Span(bar.sceneObject(), Vec2 { 0.0f, 1.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 0.0f, -HeaderHeight },
        Vec2 { 0.0f, 0.0f });
    engine::Text& brand
        = Label(bar.transform(), "Brand", "Podium", 26.0f, look, "text", engine::Alignment::MiddleLeft);
    Span(brand.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 0.0f, 1.0f }, Vec2 { 20.0f, 0.0f },
        Vec2 { 140.0f, 0.0f });
    engine::Text& user
        = Label(bar.transform(), "TextUser", "", 14.0f, look, "textMuted", engine::Alignment::MiddleRight);
    // The number and the login take two lines where the bar is narrow.
    user.setWrap(true);
    Span(user.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 150.0f, 0.0f },
        Vec2 { -230.0f, 0.0f });
    engine::Text& guest = Label(
        bar.transform(), "TextGuest", "Гость", 18.0f, look, "warning", engine::Alignment::MiddleRight);
    Span(guest.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { 150.0f, 0.0f },
        Vec2 { -230.0f, 0.0f });
    UiButton& logout
        = Button(bar.transform(), "Logout", "LOGOUT", "Выйти", 20.0f, look, ButtonStyle::Secondary);
    Place(logout.sceneObject(), Vec2 { 1.0f, 0.5f }, Vec2 { -64.0f, 0.0f }, Vec2 { 108.0f, 44.0f });
    return Header { engine::Ref<engine::Text>(user), engine::Ref<engine::SceneObject>(guest.sceneObject()),
        engine::Ref<UiButton>(logout) };
}

void Build(engine::Transform& root, const Look& look, const Header& header)
{
    UiCanvas& login = Panel(root, "Login");
    login.hideOnStart = false;
    engine::Image& backdrop = Surface(login.transform(), "Backdrop", look, "background", false);
    Fill(backdrop.sceneObject());
    // Tall, the login is one column over the window: the name, the panels under it, the keypad at the
    // bottom; in a window less tall than the reference the whole column shrinks to its height. Wide, each
    // part keeps its upright design and the parts stand in two columns, the name (and over it, when open,
    // the keypad) left of the panels, so the window's height is shared by half as much and the texts stay
    // large.
    engine::SceneObject& frame = engine::CreateUiObject("Frame", &login.transform());
    auto& turning = frame.AddComponent<TurningFrame>();
    turning.wideSize = WideSize;
    turning.tallSize = MainScene::ReferenceSize;
    engine::Transform& column = frame.transform();

    engine::Transform& title = Part(column, "Title", LeftColumn, TitleMiddle);
    engine::Text& brand = Label(title, "Brand", "Podium", 64.0f, look, "text");
    Place(brand.sceneObject(), Vec2 { 0.5f, 0.84f }, Vec2 { 0.0f, 0.0f }, Vec2 { 480.0f, 80.0f });
    engine::Text& tagline = Label(title, "Tagline", "Вход для ведущего", 22.0f, look, "textMuted");
    Place(tagline.sceneObject(), Vec2 { 0.5f, 0.78f }, Vec2 { 0.0f, 0.0f }, Vec2 { 480.0f, 32.0f });

    auto& dialog = login.sceneObject().AddComponent<LoginDialog>();
    dialog.canvasLogin = engine::Ref<UiCanvas>(login);
    dialog.textUser = header.textUser;
    dialog.goTextGuest = header.goTextGuest;
    dialog.buttonLogout = header.buttonLogout;
    dialog.testAccounts = LoginDialog::TestAccountsFromEnvironment();

    BuildPhonePanel(Panel(Part(column, "Phone Place", RightColumn, PhoneMiddle), "Phone"), dialog, look);
    BuildAwaitingPanel(
        Panel(Part(column, "Awaiting Place", RightColumn, AwaitingMiddle), "AwaitingCall"), dialog, look);
    BuildKeypad(Panel(Part(column, "Keypad Place", LeftColumn, KeypadHeight / 2.0f), "Keypad"), dialog, look);
}

} // namespace podium::LoginScreen
