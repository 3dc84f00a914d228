/*
 * Checks where App puts its data, what starting and stopping do, and how it describes itself. The
 * directory choice is tested alone, through a table of environment settings. The other tests share
 * static state in App, Prefs and SecurePrefs: Start creates the data directory and opens the
 * preferences inside it, and Stop writes out what is still unsaved.
 */
#include "engine/platform/App.h"

#include "../prefs/TestSupport.h"
#include "engine/prefs/Prefs.h"
#include "engine/prefs/SecurePrefs.h"

#include <gtest/gtest.h>

#include <fstream>

namespace engine {
namespace {

using testsupport::LogCapture;
using testsupport::ScopedEnv;
using testsupport::TempDir;

TEST(AppResolveDataDir, PrefersConfigurationThenVariableThenXdgThenHome)
{
    struct Case {
        const char* name;
        std::optional<std::filesystem::path> configured;
        const char* dataDirVariable;
        const char* xdgDataHome;
        const char* home;
        // A configured path or the app's own variable is used as it stands, while the general
        // locations get the app name added: /tmp/xdg becomes /tmp/xdg/podium.
        std::filesystem::path expected;
    };
    // Each row takes away the source that won before it, so the next one in line shows. A relative
    // XDG_DATA_HOME is skipped, as the XDG base directory specification requires.
    const Case cases[] = {
        { "configured override", "/tmp/configured", "/tmp/variable", "/tmp/xdg", "/tmp/home",
            "/tmp/configured" },
        { "data dir variable", std::nullopt, "/tmp/variable", "/tmp/xdg", "/tmp/home", "/tmp/variable" },
        { "xdg data home", std::nullopt, nullptr, "/tmp/xdg", "/tmp/home", "/tmp/xdg/podium" },
        { "relative xdg ignored", std::nullopt, nullptr, "relative/xdg", "/tmp/home",
            "/tmp/home/.local/share/podium" },
        { "empty xdg ignored", std::nullopt, "", "", "/tmp/home", "/tmp/home/.local/share/podium" },
        { "home default", std::nullopt, nullptr, nullptr, "/tmp/home", "/tmp/home/.local/share/podium" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // These need names: an unnamed temporary would end with its own statement, before
        // ResolveDataDir reads the environment.
        ScopedEnv dataDir(App::DataDirVariable, test.dataDirVariable);
        ScopedEnv xdg("XDG_DATA_HOME", test.xdgDataHome);
        ScopedEnv home("HOME", test.home);
        EXPECT_EQ(App::ResolveDataDir("podium", test.configured), test.expected);
    }
}

class AppTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
    // All three are reset together because App::Start also opens Prefs and sets up SecurePrefs.
    static void ResetAll()
    {
        App::ResetForTesting();
        Prefs::ResetForTesting();
        SecurePrefs::ResetForTesting();
    }

    // Outlives TearDown, so the preferences are reset before the folder object is destroyed.
    TempDir _dir;
    LogCapture _log;
};

TEST_F(AppTest, StartCreatesTheDataDirAndOpensThePreferencesThere)
{
    // Neither level exists yet, so Start has to create the parent as well.
    const auto dataDir = _dir.path() / "deep" / "data";
    AppConfig config;
    config.appName = "podium";
    config.dataDir = dataDir;
    config.securePrefsKey = "secret";
    ASSERT_TRUE(App::Start(config));
    EXPECT_EQ(App::dataDir(), dataDir);
    EXPECT_TRUE(std::filesystem::is_directory(dataDir));
    EXPECT_EQ(Prefs::directory(), dataDir / "prefs");
    EXPECT_TRUE(SecurePrefs::isConfigured());

    // A clean shutdown saves what is pending.
    Prefs::SetString("language", "en");
    App::Stop();
    // No Save was called, so the value can only come back if Stop wrote it.
    ASSERT_TRUE(Prefs::Open(dataDir / "prefs"));
    EXPECT_EQ(Prefs::GetString("language"), "en");
}

TEST_F(AppTest, StartReportsADataDirThatCannotBeMade)
{
    const auto blocker = _dir.path() / "file";
    // A plain file stands where a parent directory would be needed. The temporary stream closes at
    // the end of the statement, so the file is there before Start runs.
    std::ofstream(blocker) << "x";
    AppConfig config;
    config.appName = "podium";
    config.dataDir = blocker / "data";
    EXPECT_FALSE(App::Start(config));
    EXPECT_TRUE(_log.Contains(LogKind::Error, (blocker / "data").string()));
}

TEST_F(AppTest, DescribesItselfAsADesktopBuild)
{
    EXPECT_FALSE(App::version().empty());
    EXPECT_NE(App::identifier().find('.'), std::string::npos); // reverse-DNS
    EXPECT_FALSE(App::isEditor());
    EXPECT_FALSE(App::isMobile());
    EXPECT_EQ(App::frameRate(), 60);
    App::setFrameRate(30);
    EXPECT_EQ(App::frameRate(), 30);
    // Zero brings back the default of 60 and is not stored as a rate.
    App::setFrameRate(0);
    EXPECT_EQ(App::frameRate(), 60);
    EXPECT_FALSE(App::quitRequested());
    // Quit only records the request, so the process runs on and the flag can be read.
    App::Quit();
    EXPECT_TRUE(App::quitRequested());
}

} // namespace
} // namespace engine
