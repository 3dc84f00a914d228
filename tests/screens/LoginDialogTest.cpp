// The login screen as the scene builds it, against the demo content server: the keypad's counting, the
// sign-in outcomes (stored token, call confirmed, timed out, not yet confirmed, guest, test account), the
// dialler link and sign-out.

#include "screens/LoginDialog.h"

#include "ScreensFixture.h"
#include "content/model/User.h"
#include "content/server/ContentServer.h"
#include "engine/core/FrameLoop.h"
#include "engine/platform/Screen.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/Text.h"
#include "foundation/Globals.h"
#include "scene/LoginScreen.h"
#include "screens/NumKeyboard.h"
#include "toolkit/UiButton.h"
#include "toolkit/UiCanvas.h"
#include "toolkit/UiEvents.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

namespace podium::testing {
namespace {

using namespace std::chrono_literals;

// Every test here runs the same way: StartServer, then Build, then drive the dialog through its
// widgets and step frames until the answer has arrived. Build may be called again within a test to
// play a new start of the app; the server, the stored account and the collected events carry over
// unless the test clears them.
class LoginDialogTest : public ScreensFixture {
protected:
    void SetUp() override
    {
        ScreensFixture::SetUp();
        // Registered once per test rather than once per Build, so _logins gathers the sign-ins of
        // every start. Clear it before waiting for the next one, or the wait ends at once on an
        // old entry.
        Events::LogIn().Listen(
            _handler, [this](const std::shared_ptr<User>& user) { _logins.push_back(user); });
        Events::LogOut().Listen(_handler, [this] { ++_logouts; });
    }

    void Build(std::vector<LoginDialog::TestAccount> accounts = {})
    {
        // The accounts are copied into the builder and set on the dialog there, so they are in
        // place before the test gets hold of the scene.
        LoadScreens([accounts](engine::Transform& root, const Look& look) {
            const auto header = LoginScreen::BuildHeader(root, look);
            LoginScreen::Build(root, look, header);
            engine::FindFirst<LoginDialog>(engine::Inactive::Include)->testAccounts = accounts;
        });
        _dialog = engine::Ref<LoginDialog>(engine::FindFirst<LoginDialog>());
        ASSERT_TRUE(_dialog);
    }

    LoginDialog& Dialog() { return *_dialog.get(); }
    NumKeyboard& Keypad() { return *Dialog().numKeyboard.get(); }
    std::string Phone() { return Dialog().textPhone->text(); }

    // Feeds key values straight to the keypad, so only the characters 0 to 9 make sense: '7' gives
    // 7, while '/' would give -1, which is the backspace.
    void Type(const std::string& digits)
    {
        for (char digit : digits)
            Keypad().OnKey(UserValue { digit - '0' });
    }

    // Back from the dialler: the app's pause and resume, as the window's focus gives them.
    void ReturnToApp()
    {
        engine::FrameLoop::Pause();
        engine::FrameLoop::Resume();
        StepFrame();
    }

    // Emits the click event itself with default pointer data, so neither a position nor a hit test
    // is involved.
    void TapPhoneField()
    {
        engine::PointerData pointer;
        Dialog().eventsPhone->onPointerClick.Emit(pointer);
    }

    // Leaves the dialog waiting for the call. The check id arrives with the server's answer, so a
    // non-empty callId() marks the end of the request. Pass ten digits, since Next stays off below
    // that. An assertion that fails here ends this helper only, not the calling test.
    void AwaitCall(const std::string& digits)
    {
        TapPhoneField();
        Type(digits);
        Dialog().buttonNext->Click();
        ASSERT_TRUE(Pump([this] { return !Dialog().callId().empty(); }));
    }

