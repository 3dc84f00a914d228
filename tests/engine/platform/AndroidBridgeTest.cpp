/*
 * Checks that AndroidBridge answers questions about packages, intents, window flags and settings
 * from state that the tests put in themselves. State goes in through calls such as InstallPackage
 * and SetSetting, or all together from a JSON document through Configure, and is read back through
 * the getters. FailCalls makes one kind of call throw, so that error handling can be tried out.
 * All of this is static state shared by the whole process.
 */
#include "engine/platform/AndroidBridge.h"

#include "../prefs/TestSupport.h"
#include "engine/platform/App.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

class AndroidBridgeTest : public ::testing::Test {
protected:
    // Resetting before the test drops what earlier tests in the process left behind, and resetting
    // after it keeps this test's packages and flags from reaching later ones.
    void SetUp() override { AndroidBridge::ResetForTesting(); }
    void TearDown() override { AndroidBridge::ResetForTesting(); }

    testsupport::LogCapture _log;
};

TEST_F(AndroidBridgeTest, PackagesAnswerWithSignaturesOnlyWhenAskedFor)
{
    Intent launch;
    launch.package = "org.example.viewer";
    AndroidBridge::InstallPackage({ "org.example.viewer", { "cert-a" } }, launch);

    // Without the flag the package is found but its signature list is empty, even though it was
    // installed with one.
    const auto plain = AndroidBridge::GetPackageInfo("org.example.viewer", 0);
    ASSERT_TRUE(plain.has_value());
    EXPECT_TRUE(plain->signatures.empty());
    // The trailing underscore is there because signed is a C++ keyword.
    const auto signed_ = AndroidBridge::GetPackageInfo("org.example.viewer", AndroidBridge::GetSignatures);
    ASSERT_TRUE(signed_.has_value());
    EXPECT_EQ(signed_->signatures, std::vector<std::string> { "cert-a" });
    EXPECT_EQ(AndroidBridge::GetLaunchIntent("org.example.viewer"), launch);

    EXPECT_FALSE(AndroidBridge::GetPackageInfo("org.example.absent", 0).has_value());
    EXPECT_FALSE(AndroidBridge::GetLaunchIntent("org.example.absent").has_value());
    // The app itself is installed and signed.
    const auto own = AndroidBridge::GetPackageInfo(App::identifier(), AndroidBridge::GetSignatures);
    // The app is found although the fixture has just reset the bridge and nothing here installed
    // it.
    ASSERT_TRUE(own.has_value());
    EXPECT_FALSE(own->signatures.empty());
}

TEST_F(AndroidBridgeTest, IntentsCarryFlagsAndExtras)
{
    Intent intent;
    intent.AddFlags(AndroidBridge::FlagActivityNewTask);
    // Flags add up, so the second call must keep the bit set by the first.
    intent.AddFlags(AndroidBridge::FlagActivityResetTaskIfNeeded);
    // PutExtra returns the intent for chaining, and a second value under the same key replaces the
    // first.
    intent.PutExtra("CALLER_PACKAGE", "org.podium.presenter").PutExtra("CALLER_PACKAGE", "replaced");
    EXPECT_EQ(
        intent.flags, AndroidBridge::FlagActivityNewTask | AndroidBridge::FlagActivityResetTaskIfNeeded);
    EXPECT_EQ(intent.GetStringExtra("CALLER_PACKAGE"), std::optional<std::string>("replaced"));
    EXPECT_EQ(intent.GetStringExtra("OTHER"), std::nullopt);

    AndroidBridge::StartActivity(intent);
    ASSERT_EQ(AndroidBridge::startedActivities().size(), 1u);
    EXPECT_EQ(AndroidBridge::startedActivities()[0], intent);
    // Starting an activity only records the intent. The current intent is separate and stays empty
    // until it is set.
    EXPECT_EQ(AndroidBridge::currentIntent(), std::nullopt);
    AndroidBridge::SetCurrentIntent(intent);
    EXPECT_EQ(AndroidBridge::currentIntent(), intent);
}

