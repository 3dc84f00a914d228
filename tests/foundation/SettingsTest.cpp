/*
 * Tests the stored settings, the rules for choosing and validating the server address, and the
 * fixed defaults. Settings reads and writes through engine::Prefs, which the fixture opens in a
 * temporary directory after resetting the static state. For the server address a stored value
 * comes first, then a valid environment variable, then the built-in default.
 */
#include "foundation/Settings.h"

#include "LogCapture.h"
#include "engine/prefs/Prefs.h"
#include "support/AppStatics.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace podium {
namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A variable set in the developer's own shell would otherwise take the place of the
        // default these tests expect.
        unsetenv("PODIUM_SERVER_URL");
        testing::ResetAppStatics();
        ASSERT_TRUE(engine::Prefs::Open(_directory));
    }
    void TearDown() override
    {
        unsetenv("PODIUM_SERVER_URL");
        testing::ResetAppStatics();
    }

    testsupport::TempDir _temp;
    const std::filesystem::path _directory { _temp.path() };
};

TEST_F(SettingsTest, FreshInstallReadsTheBuiltInServerUrlAndNoLanguage)
{
    EXPECT_EQ(Settings::serverUrl(), PODIUM_TEST_DEFAULT_SERVER_URL);
    EXPECT_TRUE(Settings::IsValidServerUrl(Settings::serverUrl()));
    EXPECT_EQ(Settings::language(), "");
}

// A stored empty value is different from no stored value: it is returned as it is and does not
// bring back the default.
TEST_F(SettingsTest, AStoredEmptyServerUrlStaysEmpty)
{
    Settings::setServerUrl("");
    EXPECT_EQ(Settings::serverUrl(), "");
}

TEST_F(SettingsTest, WritesAreSavedAtOnce)
{
    Settings::setServerUrl("https://content.example.org/api");
    Settings::setLanguage("en");
    // Reopening reads only what reached the disk.
    engine::Prefs::ResetForTesting();
    // The reset drops the values held in memory, so a setter that had only changed those would
    // fail the checks after this line.
    ASSERT_TRUE(engine::Prefs::Open(_directory));
    EXPECT_EQ(Settings::serverUrl(), "https://content.example.org/api");
    EXPECT_EQ(Settings::language(), "en");
    // Reads the raw key, which ties the name to existing installations: renaming it would lose the
    // address they have stored.
    EXPECT_EQ(engine::Prefs::GetString("serverUrl"), "https://content.example.org/api");
}

TEST_F(SettingsTest, EnvironmentOverridesTheDefaultOnlyWithAValidAddress)
{
    setenv("PODIUM_SERVER_URL", "https://127.0.0.1:8443", 1);
    EXPECT_EQ(Settings::serverUrl(), "https://127.0.0.1:8443");

    testing::LogCapture capture;
    // The variable is looked at again on each read, so changing it takes effect at once. Plain
    // http to a host that is not loopback is rejected with a warning, and the default is used
    // instead.
    setenv("PODIUM_SERVER_URL", "http://plain.example.org", 1);
    EXPECT_EQ(Settings::serverUrl(), PODIUM_TEST_DEFAULT_SERVER_URL);
    EXPECT_TRUE(capture.Contains("[WARNING] [Settings] PODIUM_SERVER_URL"));

    // A stored value wins over both.
    Settings::setServerUrl("https://stored.example.org");
    EXPECT_EQ(Settings::serverUrl(), "https://stored.example.org");
}

TEST(SettingsServerUrl, AcceptsHttpsAndLoopbackHttpWithoutTrailingSlash)
{
    struct Case {
        const char* url;
        bool valid;
    };
    const Case cases[] = {
        { "https://content.example.org", true },
        { "https://content.example.org:8443/base/path", true },
        { "https://content.example.org/", false },
        { "https://content.example.org/base/", false },
        { "http://content.example.org", false },
        { "HTTPS://content.example.org", false },
        { "https://", false },
        { "https:///path", false },
        { "https://host?query=1", false },
        { "https://host/a b", false },
        { "", false },
        { "http://127.0.0.1:8080", true },
        { "http://127.10.0.2/base", true },
        { "http://localhost:9000", true },
        { "http://[::1]:9000", true },
        { "http://127.0.0.1.example.org", false },
        { "http://localhost.example.org", false },
        { "http://127.0.0.1:8080/", false },
        { "http://10.0.0.1", false },
        { "http://[::1].example.org", false },
        { "http://127.0.0", false },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.url);
        EXPECT_EQ(Settings::IsValidServerUrl(test.url), test.valid);
    }
}

TEST(SettingsDefaults, FieldsStartAtTheirFixedValues)
{
    // These fields are static and this test has no fixture, so it first undoes whatever earlier
    // tests assigned.
    Settings::ResetForTesting();
    EXPECT_FALSE(Settings::isOperator);
    EXPECT_EQ(Settings::videoQuality, VideoQuality::Low);
    EXPECT_EQ(Settings::imageMaxSize, 4096);
    EXPECT_EQ(Settings::imageContentAutoNextDuration, 17);
    EXPECT_FALSE(Settings::serverUrlLocal.has_value());
    EXPECT_EQ(Settings::CHUNK_CRYPT_SIZE, 2000);
    // Compares the characters; a plain equality check on C strings would compare pointers.
    EXPECT_STREQ(Settings::APP_ID, "ZADUVU_VIEWER");
}

} // namespace
} // namespace podium
