/*
 * Runs FileDownloader against a scripted local HTTP server and checks the files on disk, the
 * requests sent and the handler calls. Bytes collect in the target's name plus ".tmp", and the
 * target appears on success, so the tests script a cut, odd or hostile answer and then look at
 * both names. DownloadRun turns the asynchronous handlers into an Outcome a test can wait for. A
 * resume sends the partial file's length as a Range, and an answer that does not fit it leads to a
 * second request without one. The last test kills child processes to cover cuts no handler sees.
 */
#include "content/transfer/FileDownloader.h"

#include "FaultChild.h"
#include "ScriptedHttpServer.h"
#include "content/transfer/HttpRequest.h"
#include "content/transfer/HttpRequestThreads.h"
#include "support/BoundedIo.h"
#include "support/TempDir.h"
#include "support/Wait.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace podium {
namespace {

using testing::RecordedRequest;
using testing::ScriptedHttpServer;
using testing::ScriptedReply;

// The longest wait for a handler or a thread, so that a download that hangs fails its test instead
// of blocking the whole run.
constexpr auto Bound = std::chrono::seconds(20);

// The pattern repeats after 23 bytes, so a piece put at the wrong offset shows up: byte 400 is 'a'
// + 400 % 23 = 'a' + 9 = 'j', not 'a'. A shift by a multiple of 23 would look the same, so keep
// test offsets off such multiples.
std::string Bytes(size_t count, char seed = 'a')
{
    std::string bytes(count, '\0');
    for (size_t index = 0; index < count; ++index)
        bytes[index] = static_cast<char>(seed + index % 23);
    return bytes;
}

struct Outcome {
    // Run returns this default after a timeout, so a download that never completed matches neither
    // the Success nor the Error a test expects.
    HttpRequestCompleteStatus status { HttpRequestCompleteStatus::Aborted };
    std::string text;
};

// One download with its handlers recorded.
struct DownloadRun {
    // The handlers below capture this, so a DownloadRun has to stay alive until its download has
    // made its last handler call.
    std::shared_ptr<FileDownloader> downloader = std::make_shared<FileDownloader>();
    // A promise takes one value and hands out one future, so an instance serves a single download;
    // tests that resume create a second one.
    std::promise<Outcome> completed;
    // Guards progress, which the handler fills from the download's thread while the test may be
    // reading it.
    std::mutex mutex;
    std::vector<std::pair<int64_t, int64_t>> progress;
    std::atomic<int> starts { 0 };

    DownloadRun()
    {
        downloader->onStart = [this] { ++starts; };
        downloader->onProgress = [this](int64_t size, int64_t done) {
            std::lock_guard lock(mutex);
            progress.emplace_back(size, done);
        };
        downloader->onComplete = [this](HttpRequestCompleteStatus status, const std::string& text) {
            completed.set_value({ status, text });
        };
    }

    // Blocks until onComplete has delivered its result. Tests that must act while the download is
    // running, or that pass an expected size, call Download themselves and wait on completed.
    Outcome Run(const std::string& url, const std::string& savePath, bool canResume)
    {
        auto future = completed.get_future();
        downloader->Download(url, savePath, canResume);
        if (future.wait_for(Bound) != std::future_status::ready) {
            ADD_FAILURE() << "the download never completed";
            return {};
        }
        return future.get();
    }
};

// Serves body, honouring "Range: bytes=N-" with a 206 and its Content-Range.
ScriptedReply ServeWithRanges(const RecordedRequest& request, const std::string& body)
{
    const std::string range = request.Header("range");
    if (range.rfind("bytes=", 0) != 0)
        return ScriptedReply::Make(200, "OK", body);
    // For "bytes=400-" the text after the prefix is "400-", and stoull stops at the dash, giving
    // 400. A 1000-byte body is then answered with "bytes 400-999/1000". An offset equal to the
    // size gives an empty body, and a larger one makes substr throw.
    const size_t from = std::stoull(range.substr(6));
    return ScriptedReply::Make(206, "Partial Content", body.substr(from),
        "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(body.size() - 1) + "/"
            + std::to_string(body.size()) + "\r\n");
}

bool Exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

} // namespace

