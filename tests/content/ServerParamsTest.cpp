/*
 * Checks the server parameters: reading them from text, fetching them from the server and keeping
 * them in storage. They are one shared set, which a good text replaces as a whole. The tests
 * change that set and read it back, pumping frames until a fetched answer has taken effect.
 */
#include "content/accounts/ServerParams.h"

#include "ScriptedHttpServer.h"
#include "StoreTestFixture.h"

#include <gtest/gtest.h>

namespace podium {
namespace {

using testing::ScriptedReply;

class ServerParamsTest : public testing::StoreTestFixture { };

TEST_F(ServerParamsTest, FirstMatchingThresholdCountsAndMissingKindsAreFree)
{
    ServerParams::Deserialize(
        R"({"console_offline_time":600,"content_free_thresholds":[{"type":1,"time":30},{"type":1,"time":60},{"type":5,"time":20}]})");
    // Type 1 is listed with 30 and again with 60; the earlier one counts. Both are still written
    // back below.
    EXPECT_EQ(ServerParams::GetContentFreeThreshold(ContentType::Video), 30);
    EXPECT_EQ(ServerParams::GetContentFreeThreshold(ContentType::Model), 20);
    EXPECT_EQ(ServerParams::GetContentFreeThreshold(ContentType::Image), 0);
    EXPECT_EQ(ServerParams::consoleOfflineTime(), 600);
    EXPECT_EQ(ServerParams::Serialize(),
        R"({"console_offline_time":600,"content_free_thresholds":[{"type":1,"time":30},{"type":1,"time":60},{"type":5,"time":20}]})");

    ServerParams::Deserialize(R"({"console_offline_time":5})");
    // A key missing from the new text empties its list instead of keeping the old entries.
    EXPECT_TRUE(ServerParams::contentFreeThresholds().empty());
    EXPECT_THROW(ServerParams::Deserialize("[1]"), std::invalid_argument);
    EXPECT_EQ(ServerParams::consoleOfflineTime(), 5) << "a refused text keeps the parameters";
}

TEST_F(ServerParamsTest, LoadFromServerStoresTheAnswerAndAFailureLeavesEmptyParameters)
{
    SignIn();
    std::string answer = R"({"status":"SUCCESS","data":{"content_free_thresholds":[{"type":0,"time":10}]}})";
    // The answer is captured by reference, so assigning to it later changes what the same server
    // sends next.
    testing::ScriptedHttpServer server(
        [&answer](const testing::RecordedRequest&, int) { return ScriptedReply::Make(200, "OK", answer); });
    Settings::setServerUrl(server.Url(""));
    ServerParams::LoadFromServer();
    ASSERT_TRUE(Pump([] { return ServerParams::GetContentFreeThreshold(ContentType::Image) == 10; }));
    EXPECT_EQ(server.Requests().back().target, "/v1/get-params.php");

    // Clears the values in memory, so the 10 below can only come from storage.
    ServerParams::ResetForTesting();
    EXPECT_TRUE(ServerParams::StorageRead());
    EXPECT_EQ(ServerParams::GetContentFreeThreshold(ContentType::Image), 10);

    answer = "not json";
    ServerParams::LoadFromServer();
    // A failed load does not keep the last good values; callers then see every kind as free.
    ASSERT_TRUE(Pump([] { return ServerParams::contentFreeThresholds().empty(); }));
    ServerParams::StorageDelete();
    EXPECT_FALSE(ServerParams::StorageRead());

    // An answer that is not a parameters object empties them too, with the reason in the log.
    ServerParams::Deserialize(R"({"console_offline_time":5})");
    answer = R"({"status":"SUCCESS","data":[1]})";
    ServerParams::LoadFromServer();
    // The value was set to 5 just before, so reaching 0 shows that this answer emptied it.
    ASSERT_TRUE(Pump([] { return ServerParams::consoleOfflineTime() == 0; }));
    EXPECT_TRUE(_log.Contains("[ServerParams] Error loading parameters ["));
}

} // namespace
} // namespace podium
