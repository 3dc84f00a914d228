/*
 * Runs HttpPost against a scripted HTTP server and checks both ends of an upload: the bytes the
 * server recorded and the response handed to the completion callback. In the usual flow a PostRun
 * installs the progress and completion callbacks, posts a form and blocks until the completion
 * fulfils its promise. The abort and second-send tests use a bare HttpPost instead, because they
 * must act while the first upload is still unanswered. There the server holds its reply until
 * Release, and Abort has to come before that call.
 */
#include "content/transfer/HttpPost.h"

#include "ScriptedHttpServer.h"
#include "content/transfer/HttpRequestThreads.h"
#include "content/transfer/MultipartFormDataStream.h"
#include "support/TempDir.h"
#include "support/Wait.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <regex>

namespace podium {
namespace {

using testing::ScriptedHttpServer;
using testing::ScriptedReply;

// Limits the waits for a completion and for the end of the transfer threads, so a lost callback
// shows up as a test failure instead of a hang.
constexpr auto Bound = std::chrono::seconds(20);

// Good for one Send: the promise can be fulfilled once and its future taken once, so a second
// upload needs a new PostRun. The callbacks capture `this`, so the object has to stay alive and in
// place while the upload can still call back. The mutex covers the writes to `progress`; the tests
// read the list after Send has returned.
struct PostRun {
    std::shared_ptr<HttpPost> post = std::make_shared<HttpPost>();
    std::promise<HttpResponseWrapper> completed;
    std::mutex mutex;
    std::vector<std::pair<int64_t, int64_t>> progress;

    explicit PostRun(int32_t chunkSize = 1048576)
    {
        post->SetUploadChunkSize(chunkSize);
        post->SetOnProgress([this](int64_t sent, int64_t total) {
            std::lock_guard lock(mutex);
            progress.emplace_back(sent, total);
        });
        post->SetOnComplete(
            [this](HttpPost&, const HttpResponseWrapper& response) { completed.set_value(response); });
    }