TEST(FileDownloaderDownload, PlainGetPlacesTheFileAndEndsProgressAtItsSize)
{
    const std::string body = Bytes(1000);
    ScriptedHttpServer server(
        [&](const RecordedRequest& request, int) { return ServeWithRanges(request, body); });
    testsupport::TempDir dir;
    const std::string target = dir.File("a/b.bin");
    // The test makes the target's folder first, so this case says nothing about folders that do
    // not exist.
    std::filesystem::create_directories(dir.File("a"));
    DownloadRun run;
    const Outcome outcome = run.Run(server.Url("/content/a/b.bin"), target, true);

    EXPECT_EQ(outcome.status, HttpRequestCompleteStatus::Success);
    EXPECT_EQ(outcome.text, "");
    EXPECT_EQ(testsupport::TempDir::Read(target), body);
    EXPECT_FALSE(Exists(target + ".tmp"));
    ASSERT_FALSE(run.progress.empty());
    // The pair is the file's size, then the bytes done.
    EXPECT_EQ(run.progress.back(), std::make_pair(int64_t(1000), int64_t(1000)));
    EXPECT_EQ(run.starts.load(), 1);
    // Resuming was allowed, but with no partial file on disk there is nothing to continue, so no
    // Range is sent.
    EXPECT_EQ(server.Requests().at(0).Header("range"), "");
}

TEST(FileDownloaderDownload, AHandlerThatThrowsStillEndsTheDownloadAndReportsWhatItThrew)
{
    ScriptedHttpServer server([](const RecordedRequest&, int) { return ScriptedReply::Make(200, "OK", "x"); });
    struct Case {
        const char* name;
        std::function<void()> onStart;
        std::string expected;
    };
    const std::vector<Case> cases {
        { "standard exception", [] { throw std::runtime_error("start handler failed"); }, "start handler failed" },
        { "any other type", [] { throw 42; }, "unknown exception of type int" },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        testsupport::TempDir dir;
        DownloadRun run;
        // Replaces the counting handler that DownloadRun installed; its onComplete stays, and that
        // is how the exception's text reaches the Outcome.
        run.downloader->onStart = testCase.onStart;
        const Outcome outcome = run.Run(server.Url("/f.bin"), dir.File("f.bin"), false);
        EXPECT_EQ(outcome.status, HttpRequestCompleteStatus::Error);
        EXPECT_EQ(outcome.text, testCase.expected);
        // The completion handler may run before the downloader marks itself as ended, so the flag
        // is polled rather than checked once.
        testsupport::WaitUntil("the downloader to end the failed download",
            [&] { return !run.downloader->isDownloading(); });
    }
}

TEST(FileDownloaderDownload, ResumeTable)
{
    const std::string body = Bytes(1000);
    struct Case {
        const char* name;
        bool canResume;
        bool honourRange; // answer a range with 206, else with the whole file and 200
        std::string contentRange; // when honouring: a Content-Range that differs from the standard one
        std::string firstRange; // the Range header the first request carries
        // Two means that the ranged request was given up and the file was asked for again.
        size_t requests;
        int64_t firstProgressDone;
    };
    // Each row starts with the first 400 of 1000 bytes in the partial file, so a resume asks for
    // bytes=400-. In the third row the 206 is consistent in itself but starts at 0; appending it
    // would leave 1400 bytes.
    const Case cases[] = {
        { "206 continues the partial file", true, true, "", "bytes=400-", 1, 1000 },
        { "200 to a range restarts from byte 0", true, false, "", "bytes=400-", 2, 1000 },
        { "206 starting elsewhere is a refused resume", true, true, "bytes 0-999/1000", "bytes=400-", 2,
            1000 },
        { "no resume: the partial file is dropped first", false, true, "", "", 1, 1000 },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ScriptedHttpServer server([&](const RecordedRequest& request, int) {
            // The retry carries no Range, so it gets the whole file here whatever the row scripts
            // for ranged requests.
            if (!test.honourRange || request.Header("range").empty())
                return ScriptedReply::Make(200, "OK", body);
            if (!test.contentRange.empty())
                return ScriptedReply::Make(
                    206, "Partial Content", body, "Content-Range: " + test.contentRange + "\r\n");
            return ServeWithRanges(request, body);
        });
        testsupport::TempDir dir;
        const std::string target = dir.File("file.bin");
        dir.WriteFile("file.bin.tmp", body.substr(0, 400));
        DownloadRun run;
        const Outcome outcome = run.Run(server.Url("/content/file.bin"), target, test.canResume);
        EXPECT_EQ(outcome.status, HttpRequestCompleteStatus::Success) << outcome.text;
        EXPECT_EQ(testsupport::TempDir::Read(target), body);
        ASSERT_EQ(server.Requests().size(), test.requests);
        EXPECT_EQ(server.Requests()[0].Header("range"), test.firstRange);
        if (test.requests == 2) {
            EXPECT_EQ(server.Requests()[1].Header("range"), "") << "the retry asks for the whole file";
        }
        ASSERT_FALSE(run.progress.empty());
        // The size reported is that of the whole file even when a 206 brings just the remaining
        // 600 bytes.
        EXPECT_EQ(run.progress.front().first, 1000);
        EXPECT_EQ(run.progress.back(), std::make_pair(int64_t(1000), int64_t(1000)));
    }
}

