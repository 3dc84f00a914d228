/*
 * Tests the texture library through its C functions, with its real worker thread and a fake
 * uploader in place of a graphics context. A request is enqueued, decoded on the worker, and
 * finished by a render event that the test issues on its own thread; only then do its name and
 * size become readable. Without an uploader the library hands out counter names. The library and
 * the record of log lines, uploads and deletes are process-wide, so the fixture shuts the library
 * down and clears the record around each test.
 */
#include "TestImages.h"
#include "native-texture-loader/NativeTextureApi.h"
#include "native-texture-loader/native_texture_loader.h"
#include "support/TempDir.h"
#include "support/Wait.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using ntl::testing::Bands;
using ntl::testing::EncodeJpeg;
using ntl::testing::EncodePng;
using ::testing::HasSubstr;

const std::vector<uint8_t> Red = { 255, 0, 0, 255 };
const std::vector<uint8_t> Blue = { 0, 0, 255, 255 };

// The library takes plain function pointers, so what they record lives here.
struct Recorded {
    // Log lines arrive from the worker while the test reads them. The mutex is not recursive and
    // the callbacks take it too, so a test must not hold it while calling into the library.
    std::mutex mutex;
    std::vector<std::pair<int32_t, std::string>> logLines;
    struct Upload {
        int32_t width, height, mips;
        std::vector<uint8_t> firstPixel;
        std::vector<uint8_t> lastPixel;
    };
    std::vector<Upload> uploads;
    std::vector<int32_t> deleted;
    // Starts at 100 so that names from the fake uploader can't be confused with the library's own
    // counter, which starts at 1.
    int32_t nextName { 100 };
    bool failUploads { false };
};

Recorded& Record()
{
    static Recorded recorded;
    return recorded;
}

void RecordLog(const char* message, int32_t level)
{
    std::lock_guard lock(Record().mutex);
    Record().logLines.emplace_back(level, message);
}

// Keeps copies of the first and last pixel only, which is enough to tell the row order. A return
// of 0 reports a failed upload and uses up no name.
int32_t FakeUpload(void* context, const uint8_t* rgba, int32_t width, int32_t height, int32_t mips)
{
    EXPECT_EQ(context, &Record());
    std::lock_guard lock(Record().mutex);
    // Byte offset of the last RGBA pixel: (8 * 8 - 1) * 4 = 252 for an 8 x 8 image. The cast makes
    // the product size_t before it can overflow an int.
    const size_t last = (static_cast<size_t>(width) * height - 1) * 4;
    Record().uploads.push_back({ width, height, mips, { rgba, rgba + 4 }, { rgba + last, rgba + last + 4 } });
    return Record().failUploads ? 0 : Record().nextName++;
}

void FakeDelete(void*, int32_t name)
{
    std::lock_guard lock(Record().mutex);
    Record().deleted.push_back(name);
}

class NativeTextureLoader : public ::testing::Test {
protected:
    // The shutdown comes first: it ends the worker of an earlier test, which could otherwise still
    // log into the record after it was cleared. The callback is set last, so the record starts
    // empty.
    void SetUp() override
    {
        NtlShutdown();
        NtlSetUploader(nullptr);
        {
            std::lock_guard lock(Record().mutex);
            Record().logLines.clear();
            Record().uploads.clear();
            Record().deleted.clear();
            Record().nextName = 100;
            Record().failUploads = false;
        }
        SetLogCallback(RecordLog);
    }
    void TearDown() override
    {
        // Stops the worker before the uploader and the callback are taken away.
        NtlShutdown();
        NtlSetUploader(nullptr);
        SetLogCallback(nullptr);
    }

    static void UseFakeGl()
    {
        // Static, because the library gets a pointer to it and may use it long after this function
        // has returned.
        static const NtlUploader uploader { &Record(), FakeUpload, FakeDelete };
        NtlSetUploader(&uploader);
    }

    // Issues the render event once per "frame" until the request is done, as the app's poll does; the
    // worker decodes meanwhile. Returns the number of frames it took, or -1 when the wait gave up
    // (which fails the test, naming the request).
    static int32_t PollUntilDone(int32_t id)
    {
        int32_t frames = 0;
        const bool done = testsupport::PumpFor(
            "request " + std::to_string(id) + " to be done",
            [&] {
                ++frames;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            },
            [&] {
                // The event has to come before the check: a decoded request becomes done only
                // through a render event, so checking alone would wait until the timeout.
                GetRenderEventFunc()(id);
                return IsRequestDone(id) != 0;
            });
        return done ? frames : -1;
    }

