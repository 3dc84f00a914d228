/*
 * Turns a phone number typed on the keypad into a signed-in account. Next asks the server for a
 * call check and fills _login and _callId; CheckCall, run when the app returns from pause, needs
 * both and trades them for a code. A stored account and a test account skip the call, so every
 * road meets in LoginStep, which ends with an account, with the guest or back at the phone panel.
 * Server replies arrive after the asking method has returned, so their callbacks test the Liveness
 * token before they touch this object.
 */
#include "screens/LoginDialog.h"

#include "content/accounts/Login.h"
#include "content/model/User.h"
#include "content/server/ContentServer.h"
#include "content/server/ContentServerRequestExt.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Screen.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/Text.h"
#include "foundation/DelayedCall.h"
#include "foundation/Events.h"
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "screens/NumKeyboard.h"
#include "screens/ScreenObjects.h"
#include "toolkit/UiButton.h"
#include "toolkit/UiButtons.h"
#include "toolkit/UiCanvas.h"
#include "toolkit/UiEvents.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdlib>
#include <fstream>

namespace podium {

namespace {

// A label that is not there reads as empty text, so callers can measure or edit the result without
// a check of their own.
std::string TextOf(const engine::Ref<engine::Text>& label)
{
    engine::Text* target = label.get();
    return target ? target->text() : std::string();
}

void SetInteractable(const engine::Ref<UiButton>& button, bool interactable)
{
    if (UiButton* target = button.get())
        target->setInteractable(interactable);
}

// A reply member as text: a string as it is, a number as its decimal text; anything else as "".
std::string MemberText(const nlohmann::json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end())
        return {};
    if (found->is_string())
        return found->get<std::string>();
    if (found->is_number_integer())
        return std::to_string(found->get<int64_t>());
    if (found->is_number_unsigned())
        return std::to_string(found->get<uint64_t>());
    return {};
}

// The whole text must be one decimal number that fits 32 bits: "1234" gives 1234, while "", " 12",
// "12a" and "3000000000" give nothing.
std::optional<int32_t> ParseCode(std::string_view text)
{
    int32_t value = 0;
    const auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first foreign character without an error, so for "12a" only the
    // comparison of the end pointer tells that text was left over.
    if (error != std::errc() || rest != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

void LoginDialog::OnStart()
{
    engine::Screen::setOrientation(engine::ScreenOrientation::Portrait);
    std::shared_ptr<User> stored;
    // Without a readable stored account Globals::user keeps what it already held, and the check at
    // the end of this method goes by that value.
    if (User::StorageRead(stored))
        Globals::user = stored;

    SetInteractable(buttonLogout, false);
    SetText(textUser, "");
    SetActive(goTextGuest, false);

    if (UiEvents* phone = eventsPhone.get())
        phone->onPointerClick.Subscribe(*this, [this](engine::PointerData&) { OpenKeyboard(); });
    SubscribeClick(buttonNext, *this, [this] { Next(); });
    SubscribeClick(buttonLogout, *this, [this] { Logout(); });
    // The Next button is worked out again whenever the phone panel starts to show, so it fits the
    // number in the label whichever step brought the panel back.
    if (UiCanvas* phonePanel = canvasPhone.get())
        phonePanel->onShowStart.Subscribe(*this, [this] { UpdateNextButton(); });
    UiButtons::OnClick(*this, "CLOSE_NUM_KEYBOARD", [this](const UserValue&) { CloseKeyboard(); });
    UiButtons::OnClick(*this, "LOGIN_CALL", [this](const UserValue&) { Call(); });
    UiButtons::OnClick(*this, "LOGIN_USE_ANOTHER_PHONE", [this](const UserValue&) { UseAnotherPhone(); });

    // An account that is already known is tried with its token and the unused code 0. The phone
    // panel is not shown here in that case; LoginStep shows it if the server refuses.
    if (const auto user = Globals::user) {
        LoginStep(user->login, 0, user->token);
        return;
    }
    ShowPanel(canvasPhone);
}

// Call sends the user out to the dialler, so the return to the app is the moment to ask whether
// the call was made.
void LoginDialog::OnAppPause(bool paused)
{
    if (!paused)
        CheckCall();
}

void LoginDialog::OpenKeyboard()
{
    NumKeyboard* keyboard = numKeyboard.get();
    if (!keyboard)
        return;
    // The keypad counts on from the digits already typed: with 4 in the label it lets 6 more
    // through before it reaches PhoneDigits.
    const auto count = static_cast<int32_t>(TextOf(textPhone).size());
    keyboard->Open([this](int32_t value) { OnNum(value); }, count, PhoneDigits, /*showHideButton=*/true);
}

void LoginDialog::CloseKeyboard()
{
    if (NumKeyboard* keyboard = numKeyboard.get())
        keyboard->Close();
}

// A value of zero or more is appended as a digit and a negative one removes the last character.
// The length limit is not checked here; NumKeyboard holds back digits beyond it.
void LoginDialog::OnNum(int32_t value)
{
    std::string phone = TextOf(textPhone);
    if (value >= 0)
        phone += std::to_string(value);
    else if (!phone.empty())
        phone.pop_back();
    // The label is the only store of the typed number: Next, OpenKeyboard and UpdateNextButton
    // read it back from there, so it must hold bare digits without formatting.
    SetText(textPhone, phone);
    UpdateNextButton();
}

void LoginDialog::UpdateNextButton()
{
    SetInteractable(buttonNext, TextOf(textPhone).size() == static_cast<size_t>(PhoneDigits));
}

void LoginDialog::Next()
{
    const std::string phone = TextOf(textPhone);
    // A number from the test table goes straight to LoginStep with its own login and code; no call
    // is requested, and _login and _callId stay as they were.
    for (const TestAccount& account : testAccounts) {
        if (account.phone == phone) {
            LoginStep(account.login, account.code, std::nullopt);
            return;
        }
    }
    // The login is the country code, a hyphen and the typed digits: 1234567890 becomes
    // "7-1234567890". It is kept in a member because CheckCall must send the same login with the
    // call's id later.
    _login = "7-" + phone;
    auto request = ContentServer::LoginCallAdd(_login);
    ContentServerRequestExt::OnComplete(request,
        [alive = Liveness(), this, phone](bool success, const std::string&, const std::string& data) {
            // After a failed request the phone panel and the number stay as they are, so the user
            // can press Next again.
            if (alive.expired() || !success)
                return;
            // With exceptions switched off, broken JSON gives a discarded value, which is not an
            // object either; the one test below covers both cases.
            const auto reply = nlohmann::json::parse(data, nullptr, false);
            if (!reply.is_object()) {
                if (Log::canError)
                    Log::Error("[LoginDialog] The call request's reply is not an object");
                return;
            }
            _phoneToCall = MemberText(reply, "call_phone");
            // A reply without an id leaves _callId empty, and CheckCall then asks nothing.
            _callId = MemberText(reply, "check_id");
            SetText(textPhoneTip, "+7" + phone);
            SetText(textPhoneToCall, _phoneToCall);
            // The keypad has a canvas of its own, so hiding the phone panel would not close it.
            CloseKeyboard();
            HidePanel(canvasPhone);
            ShowPanel(canvasAwaitingCall);
        });
}

std::string LoginDialog::TelUrl(std::string_view phone)
{
    std::string url = "tel:";
    bool first = true;
    for (char character : phone) {
        if (character >= '0' && character <= '9')
            url += character;
        else if (character == '+' && first)
            url += character;
        else
            continue;
        // Set only once a character has been kept, so a plus after leading spaces still counts as
        // leading: " +7 (12)" gives "tel:+712", while "7+1" gives "tel:71".
        first = false;
    }
    return url;
}

void LoginDialog::Call()
{
    engine::UrlOpener::OpenUrl(TelUrl(_phoneToCall));
}

void LoginDialog::CheckCall()
{
    // No id means that no call is waiting for its proof, so an ordinary return to the app sends no
    // request.
    if (_callId.empty())
        return;
    auto request = ContentServer::LoginCallCheck(_callId, _login);
    ContentServerRequestExt::OnComplete(request,
        [alive = Liveness(), this](bool success, const std::string& status, const std::string& data) {
            if (alive.expired())
                return;
            if (!success) {
                // Only a timeout ends the wait for this call. Any other failure keeps the id, so
                // the next return to the app asks again.
                if (status == ApiStatus::PHONE_CALL_TIMEOUT)
                    _callId.clear();
                return;
            }
            // Cleared before the code is read, whatever the reply holds: an answered check is used
            // once, and a later return to the app does not repeat it.
            _callId.clear();
            const auto code = ParseCode(data);
            if (!code) {
                // The reply holds no code to sign in with; the user starts again from the number.
                if (Log::canError)
                    Log::Error("[LoginDialog] The call check's reply holds no login code");
                HidePanel(canvasAwaitingCall);
                ShowPanel(canvasPhone);
                return;
            }
            LoginStep(_login, *code, std::nullopt);
        });
}

void LoginDialog::UseAnotherPhone()
{
    HidePanel(canvasAwaitingCall);
    ShowPanel(canvasPhone);
    SetText(textPhone, "");
    // Needed although showing the panel updates the button too: that update can still have seen
    // the old number, as the label is emptied after ShowPanel.
    UpdateNextButton();
}

// The common end of the sign-in roads. A call check or a test account brings a code and no token;
// the stored account brings its token and code 0.
void LoginDialog::LoginStep(
    const std::optional<std::string>& login, int32_t code, const std::optional<std::string>& token)
{
    // No login means the guest. The switch waits one frame, so when OnStart comes this way the
    // LogIn event does not go out in the middle of the start.
    if (!login || login->empty()) {
        DelayedCall::SkipFrame(
            [alive = Liveness(), this] {
                if (!alive.expired())
                    LoginGuest();
            },
            1);
        return;
    }
    auto request = ContentServer::Login(Login(login, code, token, std::nullopt));
    ContentServerRequestExt::OnComplete(
        request, [alive = Liveness(), this](bool success, const std::string&, const std::string& data) {
            if (alive.expired())
                return;
            std::shared_ptr<User> user;
            // A failed request and a reply that cannot be read both leave user null, so the single
            // check below handles them alike.
            if (success) {
                try {
                    user = User::Deserialize(data);
                } catch (const std::exception&) {
                    // The reply's text is the account with its token: never logged.
                    if (Log::canError)
                        Log::Error("[LoginDialog] The sign-in reply is not an account record");
                }
            }
            if (!user) {
                if (Log::canInfo)
                    Log::Info("[User] Login failed");
                ShowPanel(canvasPhone);
                return;
            }
            // Set before Events::LogIn goes out, so a listener that reads Globals::user finds the
            // new account.
            Globals::user = user;
            if (Log::canInfo)
                Log::Info("[User] Login success: id [" + std::to_string(user->id) + "], login ["
                    + user->login.value_or("") + "]");
            SetInteractable(buttonLogout, true);
            // Writes the account to storage, from where OnStart takes the login and token for the
            // next start.
            user->StorageSave();
            SetText(textUser, user->name.value_or("") + " (" + user->login.value_or("") + ")");
            SignedIn();
            Events::LogIn().Send(user);
            // Ends the portrait lock that OnStart and Logout set.
            engine::Screen::setOrientation(engine::ScreenOrientation::Auto);
        });
}

// The roads to a sign-in leave different panels open, so all of them are hidden here rather than
// by each caller.
void LoginDialog::SignedIn()
{
    HidePanel(canvasLogin);
    HidePanel(canvasPhone);
    HidePanel(canvasAwaitingCall);
    CloseKeyboard();
}

// The guest account comes from User::Guest without a request and is not written to storage here.
// The global is set before the event, as in LoginStep.
void LoginDialog::LoginGuest()
{
    if (Log::canInfo)
        Log::Info("[User] Login as Guest");
    Globals::user = User::Guest();
    SetInteractable(buttonLogout, true);
    SetActive(goTextGuest, true);
    SignedIn();
    Events::LogIn().Send(Globals::user);
}

void LoginDialog::Logout()
{
    if (Log::canInfo)
        Log::Info("[User] Logout");
    SetInteractable(buttonLogout, false);
    SetText(textUser, "");
    // Emptied before the phone panel is shown, so the update that runs on showing finds no digits
    // and switches Next off.
    SetText(textPhone, "");
    SetActive(goTextGuest, false);
    ShowPanel(canvasLogin);
    ShowPanel(canvasPhone);
    // Without this the next start would read the account again and sign in with its token.
    User::StorageDelete();
    // The account is dropped before Events::LogOut goes out, so listeners already find no user.
    Globals::user.reset();
    Events::LogOut().Send();
    engine::Screen::setOrientation(engine::ScreenOrientation::Portrait);
}

// A bad entry costs only itself: the loop logs it, goes on and keeps the good ones in file order.
std::vector<LoginDialog::TestAccount> LoginDialog::LoadTestAccounts(const std::filesystem::path& file)
{
    std::vector<TestAccount> accounts;
    std::ifstream in(file);
    if (!in) {
        if (Log::canWarning)
            Log::Warning("[LoginDialog] The test-account file cannot be read: " + file.string());
        return accounts;
    }
    const auto table = nlohmann::json::parse(in, nullptr, false);
    if (!table.is_array()) {
        if (Log::canWarning)
            Log::Warning("[LoginDialog] The test-account file is not a JSON array: " + file.string());
        return accounts;
    }
    for (const auto& entry : table) {
        // A missing member is read as null, which fails the type test, so each test covers both an
        // absent member and one of the wrong type.
        if (!entry.is_object() || !entry.value("phone", nlohmann::json()).is_string()
            || !entry.value("login", nlohmann::json()).is_string()
            || !entry.value("code", nlohmann::json()).is_number_integer()) {
            if (Log::canWarning)
                Log::Warning("[LoginDialog] A test account without phone, login and code is left out");
            continue;
        }
        // On a const object the index operator requires the key to exist; the check above
        // guarantees it for all three members.
        accounts.push_back(TestAccount { entry["phone"].get<std::string>(), entry["login"].get<std::string>(),
            entry["code"].get<int32_t>() });
    }
    return accounts;
}

std::vector<LoginDialog::TestAccount> LoginDialog::TestAccountsFromEnvironment()
{
    const char* path = std::getenv(TestAccountsVariable);
    // A variable that is set but empty counts as not set, so no attempt to open a file and no
    // warning follow.
    if (!path || !*path)
        return {};
    return LoadTestAccounts(path);
}

// Lists every engine::Ref field of the class; a new one has to be added here as well.
void LoginDialog::RemapRefs(engine::RefRemap& remap)
{
    remap(canvasLogin);
    remap(canvasPhone);
    remap(canvasAwaitingCall);
    remap(buttonNext);
    remap(buttonLogout);
    remap(eventsPhone);
    remap(textPhone);
    remap(textPhoneTip);
    remap(textPhoneToCall);
    remap(textUser);
    remap(goTextGuest);
    remap(numKeyboard);
}

} // namespace podium