// The first answer breaks off in the middle of a buffer; the second run must ask for exactly the
// bytes that are not on disk yet.
TEST(FileDownloaderDownload, ResumeReDownloadsNothingBeforeTheCut)
{
    const std::string body = Bytes(3 * FileDownloader::ReadBufferSize + 123);
    ScriptedHttpServer server([&](const RecordedRequest& request, int index) {
        auto reply = ServeWithRanges(request, body);
        // The cut counts from the start of the reply, headers included. Subtracting the body's
        // length from the reply's leaves the header length, so one full buffer and 777 bytes of
        // body get through.
        if (index == 0)
            reply.cutAfter = reply.bytes.size() - body.size() + FileDownloader::ReadBufferSize + 777;
        return reply;
    });
    testsupport::TempDir dir;
    const std::string target = dir.File("cut.bin");

    DownloadRun first;
    const Outcome cut = first.Run(server.Url("/content/cut.bin"), target, true);
    EXPECT_EQ(cut.status, HttpRequestCompleteStatus::Error);
    EXPECT_EQ(cut.text, "Connection reset");
    EXPECT_FALSE(Exists(target)) << "the target appears only when complete";
    // The odd 777 bytes prove that a buffer that was not full when the connection broke is written
    // out too.
    const auto kept = std::filesystem::file_size(target + ".tmp");
    EXPECT_EQ(kept, static_cast<uintmax_t>(FileDownloader::ReadBufferSize + 777))
        << "every byte that arrived is kept";

    DownloadRun second;
    const Outcome resumed = second.Run(server.Url("/content/cut.bin"), target, true);
    EXPECT_EQ(resumed.status, HttpRequestCompleteStatus::Success) << resumed.text;
    EXPECT_EQ(testsupport::TempDir::Read(target), body);
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(server.Requests()[1].Header("range"), "bytes=" + std::to_string(kept) + "-");
    // Progress counts from the start of the file, so even the first report of a resumed run lies
    // past the kept bytes.
    EXPECT_GT(second.progress.front().second, static_cast<int64_t>(kept));
}

TEST(FileDownloaderDownload, CompletePartialFileAndEmptyFileBecomeTheTarget)
{
    const std::string body = Bytes(1000);
    ScriptedHttpServer server([&](const RecordedRequest& request, int) {
        if (request.target == "/empty")
            return ScriptedReply::Make(200, "OK", "");
        // This is the answer to a resume at byte 1000 of 1000: the range ends before it starts,
        // because nothing is left to send. The downloader has to take it as complete rather than
        // as malformed.
        return ScriptedReply::Make(206, "Partial Content", "", "Content-Range: bytes 1000-999/1000\r\n");
    });
    testsupport::TempDir dir;
    dir.WriteFile("full.bin.tmp", body);
    DownloadRun full;
    const Outcome complete = full.Run(server.Url("/full"), dir.File("full.bin"), true);
    EXPECT_EQ(complete.status, HttpRequestCompleteStatus::Success);
    EXPECT_EQ(testsupport::TempDir::Read(dir.File("full.bin")), body);
    // No body byte arrives, yet one report at the full size is still due, so a progress display
    // does not stay short of the end.
    EXPECT_EQ(full.progress, (std::vector<std::pair<int64_t, int64_t>> { { 1000, 1000 } }));

    DownloadRun empty;
    const Outcome zero = empty.Run(server.Url("/empty"), dir.File("empty.bin"), true);
    EXPECT_EQ(zero.status, HttpRequestCompleteStatus::Success) << zero.text;
    // With no bytes to write, the target exists only if the downloader creates the file anyway.
    ASSERT_TRUE(Exists(dir.File("empty.bin")));
    EXPECT_EQ(std::filesystem::file_size(dir.File("empty.bin")), 0u);
}