    // Waits for the worker's decode without issuing render events (the request stays not done).
    static bool WaitForLog(int32_t level, const std::string& part)
    {
        // The lock is taken anew for each check, so the worker can add lines in between. All lines
        // since SetUp() are searched, which means that a line logged before the wait began counts
        // as well.
        return testsupport::WaitUntil("the library's line \"" + part + "\"", [&] {
            std::lock_guard lock(Record().mutex);
            for (const auto& [lineLevel, text] : Record().logLines)
                if (lineLevel == level && text.find(part) != std::string::npos)
                    return true;
            return false;
        });
    }

    // Returns a copy, so callers can walk the lines without holding the lock.
    static std::vector<std::pair<int32_t, std::string>> Lines()
    {
        std::lock_guard lock(Record().mutex);
        return Record().logLines;
    }

    static int32_t Enqueue(const std::vector<uint8_t>& bytes, int32_t maxSize = 0, int32_t mips = 0)
    {
        return EnqueueBytes(bytes.data(), static_cast<int32_t>(bytes.size()), maxSize, mips);
    }
};

TEST_F(NativeTextureLoader, HeadlessRequestsGetCounterNamesAndScaledSizes)
{
    const auto wide = EncodePng(400, 100, 4, Bands(400, 100, 4, { Red, Blue }));
    const auto tall = EncodeJpeg(64, 256, Bands(64, 256, 3, { Red, Blue }));
    const int32_t first = Enqueue(wide, 200, 1);
    const int32_t second = Enqueue(tall, 128, 0);
    EXPECT_GE(first, 1);
    EXPECT_NE(first, second);

    // The first request is finished before the second gets a render event, which fixes the order
    // of the names 1 and 2. The longer side is scaled to the maximum: 400 x 100 within 200 gives
    // 200 x 50, and 64 x 256 within 128 gives 32 x 128.
    ASSERT_GE(PollUntilDone(first), 0);
    ASSERT_GE(PollUntilDone(second), 0);
    EXPECT_EQ(GetRequestTexId(first), 1);
    EXPECT_EQ(GetRequestTexId(second), 2);
    EXPECT_EQ(GetRequestWidth(first), 200);
    EXPECT_EQ(GetRequestHeight(first), 50);
    EXPECT_EQ(GetRequestWidth(second), 32);
    EXPECT_EQ(GetRequestHeight(second), 128);
}

TEST_F(NativeTextureLoader, StaysUndoneUntilTheRenderEventUploads)
{
    UseFakeGl();
    const int32_t id = Enqueue(EncodePng(8, 8, 4, Bands(8, 8, 4, { Red, Blue })), 0, 1);
    // Waits on the log because PollUntilDone() would issue the very render event whose absence is
    // tested.
    ASSERT_TRUE(WaitForLog(NTL_LOG_DEBUG, "decoded to 8x8"));
    // Decoded, but nothing is done before the render thread has uploaded it.
    EXPECT_EQ(IsRequestDone(id), 0);
    EXPECT_EQ(GetRequestTexId(id), 0);
    EXPECT_EQ(GetRequestWidth(id), 0);

    GetRenderEventFunc()(id);
    EXPECT_EQ(IsRequestDone(id), 1);
    EXPECT_EQ(GetRequestTexId(id), 100);
    EXPECT_EQ(GetRequestWidth(id), 8);
    EXPECT_EQ(GetRequestHeight(id), 8);

    // Taken only after the last library call: the render event above runs FakeUpload() on this
    // same thread, which would block on a mutex already held here.
    std::lock_guard lock(Record().mutex);
    ASSERT_EQ(Record().uploads.size(), 1u);
    const auto& upload = Record().uploads[0];
    EXPECT_EQ(upload.mips, 1);
    // RGBA, bottom row first: the image's bottom band (blue) leads, its top band (red) ends.
    EXPECT_EQ(upload.firstPixel, Blue);
    EXPECT_EQ(upload.lastPixel, Red);
}

TEST_F(NativeTextureLoader, LaterRenderEventsOfADoneRequestUploadNothingMore)
{
    UseFakeGl();
    // A three-channel file; the uploader is given RGBA all the same.
    const int32_t id = Enqueue(EncodePng(2, 2, 3, Bands(2, 2, 3, { Red })));
    ASSERT_GE(PollUntilDone(id), 0);
    GetRenderEventFunc()(id);
    GetRenderEventFunc()(id);
    std::lock_guard lock(Record().mutex);
    EXPECT_EQ(Record().uploads.size(), 1u);
}