    // Set anew by each Build; a reference taken from Dialog() before a rebuild belongs to the
    // earlier scene.
    engine::Ref<LoginDialog> _dialog;
    std::vector<std::shared_ptr<User>> _logins;
    int _logouts { 0 };
};

TEST_F(LoginDialogTest, KeypadTakesTenDigitsAndBackspaceNeverGoesBelowEmpty)
{
    StartServer();
    Build();
    ASSERT_TRUE(Pump([this] { return Dialog().canvasPhone->isShowed(); }));
    TapPhoneField();
    struct Step {
        const char* name;
        int32_t key; // a digit, or -1 for backspace
        const char* phone;
        bool backspaceShown;
        bool nextInteractable;
    };
    // The rows are one continuous run: each starts from the number the row before it left, so
    // moving or inserting one changes what the later rows must expect. The refused 8 leaves
    // 9001234567, and the backspace after it removes the 7.
    const Step steps[] = {
        { "backspace on an empty number", -1, "", false, false },
        { "first digit", 9, "9", true, false },
        { "backspace", -1, "", false, false },
        { "backspace again at zero", -1, "", false, false },
        { "1st", 9, "9", true, false },
        { "2nd", 0, "90", true, false },
        { "3rd", 0, "900", true, false },
        { "4th", 1, "9001", true, false },
        { "5th", 2, "90012", true, false },
        { "6th", 3, "900123", true, false },
        { "7th", 4, "9001234", true, false },
        { "8th", 5, "90012345", true, false },
        { "9th: still not enough", 6, "900123456", true, false },
        { "10th: Next is on", 7, "9001234567", true, true },
        { "an 11th is refused", 8, "9001234567", true, true },
        { "backspace from ten", -1, "900123456", true, false },
    };
    // The pulse counter is static and may already hold earlier presses, so only the difference
    // counts: 16 rows must add exactly 16.
    const int32_t pulsesBefore = engine::Haptics::lightImpactCount();
    int presses = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Keypad().OnKey(UserValue { step.key });
        ++presses;
        EXPECT_EQ(Phone(), step.phone);
        EXPECT_EQ(Keypad().numCounter(), static_cast<int32_t>(std::string(step.phone).size()));
        engine::SceneObject* backspaceKey = nullptr;
        // The key is recognised by its value, -1. Inactive objects have to be included, because
        // the backspace is switched off while the number is empty and would not be found in just
        // the rows that check this.
        for (UiButton* button : Keypad().goKeyboard->FindAllInChildren<UiButton>(engine::Inactive::Include)) {
            if (const int32_t* value = IntValue(button->userValue()); value && *value == -1)
                backspaceKey = &button->sceneObject();
        }
        ASSERT_NE(backspaceKey, nullptr);
        EXPECT_EQ(backspaceKey->activeSelf(), step.backspaceShown);
        EXPECT_EQ(Dialog().buttonNext->interactable(), step.nextInteractable);
    }
    // One light pulse per press, refused presses included.
    EXPECT_EQ(engine::Haptics::lightImpactCount() - pulsesBefore, presses);
}

TEST_F(LoginDialogTest, ACallConfirmedOnReturnSignsInStoresTheAccountAndFreesTheOrientation)
{
    contentserver::ServerOptions options;
    // With no delay the call already counts as confirmed at the first check, so a single return to
    // the app is enough.
    options.confirmAfter = 0ms;
    StartServer(options);
    Build();
    EXPECT_EQ(engine::Screen::orientation(), engine::ScreenOrientation::Portrait);
    AwaitCall("9001234567");
    EXPECT_EQ(Dialog().login(), "7-9001234567");
    EXPECT_TRUE(Dialog().canvasAwaitingCall->isShowed());
    EXPECT_FALSE(Dialog().canvasPhone->isShowed());
    EXPECT_EQ(Dialog().textPhoneTip->text(), "+79001234567");
    EXPECT_EQ(Dialog().textPhoneToCall->text(), "+7 800 000-00-00");

    // The number is shown with spaces and dashes, but the link must carry only the plus and the
    // digits.
    UiButtons::Send("LOGIN_CALL", UiButtons::EventType::CLICK);
    ASSERT_EQ(engine::UrlOpener::openedUrls().size(), 1u);
    EXPECT_EQ(engine::UrlOpener::openedUrls()[0], "tel:+78000000000");

    ReturnToApp();
    ASSERT_TRUE(Pump([this] { return !_logins.empty(); }));
    // One return sets off the rest: the check is sent, and its success leads to the login without
    // another tap. The exact list also rules out a repeated check.
    EXPECT_EQ(Commands(), (std::vector<std::string> { "login-call-add", "login-call-check", "login" }));
    EXPECT_TRUE(Dialog().callId().empty());
    ASSERT_TRUE(Globals::user);
    EXPECT_EQ(Globals::user->login, "7-9001234567");
    // Compares pointers: listeners receive the very object kept in Globals::user, not an equal
    // copy.
    EXPECT_EQ(_logins[0], Globals::user);
    EXPECT_TRUE(Dialog().buttonLogout->interactable());
    EXPECT_EQ(Dialog().textUser->text(), "+79001234567 (7-9001234567)");
    EXPECT_FALSE(Dialog().canvasLogin->isShowed());
    EXPECT_EQ(engine::Screen::orientation(), engine::ScreenOrientation::Auto);
    EXPECT_TRUE(_log.Contains("[User] Login success: id ["));
    std::shared_ptr<User> stored;
    ASSERT_TRUE(User::StorageRead(stored));
    EXPECT_EQ(stored->token, Globals::user->token);

    // A new start signs in again with the stored token, without a call.
    _logins.clear();
    // Together with the cleared _logins this imitates a fresh process; the stored account is left
    // alone, as it is what the new start must find.
    Globals::user.reset();
    Build();
    ASSERT_TRUE(Pump([this] { return !_logins.empty(); }));
    EXPECT_EQ(Commands().back(), "login");
    EXPECT_EQ(Globals::user->login, "7-9001234567");

    // Logout forgets the account, and the next start asks for the number.
    Dialog().buttonLogout->Click();
    // Checked without stepping a frame, so the whole logout has to happen inside the click.
    EXPECT_EQ(_logouts, 1);
    EXPECT_FALSE(Globals::user);
    EXPECT_FALSE(User::StorageRead(stored));
    EXPECT_TRUE(_log.Contains("[User] Logout"));
    EXPECT_EQ(engine::Screen::orientation(), engine::ScreenOrientation::Portrait);
    Build();
    ASSERT_TRUE(Pump([this] { return Dialog().canvasPhone->isShowed(); }));
}

TEST_F(LoginDialogTest, CallCheckOutcomes)
{
    struct Case {
        const char* name;
        std::chrono::milliseconds confirmAfter;
        std::chrono::milliseconds callTimeout;
        bool callIdKept;
    };
    // In the second row the call would be confirmed at once, yet no sign-in is expected: an
    // expired call wins over a confirmed one.
    const Case cases[] = {
        { "not confirmed yet: the next return checks again", -1ms, 5min, true },
        { "timed out: no check on later returns", 0ms, 0ms, false },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        contentserver::ServerOptions options;
        options.confirmAfter = test.confirmAfter;
        options.callTimeout = test.callTimeout;
        StartServer(options);
        Build();
        AwaitCall("9001234567");
        // A copy, to compare with after the dialog has changed or dropped its own id.
        const std::string callId = Dialog().callId();
        std::this_thread::sleep_for(5ms); // past a zero time-out
        ReturnToApp();
        ASSERT_TRUE(Pump([this] { return Commands().size() == 2; }));
        // The server has the check; its answer reaches the dialog once the request is done, however
        // fast the frames run meanwhile.
        ASSERT_TRUE(Pump([] { return ContentServer::RequestsForTesting().empty(); }));
        // The checks below include that nothing happened, which would also hold too early; the
        // extra frames give the dialog time to handle the answer first.
        RunFrames(2);
        EXPECT_EQ(Dialog().callId(), test.callIdKept ? callId : "");
        EXPECT_TRUE(_logins.empty());
        EXPECT_TRUE(Dialog().canvasAwaitingCall->isShowed());

        ReturnToApp();
        // Another number keeps the pending check id and empties the field; its Next is the marker that
        // shows whether the return before it sent a check.
        UiButtons::Send("LOGIN_USE_ANOTHER_PHONE", UiButtons::EventType::CLICK);
        EXPECT_TRUE(Dialog().canvasPhone->isShowed());
        EXPECT_EQ(Phone(), "");
        EXPECT_EQ(Dialog().callId(), test.callIdKept ? callId : "");
        Type("9001234568");
        Dialog().buttonNext->Click();
        // The list is taken once per call, so begin and end belong to the same snapshot.
        const auto count = [this](const std::string& name) {
            const auto commands = Commands();
            return std::count(commands.begin(), commands.end(), name);
        };
        // A kept id is checked on both returns, a dropped one only on the first. The wait accepts
        // more checks than expected so that the exact comparison after it can report a surplus.
        const long checks = test.callIdKept ? 2 : 1;
        ASSERT_TRUE(
            Pump([&] { return count("login-call-add") == 2 && count("login-call-check") >= checks; }));
        EXPECT_EQ(count("login-call-check"), checks);
        _server->Stop();
        _server.reset();
        // The next row starts its own server and waits for exactly two commands, so those recorded
        // here must not remain.
        _requests.clear();
    }
}

TEST_F(LoginDialogTest, StoredAccountsAndTestAccounts)
{
    StartServer();
    // A stored token the server no longer accepts: logged, phone panel, the stored account kept.
    auto stale = std::make_shared<User>();
    stale->id = 1;
    stale->login = "7-9990000001";
    stale->token = "no longer valid";
    // Saved before Build, because the dialog looks for a stored account when it starts.
    ASSERT_TRUE(stale->StorageSave());
    Build();
    ASSERT_TRUE(Pump([this] { return _log.Contains("[User] Login failed"); }));
    EXPECT_TRUE(Dialog().canvasPhone->isShowed());
    std::shared_ptr<User> stored;
    EXPECT_TRUE(User::StorageRead(stored));
    EXPECT_TRUE(_logins.empty());
    EXPECT_FALSE(_log.Contains("no longer valid")); // the token never reaches the log

    // A stored account without a login signs in as the guest a frame later, without a request.
    auto guestRecord = std::make_shared<User>();
    ASSERT_TRUE(guestRecord->StorageSave());
    // Commands from the earlier start are still listed, so the guest sign-in is shown to send
    // nothing by an unchanged count.
    const size_t before = Commands().size();
    Build();
    ASSERT_TRUE(RunUntil([this] { return !_logins.empty(); }, 5));
    EXPECT_EQ(Commands().size(), before);
    EXPECT_EQ(Globals::user->name, "Гость");
    EXPECT_TRUE(Dialog().goTextGuest->activeSelf());
    EXPECT_TRUE(_log.Contains("[User] Login as Guest"));
    // A guest stays in portrait, unlike an account sign-in, which frees the rotation.
    EXPECT_EQ(engine::Screen::orientation(), engine::ScreenOrientation::Portrait);

    // A test-account number goes straight to "login" with that account's name and code, no call.
    User::StorageDelete();
    Globals::user.reset();
    _logins.clear();
    _requests.clear();
    // The account's login is deliberately unlike the typed number, which would otherwise become
    // 7-9000000000.
    Build({ { "9000000000", "7-9990000001", 4321 } });
    TapPhoneField();
    Type("9000000000");
    Dialog().buttonNext->Click();
    ASSERT_TRUE(Pump([this] { return !Commands().empty(); }));
    ASSERT_TRUE(
        Pump([this] { return _log.Contains("[User] Login failed"); })); // the sample's code is not 4321
    EXPECT_EQ(Commands(), std::vector<std::string> { "login" });
    EXPECT_TRUE(Dialog().callId().empty());
}

TEST(LoginDialogTelUrl, KeepsOnlyTheLeadingPlusAndDigits)
{
    struct Case {
        const char* phone;
        const char* url;
    };
    // A plus survives only as the first character: "12+34" loses it, and "++7" keeps one of two.
    // Everything else but digits is dropped, and an empty number still yields the bare scheme.
    const Case cases[] = {
        { "+7 (800) 000-00-00", "tel:+78000000000" },
        { "8 800 555 35 35", "tel:88005553535" },
        { "+7;calc&rm -rf", "tel:+7" },
        { "12+34", "tel:1234" },
        { "", "tel:" },
        { "++7", "tel:+7" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.phone);
        EXPECT_EQ(LoginDialog::TelUrl(test.phone), test.url);
    }
}

TEST(LoginDialogTestAccounts, AreReadFromAFileAndSkipIncompleteEntries)
{
    testsupport::TempDir dir;
    const auto file = dir.path() / "accounts.json";
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before it is read. Of the four elements the second lacks a code and the third is no object,
    // so accounts[1] is the fourth.
    std::ofstream(file) << R"([{"phone":"9000000000","login":"7-9000000000","code":12},
        {"phone":"9000000001","login":"7-9000000001"}, 5, {"phone":"9000000002","login":"x","code":7}])";
    const auto accounts = LoginDialog::LoadTestAccounts(file);
    ASSERT_EQ(accounts.size(), 2u);
    EXPECT_EQ(accounts[0].login, "7-9000000000");
    EXPECT_EQ(accounts[0].code, 12);
    EXPECT_EQ(accounts[1].phone, "9000000002");
    EXPECT_TRUE(LoginDialog::LoadTestAccounts(dir.path() / "absent.json").empty());
    // Text that does not parse gives an empty list, just like an absent file, rather than an
    // exception.
    std::ofstream(dir.path() / "bad.json") << "{";
    EXPECT_TRUE(LoginDialog::LoadTestAccounts(dir.path() / "bad.json").empty());
}

} // namespace
} // namespace podium::testing