TEST_F(AndroidBridgeTest, WindowFlagsFollowAddClearAndMaskedSet)
{
    // The steps run on one shared set of flags, each starting from what the step before left, so
    // their order matters.
    struct Step {
        const char* name;
        enum { Add, Clear, Set } op;
        int32_t flags;
        // Used only by Set.
        int32_t mask;
        int32_t expected;
    };
    // Set replaces just the bits under the mask. From 0xC01, setting 0x400 under 0xC00 keeps the
    // 0x1 outside the mask and gives 0x401. Setting 0xFFFF under 0x800 then adds only 0x800, which
    // gives 0xC01.
    const Step steps[] = {
        { "add", Step::Add, 0x1, 0, 0x1 },
        { "add more", Step::Add, 0xC00, 0, 0xC01 },
        { "set under a mask keeps bits outside it", Step::Set, 0x400, 0xC00, 0x401 },
        { "set bits outside the mask are ignored", Step::Set, 0xFFFF, 0x800, 0xC01 },
        { "clear", Step::Clear, 0xC00, 0, 0x1 },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.op == Step::Add)
            AndroidBridge::AddWindowFlags(step.flags);
        if (step.op == Step::Clear)
            AndroidBridge::ClearWindowFlags(step.flags);
        if (step.op == Step::Set)
            AndroidBridge::SetWindowFlags(step.flags, step.mask);
        EXPECT_EQ(AndroidBridge::windowFlags(), step.expected);
    }
    AndroidBridge::setCutoutMode(AndroidBridge::CutoutModeShortEdges);
    EXPECT_EQ(AndroidBridge::cutoutMode(), 1);
}

TEST_F(AndroidBridgeTest, SettingsAndScriptedFailures)
{
    // A setting that was never stored reads as nullopt, which keeps it apart from one stored as 0.
    EXPECT_EQ(AndroidBridge::GetInt("accelerometer_rotation"), std::nullopt);
    AndroidBridge::SetSetting("accelerometer_rotation", 1);
    EXPECT_EQ(AndroidBridge::GetInt("accelerometer_rotation"), 1);

    AndroidBridge::FailCalls(AndroidBridge::Call::Settings, "settings unavailable");
    EXPECT_THROW(AndroidBridge::GetInt("accelerometer_rotation"), AndroidError);
    // The failure covers only the chosen kind of call, so package queries still answer.
    EXPECT_NO_THROW(AndroidBridge::GetPackageInfo("x", 0));
    AndroidBridge::FailCalls(AndroidBridge::Call::Settings, "");
    // Once the failure is lifted, the value stored before it is still there.
    EXPECT_EQ(AndroidBridge::GetInt("accelerometer_rotation"), 1);

    AndroidBridge::FailCalls(AndroidBridge::Call::StartActivity, "no activity");
    // A try block instead of EXPECT_THROW, because the message has to be checked as well.
    try {
        AndroidBridge::StartActivity(Intent {});
        FAIL() << "expected a throw";
    } catch (const AndroidError& error) {
        EXPECT_STREQ(error.what(), "no activity");
    }
    // A start that throws must not be recorded.
    EXPECT_TRUE(AndroidBridge::startedActivities().empty());
}

TEST_F(AndroidBridgeTest, FillsFromAConfigurationDocument)
{
    ASSERT_TRUE(AndroidBridge::Configure(R"({
        "packages": [{"name": "org.example.viewer", "signatures": ["cert-a"], "launchable": true},
                     {"name": "org.example.lib"}],
        "settings": {"accelerometer_rotation": 0},
        "intent": {"flags": 4, "extras": {"CALLER_PACKAGE": "org.example.launcher"}}
    })"));
    EXPECT_TRUE(AndroidBridge::GetLaunchIntent("org.example.viewer").has_value());
    // A package without the launchable member has no launch intent, yet it counts as installed.
    EXPECT_FALSE(AndroidBridge::GetLaunchIntent("org.example.lib").has_value());
    EXPECT_TRUE(AndroidBridge::GetPackageInfo("org.example.lib", 0).has_value());
    EXPECT_EQ(AndroidBridge::GetInt("accelerometer_rotation"), 0);
    const auto intent = AndroidBridge::currentIntent();
    ASSERT_TRUE(intent.has_value());
    EXPECT_EQ(intent->flags, 4);
    EXPECT_EQ(intent->GetStringExtra("CALLER_PACKAGE"), std::optional<std::string>("org.example.launcher"));

    // A bad member anywhere changes nothing.
    for (const char* bad : { R"({"packages": [{"name": "org.example.new"}, {"signatures": []}]})",
             R"({"settings": {"x": "one"}, "packages": [{"name": "org.example.new"}]})", "[]", "{" }) {
        SCOPED_TRACE(bad);
        // The first two documents contain a good package next to a bad entry, so finding that
        // package afterwards would mean the document was applied in part.
        EXPECT_FALSE(AndroidBridge::Configure(bad));
        EXPECT_FALSE(AndroidBridge::GetPackageInfo("org.example.new", 0).has_value());
    }
}

} // namespace
} // namespace engine