TEST_F(NativeTextureLoader, AFailedDecodeIsDoneWithoutATextureAndLogsAnError)
{
    UseFakeGl();
    const auto jpeg = EncodeJpeg(64, 64, Bands(64, 64, 3, { Red, Blue }));
    // Half the file still starts as a JPEG, so the failure comes from its missing data and not
    // from an unknown format.
    const std::vector<uint8_t> truncated(jpeg.begin(), jpeg.begin() + jpeg.size() / 2);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        { "truncated jpeg", truncated },
        { "huge png", ntl::testing::PngDeclaring(20000, 20000) },
        { "not an image", { 1, 2, 3, 4, 5, 6, 7, 8, 9 } },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const int32_t id = Enqueue(test.bytes);
        // A failure must still end as done, or an app that polls the request would wait forever.
        // Texture 0 and size 0 tell it apart from a success.
        ASSERT_GE(PollUntilDone(id), 0);
        EXPECT_EQ(GetRequestTexId(id), 0);
        EXPECT_EQ(GetRequestWidth(id), 0);
        EXPECT_EQ(GetRequestHeight(id), 0);
        EXPECT_TRUE(WaitForLog(NTL_LOG_ERROR, "request " + std::to_string(id) + " failed to decode"));
    }
    std::lock_guard lock(Record().mutex);
    // No failed decode may reach the uploader, not even with an empty image.
    EXPECT_TRUE(Record().uploads.empty());
}

// The callback belongs to the app; whatever it throws must neither end the worker nor cross the C boundary.
TEST_F(NativeTextureLoader, ALogCallbackThatThrowsLeavesTheWorkerRunning)
{
    // Replaces the recorder, so nothing is logged in this test and only the request results can be
    // checked. The broken bytes make the library log an error, and with it run into the throw.
    SetLogCallback([](const char*, int32_t) { throw 42; });
    const int32_t broken = Enqueue({ 1, 2, 3, 4, 5, 6, 7, 8, 9 });
    ASSERT_GE(PollUntilDone(broken), 0);
    EXPECT_EQ(GetRequestTexId(broken), 0);

    // Only a worker that is still alive can decode this second request.
    const int32_t good = Enqueue(EncodePng(8, 4, 4, Bands(8, 4, 4, { Red, Blue })));
    ASSERT_GE(PollUntilDone(good), 0);
    EXPECT_NE(GetRequestTexId(good), 0);
    EXPECT_EQ(GetRequestWidth(good), 8);
}

TEST_F(NativeTextureLoader, AFailedUploadIsDoneWithoutATexture)
{
    UseFakeGl();
    // FakeUpload() now returns 0. The decode succeeds and the request fails only at its render
    // event.
    Record().failUploads = true;
    const int32_t id = Enqueue(EncodePng(2, 2, 3, Bands(2, 2, 3, { Red })));
    ASSERT_GE(PollUntilDone(id), 0);
    EXPECT_EQ(GetRequestTexId(id), 0);
    EXPECT_TRUE(WaitForLog(NTL_LOG_ERROR, "upload failed"));
}

TEST_F(NativeTextureLoader, UnknownIdsReadAsDoneWithNothing)
{
    // SetUp() has just shut the library down, so no request exists and 7 and 123456 are as unknown
    // as -1 and 0. Reading as done lets a poll on a forgotten id come to an end.
    for (int32_t id : { -1, 0, 7, 123456 }) {
        SCOPED_TRACE(id);
        EXPECT_EQ(IsRequestDone(id), 1);
        EXPECT_EQ(GetRequestTexId(id), 0);
        EXPECT_EQ(GetRequestWidth(id), 0);
        EXPECT_EQ(GetRequestHeight(id), 0);
        GetRenderEventFunc()(id); // harmless
        CancelRequest(id);
        FreeRequest(id);
    }
}

