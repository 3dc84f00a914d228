/*
 * Checks the two services by the records they keep for tests: UrlOpener logs and stores a URL
 * instead of opening it, and Haptics counts its impacts.
 */
#include "../prefs/TestSupport.h"
#include "engine/platform/UrlOpener.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using testsupport::LogCapture;

TEST(UrlOpener, LogsAndRecordsTheUrlWithoutRunningAnything)
{
    UrlOpener::ResetForTesting();
    LogCapture log;
    // Text that a shell would act on stays text.
    const std::string url = "tel:+70000000000; touch /tmp/podium-opened-$(id -u)";
    UrlOpener::OpenUrl(url);
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].kind, LogKind::Info);
    EXPECT_EQ(lines[0].text, "[Platform] OpenUrl [" + url + "]");
    EXPECT_EQ(UrlOpener::openedUrls(), std::vector<std::string> { url });
    // Had a shell run the text, it would have created this file, named after the user's id.
    EXPECT_FALSE(std::filesystem::exists("/tmp/podium-opened-" + std::to_string(::getuid())));
    UrlOpener::ResetForTesting();
}

TEST(Haptics, CountsImpactsOnlyWhileEnabled)
{
    Haptics::ResetForTesting();
    Haptics::LightImpact();
    Haptics::setEnabled(false);
    Haptics::LightImpact();
    // Of the two impacts, the one made while disabled is not counted.
    EXPECT_EQ(Haptics::lightImpactCount(), 1);
    Haptics::ResetForTesting();
}

} // namespace
} // namespace engine
