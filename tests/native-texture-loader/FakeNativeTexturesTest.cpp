/*
 * Drives the scripted fake through its function table, the way loading code would: requests are
 * enqueued, render events are issued by hand, and the results and the recorded calls are read
 * back. The fake and the logged lines both live for the whole process, so the fixture clears them
 * before each test.
 */
#include "FakeNativeTextures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ntl::testing {
namespace {

// Lives in a function because the log callback is a plain function pointer that gets no context to
// write through.
std::vector<std::pair<std::string, int32_t>>& LoggedLines()
{
    static std::vector<std::pair<std::string, int32_t>> lines;
    return lines;
}

void RecordLine(const char* message, int32_t level)
{
    LoggedLines().emplace_back(message, level);
}

class FakeNativeTexturesTest : public ::testing::Test {
protected:
    FakeNativeTexturesTest()
    {
        FakeNativeTextures::Reset();
        LoggedLines().clear();
    }
    const NativeTextureApi& api = *FakeNativeTextures::Api();
    const std::vector<uint8_t> bytes = { 1, 2, 3 };
};

TEST_F(FakeNativeTexturesTest, CompletesAfterTheScriptedRenderEvents)
{
    FakeNativeTextures::SetDefaults(/*renderEventsUntilDone=*/2, 32, 16);
    const int32_t id = api.EnqueueBytes(bytes.data(), 3, 4096, 1);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(FakeNativeTextures::lastBytes(), bytes);
    NtlRenderEventFunc renderEvent = api.GetRenderEventFunc();
    // Two events were scripted, so this one leaves the request undone with texture 0; the second
    // completes it and hands out name 1.
    renderEvent(id);
    EXPECT_EQ(api.IsRequestDone(id), 0);
    EXPECT_EQ(api.GetRequestTexId(id), 0);
    renderEvent(id);
    EXPECT_EQ(api.IsRequestDone(id), 1);
    EXPECT_EQ(api.GetRequestTexId(id), 1);
    EXPECT_EQ(api.GetRequestWidth(id), 32);
    EXPECT_EQ(api.GetRequestHeight(id), 16);
    EXPECT_EQ(FakeNativeTextures::CountCalls("RenderEvent"), 2);
    const auto calls = FakeNativeTextures::calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].function, "EnqueueBytes");
    // The record leaves the data pointer out: 3 bytes, maximum 4096, mips 1.
    EXPECT_EQ(calls[0].arguments, (std::vector<int64_t> { 3, 4096, 1 }));
}

TEST_F(FakeNativeTexturesTest, ScriptsFailuresSizesAndRefusals)
{
    // Scripted before the request exists, so the next enqueue gets texture 77 and width 0; the one
    // after it falls back to the defaults until Fail().
    FakeNativeTextures::Script(FakeNativeTextures::nextRequestId(), 1, 77, 0, 10);
    const int32_t zeroWidth = api.EnqueueBytes(bytes.data(), 3, 0, 0);
    const int32_t failing = api.EnqueueBytes(bytes.data(), 3, 0, 0);
    FakeNativeTextures::Fail(failing);
    FakeNativeTextures::RefuseNextEnqueue();
    EXPECT_EQ(api.EnqueueBytes(bytes.data(), 3, 0, 0), -1);
    // The scripted refusal covers one call; this one is refused for its missing bytes.
    EXPECT_EQ(api.EnqueueBytes(nullptr, 0, 0, 0), -1);

    api.GetRenderEventFunc()(zeroWidth);
    api.GetRenderEventFunc()(failing);
    EXPECT_EQ(api.GetRequestTexId(zeroWidth), 77);
    EXPECT_EQ(api.GetRequestWidth(zeroWidth), 0);
    EXPECT_EQ(api.IsRequestDone(failing), 1);
    EXPECT_EQ(api.GetRequestTexId(failing), 0);

    api.CancelRequest(zeroWidth);
    EXPECT_EQ(api.IsRequestDone(zeroWidth), 1); // unknown now
    EXPECT_EQ(api.GetRequestTexId(zeroWidth), 0);
    api.GetDeleteTextureFunc()(77);
    EXPECT_EQ(FakeNativeTextures::calls().back().arguments, (std::vector<int64_t> { 77 }));
}

TEST_F(FakeNativeTexturesTest, RelaysLogLinesToTheRegisteredCallback)
{
    FakeNativeTextures::EmitLog("before", 1); // no callback yet: dropped
    api.SetLogCallback(RecordLine);
    FakeNativeTextures::EmitLog("decoded", 4);
    // One line, not two: what was emitted before the registration is not kept for later.
    ASSERT_EQ(LoggedLines().size(), 1u);
    EXPECT_EQ(LoggedLines()[0], (std::pair<std::string, int32_t> { "decoded", 4 }));
}

} // namespace
} // namespace ntl::testing