TEST_F(NativeTextureLoader, RefusesMissingInputWithAWarning)
{
    const uint8_t byte = 0;
    EXPECT_EQ(EnqueueBytes(nullptr, 10, 0, 0), -1);
    EXPECT_EQ(EnqueueBytes(&byte, 0, 0, 0), -1);
    EXPECT_EQ(EnqueueBytes(&byte, -4, 0, 0), -1);
    EXPECT_EQ(EnqueueFile(nullptr, 0, 0), -1);
    EXPECT_EQ(EnqueueFile("", 0, 0), -1);
    // Read without waiting: each of the five refusals logs its warning before it returns -1. The
    // exact count also rules out extra lines.
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 5u);
    for (const auto& [level, text] : lines)
        EXPECT_EQ(level, NTL_LOG_WARNING) << text;
}

TEST_F(NativeTextureLoader, CopiesTheBytesBeforeReturning)
{
    auto bytes = EncodePng(3, 3, 4, Bands(3, 3, 4, { Red }));
    const int32_t id = Enqueue(bytes);
    // The caller reuses its buffer at once.
    std::fill(bytes.begin(), bytes.end(), 0);
    bytes.clear();
    // Gives the storage back, so a pointer kept by the library would now dangle. If the library
    // read the buffer late but before this, the zeros would make the decode fail.
    bytes.shrink_to_fit();
    ASSERT_GE(PollUntilDone(id), 0);
    EXPECT_EQ(GetRequestWidth(id), 3);
}

TEST_F(NativeTextureLoader, CancelledRequestsAreForgottenAndNeverUploaded)
{
    UseFakeGl();
    const auto png = EncodePng(16, 16, 4, Bands(16, 16, 4, { Red }));
    // Cancelled once decoded but before its render event.
    const int32_t decoded = Enqueue(png);
    ASSERT_TRUE(WaitForLog(NTL_LOG_DEBUG, "request " + std::to_string(decoded) + " decoded"));
    CancelRequest(decoded);
    // The decoded pixels were ready, so this event would upload them if the cancel had only marked
    // the request as done.
    GetRenderEventFunc()(decoded);
    EXPECT_EQ(IsRequestDone(decoded), 1);
    EXPECT_EQ(GetRequestTexId(decoded), 0);
    // Cancelled at once, whatever the worker was doing.
    const int32_t early = Enqueue(png);
    // The worker may not have started this request, may be decoding it or may have finished; the
    // outcome has to be the same in each case.
    CancelRequest(early);
    for (int i = 0; i < 3; ++i)
        GetRenderEventFunc()(early);
    EXPECT_EQ(GetRequestTexId(early), 0);
    // A later request still works: the worker survived.
    const int32_t later = Enqueue(png);
    ASSERT_GE(PollUntilDone(later), 0);
    // Name 100 is the first the fake uploader gives out, so neither cancelled request used one.
    EXPECT_EQ(GetRequestTexId(later), 100);
    std::lock_guard lock(Record().mutex);
    EXPECT_EQ(Record().uploads.size(), 1u);
}

TEST_F(NativeTextureLoader, CancelDeletesAnUploadedTextureNobodyTookButFreeKeepsIt)
{
    UseFakeGl();
    const auto png = EncodePng(4, 4, 4, Bands(4, 4, 4, { Red }));
    const int32_t untaken = Enqueue(png);
    ASSERT_GE(PollUntilDone(untaken), 0); // uploaded as 100, never read
    CancelRequest(untaken);

    const int32_t taken = Enqueue(png);
    ASSERT_GE(PollUntilDone(taken), 0);
    // Reading the name is what hands the texture over. The cancel that follows must therefore
    // leave 101 alone, whereas 100 was never read and still belongs to the library.
    ASSERT_EQ(GetRequestTexId(taken), 101); // the caller owns it from here
    CancelRequest(taken);

    const int32_t freed = Enqueue(png);
    ASSERT_GE(PollUntilDone(freed), 0);
    // Texture 102 was never read either, yet freeing forgets the request without deleting its
    // texture. This is the difference from a cancel.
    FreeRequest(freed);
    EXPECT_EQ(GetRequestTexId(freed), 0); // forgotten

    // Deletes happen on the render thread, at its next event.
    GetRenderEventFunc()(-1);
    std::lock_guard lock(Record().mutex);
    // Compares the whole list, so a delete of 101 or 102 would fail as well as a missing 100.
    EXPECT_EQ(Record().deleted, std::vector<int32_t>({ 100 }));
}

TEST_F(NativeTextureLoader, TheDeleteEventDeletesTheNamedTexture)
{
    UseFakeGl();
    GetDeleteTextureFunc()(42);
    GetDeleteTextureFunc()(0); // no texture: nothing to delete
    std::lock_guard lock(Record().mutex);
    EXPECT_EQ(Record().deleted, std::vector<int32_t>({ 42 }));
}