TEST(FileDownloaderDownload, FailureTable)
{
    struct Case {
        const char* name;
        std::function<ScriptedReply(const RecordedRequest&, int)> script;
        bool reachable;
        // An empty text means that any message will do, as long as there is one.
        std::string text;
    };
    const Case cases[] = {
        { "404 names its status", [](auto&, int) { return ScriptedReply::Make(404, "Not Found", "missing"); },
            true, "NotFound" },
        { "503 names its status",
            [](auto&, int) { return ScriptedReply::Make(503, "Service Unavailable", ""); }, true,
            "ServiceUnavailable" },
        { "an unnamed status gives its number",
            [](auto&, int) { return ScriptedReply::Make(599, "Odd", ""); }, true, "599" },
        { "no answer at all is a send failure",
            [](auto&, int) {
                // A reply without bytes: the connection ends before a status line, so there is no
                // status to name.
                ScriptedReply reply;
                return reply;
            },
            true, "An error occurred while sending the request" },
        { "no Content-Length",
            [](auto&, int) {
                ScriptedReply reply;
                // With neither a length nor chunks, the end of the connection is the sole end
                // mark, and a cut file would look like a whole one. Such an answer is refused even
                // though its status is 200.
                reply.bytes = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nbody";
                return reply;
            },
            true, "" },
        { "a server that is not there", nullptr, false, "An error occurred while sending the request" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        std::unique_ptr<ScriptedHttpServer> server;
        // Starts out as an address where nothing listens; rows with a server replace it below. The
        // unreachable row has a null script, so no server may be built from it.
        std::string url
            = "http://127.0.0.1:" + std::to_string(ScriptedHttpServer::UnusedPort()) + "/content/x.bin";
        if (test.reachable) {
            server = std::make_unique<ScriptedHttpServer>(test.script);
            url = server->Url("/content/x.bin");
        }
        testsupport::TempDir dir;
        DownloadRun run;
        const Outcome outcome = run.Run(url, dir.File("x.bin"), true);
        EXPECT_EQ(outcome.status, HttpRequestCompleteStatus::Error);
        if (test.text.empty()) {
            EXPECT_FALSE(outcome.text.empty());
        } else {
            EXPECT_EQ(outcome.text, test.text);
        }
        EXPECT_FALSE(Exists(dir.File("x.bin")));
        EXPECT_FALSE(Exists(dir.File("x.bin.tmp"))) << "a failure before any byte leaves no file";
    }
}

// Two downloads to the same target share one partial file. The first is held open halfway while
// the second tries to start.
TEST(FileDownloaderDownload, SecondWriterOfThePartialFileFailsInsteadOfInterleaving)
{
    const std::string body = Bytes(4000);
    ScriptedHttpServer server([&](const RecordedRequest&, int index) {
        auto reply = ScriptedReply::Make(200, "OK", body);
        if (index == 0) {
            // The first reply stops 2000 bytes before its end and then holds the connection, so
            // the first download is neither finished nor failed while the second one runs.
            reply.cutAfter = reply.bytes.size() - 2000;
            reply.hold = true;
        }
        return reply;
    });
    testsupport::TempDir dir;
    const std::string target = dir.File("shared.bin");
    DownloadRun first;
    // Run would block until the first download ends, which happens only after Release, so the
    // future is taken by hand.
    auto firstDone = first.completed.get_future();
    first.downloader->Download(server.Url("/a"), target, true);
    // Once its request has arrived, the first download already owns the partial file; the second
    // writer is turned away before it sends a request, so the claim comes before the connection.
    // Without this wait either one could be first.
    ASSERT_TRUE(server.WaitForRequests(1));

    DownloadRun second;
    const Outcome refused = second.Run(server.Url("/b"), target, true);
    EXPECT_EQ(refused.status, HttpRequestCompleteStatus::Error);
    EXPECT_THAT(refused.text, ::testing::HasSubstr("another download"));
    EXPECT_EQ(server.Requests().size(), 1u) << "the second writer never asked the server";

    server.Release();
    ASSERT_EQ(firstDone.wait_for(Bound), std::future_status::ready);
    // The refused writer has not disturbed the first one, which fails only from its own cut
    // connection.
    EXPECT_EQ(firstDone.get().text, "Connection reset");
}

// Aborts from the test's thread while the server holds the connection open, then waits for the
// download's thread before looking at the results.
TEST(FileDownloaderAbort, StopsWithoutAHandlerCallAndKeepsThePartialFile)
{
    const std::string body = Bytes(1 << 20);
    ScriptedHttpServer server([&](const RecordedRequest&, int) {
        auto reply = ScriptedReply::Make(200, "OK", body);
        reply.cutAfter = reply.bytes.size() * 3 / 4; // more than one chunk, so progress arrives
        reply.hold = true;
        return reply;
    });
    testsupport::TempDir dir;
    const std::string target = dir.File("held.bin");
    auto downloader = std::make_shared<FileDownloader>();
    std::atomic<int> completions { 0 };
    std::promise<void> firstProgress;
    std::atomic<bool> signalled { false };
    downloader->onProgress = [&](int64_t, int64_t) {
        // Progress arrives more than once, and setting a promise a second time would throw inside
        // the handler.
        if (!signalled.exchange(true))
            firstProgress.set_value();
    };
    downloader->onComplete = [&](HttpRequestCompleteStatus, const std::string&) { ++completions; };
    downloader->Download(server.Url("/held"), target, true);
    ASSERT_EQ(firstProgress.get_future().wait_for(Bound), std::future_status::ready);
    downloader->Abort();
    // The state changes at once, although the download's thread may still be running until the
    // wait below is over.
    EXPECT_FALSE(downloader->isDownloading());
    server.Release();
    // A late completion call could still come while the thread runs, and the handlers use this
    // test's local variables, so both the check and the return have to wait. The count covers the
    // whole process, so no other download may be left running.
    testsupport::WaitUntil(
        "the aborted download's thread to end", [] { return HttpRequestThreads::RunningCount() == 0; },
        Bound);
    EXPECT_EQ(completions.load(), 0);
    EXPECT_FALSE(Exists(target));
    ASSERT_TRUE(Exists(target + ".tmp"));
    EXPECT_GT(std::filesystem::file_size(target + ".tmp"), 0u);
}

// Here Abort runs on the download's own thread; an Abort that waited for that thread to end would
// wait for itself.
TEST(FileDownloaderAbort, AbortFromItsOwnProgressHandlerEndsTheDownload)
{
    const std::string body = Bytes(4 * FileDownloader::ReadBufferSize);
    ScriptedHttpServer server(
        [&](const RecordedRequest&, int) { return ScriptedReply::Make(200, "OK", body); });
    testsupport::TempDir dir;
    auto downloader = std::make_shared<FileDownloader>();
    std::atomic<int> progressCalls { 0 };
    std::atomic<int> completions { 0 };
    // The handler is stored inside the downloader, so capturing a shared_ptr would make the object
    // own itself and never be freed.
    std::weak_ptr<FileDownloader> weak = downloader;
    downloader->onProgress = [&, weak](int64_t, int64_t) {
        ++progressCalls;
        if (auto self = weak.lock())
            self->Abort();
    };
    downloader->onComplete = [&](HttpRequestCompleteStatus, const std::string&) { ++completions; };
    downloader->Download(server.Url("/self"), dir.File("self.bin"), true);
    // The count is also zero before the thread has started, so the wait needs a progress call as
    // well.
    testsupport::WaitUntil(
        "a progress call and the download's thread to end",
        [&] { return progressCalls > 0 && HttpRequestThreads::RunningCount() == 0; }, Bound);
    EXPECT_EQ(HttpRequestThreads::RunningCount(), 0u);
    // The body is four buffers long, so a download that went on after the abort would have more to
    // report.
    EXPECT_EQ(progressCalls.load(), 1);
    EXPECT_EQ(completions.load(), 0);
}

// The name comes from the number and not from the server's reason phrase, which is why a scripted
// "599 Odd" is reported above as 599.
TEST(HttpStatusNames, StandardNamesAsOneWordElseTheNumber)
{
    EXPECT_EQ(HttpStatusName(404), "NotFound");
    EXPECT_EQ(HttpStatusName(416), "RequestedRangeNotSatisfiable");
    EXPECT_EQ(HttpStatusName(500), "InternalServerError");
    EXPECT_EQ(HttpStatusName(299), "299");
}

} // namespace podium

