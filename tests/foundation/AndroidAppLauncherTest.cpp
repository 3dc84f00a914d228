/*
 * Drives AndroidAppLauncher through a bridge whose package table and current intent come from JSON
 * and whose calls can be told to fail. The tests compare the returned value, the activities the
 * bridge recorded and the captured log lines. Launching and caller lookup meet in the intent: what
 * Launch puts into it is what GetCallerPackage reads back. The bridge and the app's holders are
 * static, so the fixture resets app statics before and after each test.
 */
#include "foundation/AndroidAppLauncher.h"

#include "LogCapture.h"
#include "engine/platform/AndroidBridge.h"
#include "engine/platform/App.h"
#include "support/AppStatics.h"

#include <gtest/gtest.h>

#include <string>

namespace podium {
namespace {

using engine::AndroidBridge;
using engine::LogKind;

constexpr const char* Viewer = "org.example.viewer";

class AndroidAppLauncherTest : public ::testing::Test {
protected:
    void SetUp() override { testing::ResetAppStatics(); }
    void TearDown() override { testing::ResetAppStatics(); }

    // Kind and whole text must both match, so the right message at the wrong level does not count.
    // The search covers everything captured since the fixture was built, not just the latest call.
    bool Logged(LogKind kind, const std::string& text) const
    {
        for (const auto& line : _log.Lines()) {
            if (line.kind == kind && line.text == text)
                return true;
        }
        return false;
    }

    testing::LogCapture _log;
};

TEST_F(AndroidAppLauncherTest, LaunchLogsWhatThePackageTableHoldsAndStartsOnlyALaunchableApp)
{
    struct Case {
        const char* name;
        const char* table; // the bridge's configuration
        bool launched;
        LogKind kind;
        const char* line;
    };
    const Case cases[] = {
        { "empty table", R"({"packages": []})", false, LogKind::Error,
            "Package NOT found: org.example.viewer" },
        { "installed, no launch intent", R"({"packages": [{"name": "org.example.viewer"}]})", false,
            LogKind::Info, "Package found: org.example.viewer" },
        { "installed and launchable", R"({"packages": [{"name": "org.example.viewer", "launchable": true}]})",
            true, LogKind::Info, "Package found: org.example.viewer" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // The activity count below is meant per case, so the bridge starts over before the next
        // table is applied.
        AndroidBridge::ResetForTesting();
        ASSERT_TRUE(AndroidBridge::Configure(test.table));
        EXPECT_EQ(AndroidAppLauncher::Launch(Viewer), test.launched);
        EXPECT_TRUE(Logged(test.kind, test.line));
        // A package that is installed but has no launch intent is logged as found and still starts
        // nothing, so the log line alone does not tell whether the launch worked.
        EXPECT_EQ(AndroidBridge::startedActivities().size(), test.launched ? 1u : 0u);
    }
}

TEST_F(AndroidAppLauncherTest, AStartedAppFindsThisAppsIdentifierAsItsCaller)
{
    ASSERT_TRUE(
        AndroidBridge::Configure(R"({"packages": [{"name": "org.example.viewer", "launchable": true}]})"));
    ASSERT_TRUE(AndroidAppLauncher::Launch(Viewer));
    ASSERT_EQ(AndroidBridge::startedActivities().size(), 1u);
    // A copy of the recorded intent, which is then handed back to the bridge as the one the
    // launched app was started with.
    const auto started = AndroidBridge::startedActivities()[0];
    EXPECT_EQ(started.package, Viewer);
    EXPECT_EQ(
        started.flags, AndroidBridge::FlagActivityNewTask | AndroidBridge::FlagActivityResetTaskIfNeeded);

    // The launched app reads its own intent.
    AndroidBridge::SetCurrentIntent(started);
    // Holds only if Launch stored this app's identifier under the same extra that GetCallerPackage
    // looks up.
    EXPECT_EQ(AndroidAppLauncher::GetCallerPackage(), engine::App::identifier());
}

TEST_F(AndroidAppLauncherTest, GetCallerPackageIsNullWithoutAnIntentOrItsExtra)
{
    EXPECT_EQ(AndroidAppLauncher::GetCallerPackage(), std::nullopt);
    ASSERT_TRUE(AndroidBridge::Configure(R"({"intent": {"extras": {"OTHER": "x"}}})"));
    EXPECT_EQ(AndroidAppLauncher::GetCallerPackage(), std::nullopt);
    // The same lookup with the expected key present, which shows that the null before it came from
    // the missing extra.
    ASSERT_TRUE(AndroidBridge::Configure(R"({"intent": {"extras": {"CALLER_PACKAGE": "org.example.hub"}}})"));
    EXPECT_EQ(AndroidAppLauncher::GetCallerPackage(), std::optional<std::string>("org.example.hub"));
}

TEST_F(AndroidAppLauncherTest, PlatformErrorsAreLoggedAndAnswerFalseOrNull)
{
    ASSERT_TRUE(
        AndroidBridge::Configure(R"({"packages": [{"name": "org.example.viewer", "launchable": true}]})"));
    // The package is launchable, so Launch gets as far as starting the activity. The failure must
    // come back as false plus a log line carrying this text, not as an exception.
    AndroidBridge::FailCalls(AndroidBridge::Call::StartActivity, "activity not found");
    EXPECT_FALSE(AndroidAppLauncher::Launch(Viewer));
    EXPECT_TRUE(Logged(LogKind::Error, "[AndroidAppLauncher] Launch error [activity not found]"));

    AndroidBridge::FailCalls(AndroidBridge::Call::CurrentIntent, "no activity");
    EXPECT_EQ(AndroidAppLauncher::GetCallerPackage(), std::nullopt);
    EXPECT_TRUE(Logged(LogKind::Error, "[AndroidAppLauncher] GetCallerPackage error [no activity]"));
}

TEST_F(AndroidAppLauncherTest, ACallerIsNotTrustedOnTheNameItDeclaredItself)
{
    // A package signed exactly like this app: its name in an intent extra still proves nothing.
    AndroidBridge::InstallPackage({ "org.example.sibling", { AndroidBridge::OwnSignature } });
    EXPECT_FALSE(AndroidAppLauncher::VerifyCallerIsTrusted(std::string("org.example.sibling")));
    EXPECT_FALSE(AndroidAppLauncher::VerifyCallerIsTrusted(engine::App::identifier()));
    EXPECT_TRUE(_log.Contains("[AndroidAppLauncher] VerifyCallerIsTrusted refused [org.example.sibling]"));

    // A null or empty caller is refused without a log line, unlike a named one, so the line count
    // must stay the same.
    const auto linesBefore = _log.Lines().size();
    EXPECT_FALSE(AndroidAppLauncher::VerifyCallerIsTrusted(std::nullopt));
    EXPECT_FALSE(AndroidAppLauncher::VerifyCallerIsTrusted(std::string()));
    EXPECT_EQ(_log.Lines().size(), linesBefore);
}

} // namespace
} // namespace podium