TEST_F(NativeTextureLoader, LoadsFilesAndReportsMissingOnes)
{
    const testsupport::TempDir temp;
    const auto& directory = temp.path();
    const auto path = directory / "picture.jpg";
    {
        const auto jpeg = EncodeJpeg(40, 20, Bands(40, 20, 3, { Red }));
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
    }
    // 40 x 20 within 10 gives 10 x 5.
    const int32_t id = EnqueueFile(path.c_str(), 10, 0);
    ASSERT_GE(PollUntilDone(id), 0);
    EXPECT_EQ(GetRequestWidth(id), 10);
    EXPECT_EQ(GetRequestHeight(id), 5);

    // A path that can't be opened is not refused at the call like an empty one: the request gets
    // an id and fails later, as a broken image does.
    const int32_t missing = EnqueueFile((directory / "absent.png").c_str(), 0, 0);
    ASSERT_GE(PollUntilDone(missing), 0);
    EXPECT_EQ(GetRequestTexId(missing), 0);
    EXPECT_TRUE(WaitForLog(NTL_LOG_ERROR, "cannot open the file"));
}

TEST_F(NativeTextureLoader, LogsEachStepAtItsLevel)
{
    const int32_t id = Enqueue(EncodePng(2, 2, 4, Bands(2, 2, 4, { Red })));
    ASSERT_GE(PollUntilDone(id), 0);
    // Begins with the JPEG signature but holds no picture.
    Enqueue({ 0xFF, 0xD8, 0xFF, 0x00 });
    ASSERT_TRUE(WaitForLog(NTL_LOG_ERROR, "failed to decode"));
    EXPECT_TRUE(WaitForLog(NTL_LOG_INFO, "worker started"));
    EXPECT_TRUE(WaitForLog(NTL_LOG_DEBUG, "request " + std::to_string(id) + " decoded to 2x2"));
    EXPECT_TRUE(WaitForLog(NTL_LOG_TRACE, "request " + std::to_string(id) + " uploaded as texture 1"));
    // Levels run from error as the lowest number to trace as the highest; no line may fall outside
    // that range.
    for (const auto& [level, text] : Lines()) {
        EXPECT_GE(level, NTL_LOG_ERROR) << text;
        EXPECT_LE(level, NTL_LOG_TRACE) << text;
    }
}

TEST_F(NativeTextureLoader, ShutdownJoinsTheWorkerAndStartsAfresh)
{
    const auto png = EncodePng(2, 2, 4, Bands(2, 2, 4, { Red }));
    const int32_t first = Enqueue(png);
    ASSERT_GE(PollUntilDone(first), 0);
    // Forgets all requests and restarts both the ids and the counter names at 1. An id kept from
    // before the shutdown can thus match a new request afterwards, as happens here with the first
    // one.
    NtlShutdown();
    EXPECT_EQ(GetRequestTexId(first), 0);
    const int32_t again = Enqueue(png);
    EXPECT_EQ(again, 1);
    ASSERT_GE(PollUntilDone(again), 0);
    EXPECT_EQ(GetRequestTexId(again), 1);
}

TEST(NativeTextureApi, TheLibraryTableCallsTheLibrary)
{
    const NativeTextureApi* api = NtlLibraryApi();
    ASSERT_NE(api, nullptr);
    // Compares addresses because a mix-up between entries of the same signature, such as width and
    // height, would compile without complaint.
    EXPECT_EQ(api->SetLogCallback, &SetLogCallback);
    EXPECT_EQ(api->GetRenderEventFunc, &GetRenderEventFunc);
    EXPECT_EQ(api->GetDeleteTextureFunc, &GetDeleteTextureFunc);
    EXPECT_EQ(api->EnqueueBytes, &EnqueueBytes);
    EXPECT_EQ(api->EnqueueFile, &EnqueueFile);
    EXPECT_EQ(api->IsRequestDone, &IsRequestDone);
    EXPECT_EQ(api->GetRequestTexId, &GetRequestTexId);
    EXPECT_EQ(api->GetRequestWidth, &GetRequestWidth);
    EXPECT_EQ(api->GetRequestHeight, &GetRequestHeight);
    EXPECT_EQ(api->CancelRequest, &CancelRequest);
    EXPECT_EQ(api->FreeRequest, &FreeRequest);
}

} // namespace
