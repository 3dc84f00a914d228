#include "link/LinkSend.h"

#include "foundation/Log.h"
#include "link/NetMessageSystem.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace podium {
namespace {

using namespace NetMessageSystem;
using testsupport::LogCapture;

class LinkSendTest : public testing::Test {
protected:
    LinkSendTest() { Log::setLevel(Log::Level::Debug); }
    ~LinkSendTest() override { Log::ResetForTesting(); }

    LogCapture log;
};

// Both ends of the link write their traffic lines through these steps; the lines name the end and the
// other side, and an outside text reaches the log clipped, never as a line of its own.
TEST_F(LinkSendTest, TrafficLinesNameTheEndAndTheOtherSide)
{
    const std::string envelope = NetMessageWrapper::Serialize(PauseMedia(true));
    const auto sent = EnvelopeToSend(PauseMedia(true), "ContentViewerServer", "2:127.0.0.1");
    ASSERT_TRUE(sent);
    EXPECT_EQ(*sent, envelope);
    LogReceived("ContentViewerClient", "127.0.0.1", "one\ntwo");
    const auto junk = DecodeOrLog("not an envelope", "ContentViewerClient", "127.0.0.1");
    EXPECT_EQ(junk, nullptr);
    const auto decoded = DecodeOrLog(envelope, "ContentViewerServer", "2:127.0.0.1");
    ASSERT_NE(decoded, nullptr);
    EXPECT_STREQ(decoded->TypeName(), "PauseMedia");

    const auto texts = log.Texts();
    ASSERT_EQ(texts.size(), 3u);
    // The envelope's own backslashes are escaped like any other outside text.
    EXPECT_EQ(texts[0],
        R"([DEBUG] [ContentViewerServer] [SEND] [TO 2:127.0.0.1] [{"type":"PauseMedia","message":"{\\"pause\\":true}"}])");
    EXPECT_EQ(texts[1], "[DEBUG] [ContentViewerClient] [RECV] [FROM 127.0.0.1] [one\\ntwo]");
    EXPECT_EQ(texts[2].rfind("[WARNING] [ContentViewerClient] Message from [127.0.0.1] dropped [", 0), 0u)
        << texts[2];
}

TEST_F(LinkSendTest, AMessageThatCannotBeWrittenIsNotSentAndOnlyItsErrorIsLogged)
{
    const auto sent
        = EnvelopeToSend(ClearScreen(static_cast<VisualMode>(99)), "ContentViewerClient", "127.0.0.1");
    EXPECT_FALSE(sent);
    EXPECT_EQ(log.Count("[SEND]"), 0);
    EXPECT_TRUE(log.Contains(
        R"([ERROR] [ContentViewerClient] [ClearScreen] not sent ["visualMode" is not one of its names])"));
}

TEST_F(LinkSendTest, TrafficLinesWaitForTheDebugLevel)
{
    Log::setLevel(Log::Level::Info);
    EXPECT_TRUE(EnvelopeToSend(PauseMedia(true), "ContentViewerServer", "2:127.0.0.1"));
    LogReceived("ContentViewerServer", "2:127.0.0.1", "text");
    EXPECT_EQ(log.Count(""), 0);
}

} // namespace
} // namespace podium
