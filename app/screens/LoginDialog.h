#pragma once

#include "engine/core/Fwd.h"
#include "engine/core/Ref.h"
#include "engine/ui/Fwd.h"
#include "foundation/SmartBehaviour.h"
#include "screens/Fwd.h"
#include "toolkit/Fwd.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace podium {

// The first screen: signs the presenter in with a 10-digit phone number that a phone call proves, or
// again with the token of the stored account, or as the guest; and signs out. The outcome goes out
// on Events::LogIn and Events::LogOut, the account into Globals::user. It holds the screen in portrait
// until a server sign-in succeeds. Main thread only; everything, server replies included, arrives here
// on the main thread.
class LoginDialog : public engine::Cloneable<LoginDialog, SmartBehaviour> {
public:
    // A number that signs in to its account without the call, from configuration.
    struct TestAccount {
        std::string phone; // 10 digits, as typed
        std::string login;
        int32_t code { 0 };
    };
    // The environment variable naming a JSON file [{"phone", "login", "code"}]; none by default.
    static constexpr const char* TestAccountsVariable = "PODIUM_TEST_ACCOUNTS_FILE";
    static constexpr int32_t PhoneDigits = 10;

    // --- Scene fields.
    engine::Ref<UiCanvas> canvasLogin;
    engine::Ref<UiCanvas> canvasPhone;
    engine::Ref<UiCanvas> canvasAwaitingCall;
    engine::Ref<UiButton> buttonNext;
    engine::Ref<UiButton> buttonLogout;
    engine::Ref<UiEvents> eventsPhone;
    engine::Ref<engine::Text> textPhone;
    engine::Ref<engine::Text> textPhoneTip;
    engine::Ref<engine::Text> textPhoneToCall;
    engine::Ref<engine::Text> textUser;
    engine::Ref<engine::SceneObject> goTextGuest;
    engine::Ref<NumKeyboard> numKeyboard;
    std::vector<TestAccount> testAccounts;

    void LoginGuest();
    void OnPressCode() { }

    // The steps the screen takes; public for the scene and its tests.
    void LoginStep(
        const std::optional<std::string>& login, int32_t code, const std::optional<std::string>& token);
    void OnNum(int32_t value);
    void Next();
    void Call();
    void CheckCall();
    void UseAnotherPhone();
    void Logout();

    const std::string& login() const { return _login; }
    const std::string& callId() const { return _callId; }
    const std::string& phoneToCall() const { return _phoneToCall; }

    // "tel:" and the number's leading "+" and digits; everything else (spaces, hyphens, brackets, and
    // any character that could mean something else to a dialler) is left out.
    static std::string TelUrl(std::string_view phone);
    // The table of a JSON file; an absent, unreadable or malformed file gives an empty table (logged).
    static std::vector<TestAccount> LoadTestAccounts(const std::filesystem::path& file);
    // The table of the file that TestAccountsVariable names, or an empty one.
    static std::vector<TestAccount> TestAccountsFromEnvironment();

    void RemapRefs(engine::RefRemap& remap) override;

protected:
    void OnStart() override;
    void OnAppPause(bool paused) override;

private:
    void UpdateNextButton();
    void OpenKeyboard();
    void CloseKeyboard();
    void SignedIn();

    std::string _login;
    std::string _phoneToCall;
    std::string _callId;
};

} // namespace podium