    HttpResponseWrapper Send(const std::string& url, std::shared_ptr<MultipartFormDataStream> form)
    {
        auto future = completed.get_future();
        post->Send(url, std::move(form));
        if (future.wait_for(Bound) != std::future_status::ready) {
            ADD_FAILURE() << "the POST never completed";
            return {};
        }
        return future.get();
    }
};

std::shared_ptr<MultipartFormDataStream> CommandForm()
{
    auto form = std::make_shared<MultipartFormDataStream>();
    form->AddField("files", "1");
    form->AddField("app", "ZADUVU_VIEWER");
    form->AddField("data", "{\"id\":7}");
    return form;
}

} // namespace

TEST(HttpPostSend, PostsTextPartsThenFilePartsUnderARandomBoundary)
{
    ScriptedHttpServer server(
        [](auto&, int) { return ScriptedReply::Make(200, "OK", "{\"status\":\"SUCCESS\"}"); });
    testsupport::TempDir dir;
    auto form = std::make_shared<MultipartFormDataStream>();
    // The file is added ahead of the fields on purpose: the expected body below still has both
    // text parts first, so the order of the Add calls does not decide the order between the two
    // kinds.
    form->AddFile(
        "file0", dir.WriteFile("clip.mp4", "MOVIE"), std::string("a/clip.mp4"), "application/octet-stream");
    form->AddField("app", "ZADUVU_VIEWER");
    form->AddField("data", "[3,4]");
    PostRun run;
    const HttpResponseWrapper response = run.Send(server.Url("/v1/delete-tags.php"), form);

    EXPECT_EQ(response.StatusCode, 200);
    EXPECT_EQ(response.ErrorText, "");
    EXPECT_EQ(response.ResponseText, "{\"status\":\"SUCCESS\"}");
    ASSERT_EQ(server.Requests().size(), 1u);
    const auto request = server.Requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/v1/delete-tags.php");
    EXPECT_THAT(request.raw, ::testing::StartsWith("POST /v1/delete-tags.php HTTP/1.1\r\n"));
    std::smatch match;
    const std::string contentType = request.Header("content-type");
    ASSERT_TRUE(std::regex_match(
        contentType, match, std::regex("multipart/form-data; boundary=(----Boundary[0-9a-f]{32})")))
        << contentType;
    // The header carries the boundary without the two dashes that open each delimiter line, so
    // they are added here. The closing line has two more dashes after the boundary.
    const std::string b = "--" + match[1].str();
    const std::string text
        = "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Disposition: form-data; name=";
    EXPECT_EQ(request.body,
        b + text + "\"app\"\r\n\r\nZADUVU_VIEWER\r\n" + b + text + "\"data\"\r\n\r\n[3,4]\r\n" + b
            + "\r\nContent-Disposition: form-data; name=\"file0\"; filename=\"a/clip.mp4\"\r\n"
              "Content-Type: application/octet-stream\r\n\r\nMOVIE\r\n"
            + b + "--\r\n");
    EXPECT_EQ(request.Header("content-length"), std::to_string(request.body.size()));
    // The test keeps its own reference to the form, which lets it see that the upload disposed the
    // form and did not merely drop a pointer.
    EXPECT_TRUE(form->isDisposed()) << "the form is released when the upload ends";

    PostRun second;
    second.Send(server.Url("/v1/x.php"), CommandForm());
    ASSERT_TRUE(server.WaitForRequests(2));
    EXPECT_NE(server.Requests()[1].Header("content-type"), contentType) << "every POST draws a new boundary";
}

TEST(HttpPostSend, ReportsFileProgressOncePerChunkAndNoneWithoutFiles)
{
    ScriptedHttpServer server([](auto&, int) { return ScriptedReply::Make(200, "OK", "{}"); });
    testsupport::TempDir dir;
    auto form = CommandForm();
    form->AddFile("file0", dir.WriteFile("big.bin", std::string(3 * 1048576, 'x')), std::nullopt,
        "application/octet-stream");
    PostRun run;
    run.Send(server.Url("/v1/add-content-item.php"), form);
    // The total reported with progress is an estimate, not the Content-Length: the file bytes, 200
    // for the one file, 100 for each of the three fields, and the value lengths 1, 13 and 8. That
    // gives 3145728 + 522 = 3146250. The sent count covers file bytes alone, so the last report
    // stops at 3145728, short of the total. With the default chunk of 1048576 the 3 MiB file takes
    // three reports.
    const int64_t total = 3 * 1048576 + 200 + 3 * 100 + 1 + 13 + 8;
    EXPECT_EQ(run.progress,
        (std::vector<std::pair<int64_t, int64_t>> {
            { 1048576, total }, { 2097152, total }, { 3145728, total } }));
    EXPECT_EQ(
        server.Requests().at(0).body.size(), std::stoull(server.Requests().at(0).Header("content-length")));

    PostRun textOnly;
    textOnly.Send(server.Url("/v1/get-tags.php"), CommandForm());
    EXPECT_TRUE(textOnly.progress.empty());
}

TEST(HttpPostSend, FailureTable)
{
    struct Case {
        const char* name;
        std::function<ScriptedReply(const podium::testing::RecordedRequest&, int)> script;
        int32_t statusCode;
        // Empty means that the wording is left open and the response merely has to carry some
        // error text.
        std::string errorText;
    };
    const Case cases[] = {
        { "500 with a JSON body quotes status and reason, not the body",
            [](auto&, int) {
                return ScriptedReply::Make(500, "Internal Server Error", "{\"status\":\"SERVER_ERROR\"}");
            },
            500, "HTTP 500: Internal Server Error" },
        { "the reason phrase is the server's own",
            [](auto&, int) { return ScriptedReply::Make(404, "Nothing Here", "x"); }, 404,
            "HTTP 404: Nothing Here" },
        { "connection closed before any answer is a send failure",
            [](auto&, int) {
                // A reply without bytes stands for a connection closed with no answer. The
                // response then gets status 500 although no server sent one, so the error text is
                // what tells this case from a real 500.
                ScriptedReply reply;
                return reply;
            },
            500, SendFailureText },
        { "a reply cut inside its body keeps the status and names the failure",
            [](auto&, int) {
                auto reply = ScriptedReply::Make(200, "OK", std::string(1000, 'x'));
                // The cut falls 500 bytes before the end, inside the 1000-byte body. Status line
                // and headers arrive whole, which is why the case expects 200 together with an
                // error text.
                reply.cutAfter = reply.bytes.size() - 500;
                return reply;
            },
            200, "" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ScriptedHttpServer server(test.script);
        PostRun run;
        const HttpResponseWrapper response = run.Send(server.Url("/v1/get-content.php"), CommandForm());
        EXPECT_EQ(response.StatusCode, test.statusCode);
        if (test.errorText.empty()) {
            EXPECT_FALSE(response.ErrorText.empty());
        } else {
            EXPECT_EQ(response.ErrorText, test.errorText);
        }
    }
}

TEST(HttpPostSend, UnreachableServerIsTheFixedSendFailure)
{
    PostRun run;
    const auto url = "http://127.0.0.1:" + std::to_string(ScriptedHttpServer::UnusedPort()) + "/v1/login.php";
    const HttpResponseWrapper response = run.Send(url, CommandForm());
    EXPECT_EQ(response.StatusCode, 500);
    // The text is spelled out here, not taken from SendFailureText, so a change of its wording
    // fails this test.
    EXPECT_EQ(response.ErrorText, "An error occurred while sending the request");
}

TEST(HttpPostSend, FollowsRedirectsAndResendsTheBodyWhereTheMethodIsKept)
{
    ScriptedHttpServer server([](const podium::testing::RecordedRequest& request, int) {
        // Status 307 obliges the client to repeat the request with the same method and body, so
        // the form must still be readable when the first answer arrives.
        if (request.target == "/old")
            return ScriptedReply::Make(307, "Temporary Redirect", "", "Location: /v1/new.php\r\n");
        return ScriptedReply::Make(200, "OK", "moved:" + request.body.substr(0, 2));
    });
    PostRun run;
    const HttpResponseWrapper response = run.Send(server.Url("/old"), CommandForm());
    EXPECT_EQ(response.StatusCode, 200);
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(server.Requests()[1].method, "POST");
    // Equal bodies also mean an equal boundary: a new one is drawn for a new Send, not for the
    // redirected repeat within one Send.
    EXPECT_EQ(server.Requests()[1].body, server.Requests()[0].body);
}

TEST(HttpPostSend, ReplyWithABadByteIsDecodedWithReplacementAndKeepsItsBytes)
{
    // A Latin-1 byte in a name: the command still succeeds, the text reads U+FFFD there.
    const std::string body = "{\"status\":\"SUCCESS\",\"data\":\"Caf\xe9 \xd0\x90\"}";
    // The script captures `body` by reference, so `body` is declared before the server and
    // outlives it.
    ScriptedHttpServer server([&](auto&, int) { return ScriptedReply::Make(200, "OK", body); });
    PostRun run;
    const HttpResponseWrapper response = run.Send(server.Url("/v1/get-content.php"), CommandForm());
    EXPECT_EQ(response.ErrorText, "");
    // The byte E9 would open a three-byte UTF-8 sequence, but a space follows. That one byte
    // becomes U+FFFD (EF BF BD), the space survives, and the valid pair D0 90 after it is
    // untouched. ResponseBytes still holds the original E9.
    EXPECT_EQ(response.ResponseText, "{\"status\":\"SUCCESS\",\"data\":\"Caf\xef\xbf\xbd \xd0\x90\"}");
    EXPECT_EQ(std::string(response.ResponseBytes.begin(), response.ResponseBytes.end()), body);
}

TEST(HttpPostSend, ReplyLargerThanTheCapFails)
{
    ScriptedHttpServer server([](auto&, int) {
        ScriptedReply reply;
        // The announced length and the body are both one byte over the cap, so the limit is
        // crossed whether it is judged by the header or by counting what arrives.
        reply.bytes = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(HttpPost::MaxReplyBytes + 1)
            + "\r\nConnection: close\r\n\r\n" + std::string(HttpPost::MaxReplyBytes + 1, 'x');
        return reply;
    });
    PostRun run;
    const HttpResponseWrapper response = run.Send(server.Url("/v1/get-content.php"), CommandForm());
    EXPECT_THAT(response.ErrorText, ::testing::HasSubstr("larger than"));
    EXPECT_TRUE(response.ResponseText.empty());
}

TEST(HttpPostAbort, AbortBeforeTheAnswerSilencesTheUpload)
{
    std::promise<void> answered;
    ScriptedHttpServer server([](auto&, int) {
        auto reply = ScriptedReply::Make(200, "OK", "late");
        reply.hold = true;
        reply.cutAfter = 20; // headers under way, the answer unfinished
        return reply;
    });
    auto post = std::make_shared<HttpPost>();
    // Atomic because a completion could arrive on a transfer thread while the test thread reads
    // the count.
    std::atomic<int> completions { 0 };
    post->SetOnComplete([&](HttpPost&, const HttpResponseWrapper&) { ++completions; });
    post->Send(server.Url("/v1/get-content.php"), CommandForm());
    // Waiting for the request makes sure that Abort hits an upload already under way, not one that
    // has yet to start.
    ASSERT_TRUE(server.WaitForRequests(1));
    post->Abort();
    server.Release();
    // The thread ends on its own; wait with a bound until every transfer thread is gone.
    testsupport::WaitUntil(
        "the aborted post's thread to end", [] { return HttpRequestThreads::RunningCount() == 0; }, Bound);
    EXPECT_EQ(HttpRequestThreads::RunningCount(), 0u);
    // This zero proves something only after the thread count has dropped to zero; earlier, a late
    // completion could still be on its way.
    EXPECT_EQ(completions.load(), 0);
}

TEST(HttpPostSend, SecondSendWhileUploadingIsRefusedOnTheCallersThread)
{
    ScriptedHttpServer server([](auto&, int) {
        auto reply = ScriptedReply::Make(200, "OK", "x");
        reply.waitForRelease = true; // the first upload stays unanswered
        return reply;
    });
    auto post = std::make_shared<HttpPost>();
    // Needs no lock: the first upload is held and then aborted, so the refusal is the one
    // completion expected to write here, and it runs on this thread.
    std::vector<std::string> errors;
    std::thread::id completedOn;
    post->SetOnComplete([&](HttpPost&, const HttpResponseWrapper& response) {
        errors.push_back(response.ErrorText);
        completedOn = std::this_thread::get_id();
    });
    post->Send(server.Url("/a"), CommandForm());
    ASSERT_TRUE(server.WaitForRequests(1));
    post->Send(server.Url("/b"), CommandForm());
    // Checked without any wait, because the refusal is reported before the second Send returns.
    // The first upload is not disturbed by it.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Another upload is in progress.");
    EXPECT_EQ(completedOn, std::this_thread::get_id());
    // Abort must precede Release. Otherwise the released reply could complete the first upload and
    // run the callback on another thread, writing to `errors` and `completedOn` while this
    // function is ending and destroying them.
    post->Abort();
    server.Release();
}

TEST(HttpPostUploadChunkSize, HasAFloorOf8192)
{
    HttpPost post;
    EXPECT_EQ(post.UploadChunkSize(), 32768);
    // A size below the floor is raised, not rejected: 1000 becomes 8192.
    post.SetUploadChunkSize(1000);
    EXPECT_EQ(post.UploadChunkSize(), 8192);
    post.SetUploadChunkSize(1048576);
    EXPECT_EQ(post.UploadChunkSize(), 1048576);
}

} // namespace podium