namespace podium {
namespace {

// A file store that answers a request without a range correctly and a ranged one with whatever the
// case scripts: the downloader must end with the true file or a failure, never with a wrong file.
TEST(FileDownloaderHostileServer, ARangedAnswerThatDoesNotContinueThePartialFileRestartsFromByteZero)
{
    const std::string body = Bytes(1000);
    const auto headers
        = [](const std::string& contentRange) { return "Content-Range: " + contentRange + "\r\n"; };
    struct Case {
        const char* name;
        std::function<ScriptedReply()> rangedAnswer;
    };
    // The partial file holds bytes 0 to 399 and the caller expects 1000. The short body would end
    // the file at 700; the full body brings 1000 bytes where 400-999 allows 600; a total of 2000
    // contradicts the expected size. Without a readable Content-Range the offset cannot be checked
    // at all.
    const Case cases[] = {
        { "206 with a short body",
            [&] {
                return ScriptedReply::Make(
                    206, "Partial Content", body.substr(400, 300), headers("bytes 400-699/1000"));
            } },
        { "206 whose body starts at 0 while it claims the offset",
            [&] {
                return ScriptedReply::Make(206, "Partial Content", body, headers("bytes 400-999/1000"));
            } },
        { "206 for another total",
            [&] {
                return ScriptedReply::Make(
                    206, "Partial Content", body.substr(400), headers("bytes 400-999/2000"));
            } },
        { "206 without a Content-Range",
            [&] { return ScriptedReply::Make(206, "Partial Content", body.substr(400)); } },
        { "206 with a malformed Content-Range",
            [&] {
                return ScriptedReply::Make(
                    206, "Partial Content", body.substr(400), headers("bytes 400-/1000"));
            } },
        { "200 with the whole file", [&] { return ScriptedReply::Make(200, "OK", body); } },
        { "416",
            [&] { return ScriptedReply::Make(416, "Range Not Satisfiable", "", headers("bytes */1000")); } },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ScriptedHttpServer server([&](const RecordedRequest& request, int) {
            // Only the ranged request gets the scripted answer, so the restart has a correct file
            // to fetch and the test can demand success.
            return request.Header("range").empty() ? ScriptedReply::Make(200, "OK", body)
                                                   : test.rangedAnswer();
        });
        testsupport::TempDir dir;
        const std::string target = dir.File("file.bin");
        dir.WriteFile("file.bin.tmp", body.substr(0, 400));
        DownloadRun run;
        // Called directly because Run has no parameter for the expected size, here 1000.
        run.downloader->Download(server.Url("/f"), target, true, 1000);
        // Taking the future after the start loses nothing: the promise keeps a result that was set
        // earlier.
        auto future = run.completed.get_future();
        ASSERT_EQ(future.wait_for(Bound), std::future_status::ready);
        const Outcome outcome = future.get();
        EXPECT_EQ(outcome.status, HttpRequestCompleteStatus::Success) << outcome.text;
        EXPECT_EQ(testsupport::TempDir::Read(target), body);
        // One ranged request and one restart: the downloader neither repeats the range nor tries a
        // third time.
        ASSERT_EQ(server.Requests().size(), 2u);
        EXPECT_EQ(server.Requests()[1].Header("range"), "");
    }
}

// These answers come to a first request without a Range, so there is no fallback left and the
// download has to fail. Unlike after a broken connection, the partial file is removed, because its
// bytes cannot be relied on as the start of the right file.
TEST(FileDownloaderHostileServer, AnswersForTheWrongBytesFailAndLeaveNoFile)
{
    const std::string body = Bytes(1000);
    struct Case {
        const char* name;
        std::function<ScriptedReply()> answer;
        // Without a value the downloader knows the size only from the server's own headers.
        std::optional<int64_t> expectedSize;
        const char* textHas;
    };
    const Case cases[] = {
        { "206 to a request without a range",
            [&] {
                return ScriptedReply::Make(
                    206, "Partial Content", body.substr(500), "Content-Range: bytes 500-999/1000\r\n");
            },
            std::nullopt, "a part of the file" },
        { "longer than the catalogue says", [&] { return ScriptedReply::Make(200, "OK", body + body); }, 1000,
            "not the expected 1000" },
        { "shorter than the catalogue says",
            [&] { return ScriptedReply::Make(200, "OK", body.substr(0, 600)); }, 1000,
            "not the expected 1000" },
        { "a body that runs past its Content-Length and never ends",
            [&] {
                ScriptedReply reply;
                // With chunked encoding the chunks decide where the body ends, not the
                // Content-Length, so an HTTP client may deliver far more than the 1000 bytes
                // announced. The downloader has to count for itself.
                reply.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nTransfer-Encoding: chunked\r\n\r\n";
                // Chunk sizes are hexadecimal: 4000 is 0x4000 = 16384 bytes, so the first chunk
                // already passes the limit. No zero-length chunk follows, so the body has no end
                // and waiting for one would fill the disk.
                reply.repeat = "4000\r\n" + std::string(0x4000, 'z') + "\r\n";
                return reply;
            },
            std::nullopt, "more than the file's 1000 bytes" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ScriptedHttpServer server([&](const RecordedRequest&, int) { return test.answer(); });
        testsupport::TempDir dir;
        const std::string target = dir.File("file.bin");
        DownloadRun run;
        run.downloader->Download(server.Url("/f"), target, true, test.expectedSize);
        auto future = run.completed.get_future();
        ASSERT_EQ(future.wait_for(Bound), std::future_status::ready);
        const Outcome outcome = future.get();
        EXPECT_EQ(outcome.status, HttpRequestCompleteStatus::Error);
        EXPECT_THAT(outcome.text, ::testing::HasSubstr(test.textHas));
        EXPECT_FALSE(Exists(target));
        EXPECT_FALSE(Exists(target + ".tmp")) << "nothing of a wrong answer is kept for a resume";
        server.Release();
    }
}

// The partial file remembers the version it came from; a resume after the server's file changed gets
// the new file whole instead of the new file's tail behind the old one's head.
TEST(FileDownloaderHostileServer, AResumeAfterTheFileChangedStartsAgainWithTheNewFile)
{
    // The server's script runs while the test goes on, so the swap of content and tag below is
    // made under the lock and a request sees either the old pair or the new one.
    std::mutex mutex;
    std::string current = Bytes(3000, 'a');
    std::string etag = "\"v1\"";
    ScriptedHttpServer server([&](const RecordedRequest& request, int index) {
        std::lock_guard lock(mutex);
        const std::string tag = "ETag: " + etag + "\r\n";
        const std::string range = request.Header("range");
        // A request without If-Range counts as a match, as in HTTP. A downloader that forgot the
        // header would thus get the new file's tail behind the old head, and the content check
        // would fail.
        const bool sameVersion = request.Header("if-range").empty() || request.Header("if-range") == etag;
        if (range.empty() || !sameVersion) {
            auto reply = ScriptedReply::Make(200, "OK", current, tag);
            // 1000 of the 3000 bytes arrive, and the next run resumes from there with the tag
            // "v1".
            if (index == 0)
                reply.cutAfter = reply.bytes.size() - 2000;
            return reply;
        }
        const size_t from = std::stoull(range.substr(6));
        return ScriptedReply::Make(206, "Partial Content", current.substr(from),
            tag + "Content-Range: bytes " + std::to_string(from) + "-2999/3000\r\n");
    });
    testsupport::TempDir dir;
    const std::string target = dir.File("file.bin");
    DownloadRun first;
    EXPECT_EQ(first.Run(server.Url("/f"), target, true).text, "Connection reset");
    {
        std::lock_guard lock(mutex);
        current = Bytes(3000, 'k');
        etag = "\"v2\"";
    }
    // The tag no longer matches, so the ranged request is answered with 200 and the whole file.
    // The downloader treats this like any 200 to a range and asks again without one, which makes
    // three requests over both runs.
    DownloadRun second;
    const Outcome outcome = second.Run(server.Url("/f"), target, true);
    EXPECT_EQ(outcome.status, HttpRequestCompleteStatus::Success) << outcome.text;
    EXPECT_EQ(testsupport::TempDir::Read(target), Bytes(3000, 'k'));
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].Header("if-range"), "\"v1\"");
    EXPECT_EQ(requests[2].Header("range"), "");
    // The remembered version sits in a file of its own beside the partial file and has to go with
    // it; a leftover could be matched with a later download's bytes.
    EXPECT_FALSE(Exists(target + ".tmp.validator"));
}

// A slow link reports every read (they come further apart than the progress interval), not once per
// half megabyte.
TEST(FileDownloaderProgress, ASlowLinkReportsEachReadAndEndsAtTheFileSize)
{
    // The file is 9 * 4096 = 36864 bytes: one piece comes with the headers and the other eight
    // follow 150 ms apart, about 1.2 seconds in all. Reports by the half megabyte would give
    // nothing before the end.
    constexpr size_t Piece = 4096;
    constexpr size_t Pieces = 8;
    ScriptedHttpServer server([](const RecordedRequest&, int) {
        ScriptedReply reply;
        reply.bytes = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(Piece * (Pieces + 1))
            + "\r\n\r\n" + std::string(Piece, 'p');
        reply.repeat = std::string(Piece, 'p');
        reply.repeatEvery = std::chrono::milliseconds(150);
        return reply;
    });
    testsupport::TempDir dir;
    DownloadRun run;
    const Outcome outcome = run.Run(server.Url("/slow"), dir.File("slow.bin"), false);
    server.Release();
    EXPECT_EQ(outcome.status, HttpRequestCompleteStatus::Success) << outcome.text;
    std::lock_guard lock(run.mutex);
    // Half the pieces are enough, as a busy machine may join several of them into one read.
    EXPECT_GE(run.progress.size(), Pieces / 2);
    for (size_t index = 1; index < run.progress.size(); ++index)
        EXPECT_GT(run.progress[index].second, run.progress[index - 1].second);
    ASSERT_FALSE(run.progress.empty());
    const auto size = static_cast<int64_t>(Piece * (Pieces + 1));
    EXPECT_EQ(run.progress.back(), std::make_pair(size, size));
}

// Some bytes arrive every 50 ms, so a timeout that waits for silence would not fire, and a million
// bytes at 40 a second would take about seven hours. The rule therefore measures the rate over a
// window.
TEST(FileDownloaderHostileServer, ABodyThatTricklesBelowTheStallRuleEndsAsASendFailure)
{
    ScriptedHttpServer server([](const RecordedRequest&, int) {
        ScriptedReply reply;
        reply.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\nstart";
        reply.repeat = "xy"; // 40 bytes a second
        reply.repeatEvery = std::chrono::milliseconds(50);
        return reply;
    });
    testsupport::TempDir dir;
    DownloadRun run;
    // The one-second window keeps the test short; the checks at the end pin the defaults that
    // other downloads get.
    run.downloader->stallRule = { .minBytesPerSecond = 1024, .window = std::chrono::seconds(1) };
    const Outcome outcome = run.Run(server.Url("/slow"), dir.File("slow.bin"), true);
    EXPECT_EQ(outcome.status, HttpRequestCompleteStatus::Error);
    EXPECT_EQ(outcome.text, "An error occurred while sending the request");
    // The five bytes of "start" came in before the stall, so unlike a failure before any byte this
    // one leaves a partial file.
    EXPECT_TRUE(Exists(dir.File("slow.bin.tmp"))) << "what arrived is kept for a resume";
    server.Release();
    FileDownloader::StallRule defaults;
    EXPECT_EQ(defaults.minBytesPerSecond, 1024);
    EXPECT_EQ(defaults.window, std::chrono::seconds(60));
}

} // namespace
} // namespace podium

namespace podium {
namespace {

// A child process downloads a large file and is killed with SIGKILL at a random moment; a second child
// resumes. Whatever the moment, the file that ends up in place is byte for byte the server's.
TEST(FileDownloaderFaultInjection, AKilledDownloadResumesToAByteIdenticalFile)
{
    constexpr int Trials = 8;
    const std::string body = Bytes(8u << 20, 'c');
    ScriptedHttpServer server(
        [&](const RecordedRequest& request, int) { return ServeWithRanges(request, body); });
    // The fixed seed repeats the same delays in every run, though the byte at which a kill lands
    // still depends on the machine's timing.
    std::mt19937 random(20261227);
    int cut = 0;
    for (int trial = 0; trial < Trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        // A new folder for each trial, so no partial file from an earlier one can be picked up.
        testsupport::TempDir dir;
        const std::string target = dir.File("big.bin");
        // Runs one download in a child; `killAfter` set: SIGKILL it that long after its first byte.
        auto runChild = [&](std::optional<std::chrono::microseconds> killAfter) {
            // Killing a separate process leaves this one, and the server in it, running for the
            // resume. A failed ASSERT returns from the lambda only, not from the test.
            const auto child = testing::FaultChild::Start({ "download", server.Url("/big"), target });
            ASSERT_GT(child.pid, 0);
            char signal = 0;
            const bool reported
                = ::testsupport::ReadableWithin(child.report, "the child's first downloaded byte");
            // The pipe also becomes readable when the child exits without writing; read then
            // returns 0, and such a child is not counted as having progressed.
            const bool progressed = reported && ::read(child.report, &signal, 1) == 1;
            ::close(child.report);
            // Without this kill the waitpid below could block for as long as the child hangs.
            if (!reported) // the test has failed; a child that hangs is not waited for
                ::kill(child.pid, SIGKILL);
            if (killAfter && progressed) {
                // If the child has finished during the sleep, the signal does nothing: its process
                // number stays reserved until waitpid collects it, so no other process can be hit.
                std::this_thread::sleep_for(*killAfter);
                ::kill(child.pid, SIGKILL);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child.pid, &status, 0), child.pid);
            if (!killAfter) {
                // The second run has to end by itself with code 0, which the child returns only
                // after a Success.
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the resumed download failed";
            } else if (WIFSIGNALED(status)) {
                // Counts the kills that landed in time; a child that finished first exits normally
                // and is left out.
                ++cut;
            }
        };
        // The delay is 0 to 30 ms after the first byte. Should all bytes be on disk already but
        // not yet in place, the resume starts at the file's size and ServeWithRanges sends an
        // empty tail.
        runChild(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(random)));
        runChild(std::nullopt);
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both 8 MB texts on a mismatch.
        EXPECT_TRUE(testsupport::TempDir::Read(target) == body) << "the file differs from the server's";
        EXPECT_FALSE(Exists(target + ".tmp"));
    }
    RecordProperty("killed_mid_download", cut);
    std::printf(
        "kill -9 during a download: %d of %d trials cut mid-way, all resumed byte-identical\n", cut, Trials);
}

} // namespace
} // namespace podium
