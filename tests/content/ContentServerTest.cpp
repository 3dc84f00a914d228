/*
 * The server client is run against a scripted HTTP server, and the checks look at what goes over
 * the wire, what the handlers hear and which requests stay listed. A test points Settings at its
 * server, starts a command or a download, attaches a Recorder and pumps frames until the expected
 * calls have arrived. Command results come on the main thread, downloads complete on worker
 * threads, so recorded data is guarded by a mutex. Downloads share one list in which they are
 * joined, queued and aborted. Replies can be held back to act on a running transfer; such tests
 * abort or release it and then drain before they look for late calls.
 */
#include "content/server/ContentServer.h"

#include "EngineFixture.h"
#include "ScriptedHttpServer.h"
#include "TestHandler.h"
#include "content/cache/Cache.h"
#include "content/model/ContentFile.h"
#include "content/model/ContentItem.h"
#include "content/model/User.h"
#include "content/server/ContentServerRequestExt.h"
#include "content/transfer/HttpRequestThreads.h"
#include "content/transfer/MultipartFormDataStream.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/Prefs.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <regex>
#include <thread>

namespace podium {
namespace {

using testing::RecordedRequest;
using testing::ScriptedHttpServer;
using testing::ScriptedReply;
using Ext = ContentServerRequestExt;

// One call of a completion handler with the thread and frame it came on. The frame stays -1 when
// Attach was given no frame counter.
struct Completion {
    bool success { false };
    std::string status;
    std::string data;
    bool onMainThread { false };
    int frame { -1 };
};

// Records what reaches a request's handlers, from whichever thread.
struct Recorder {
    // Guards completions and order, which grow on worker threads too. The counters are atomic and
    // need no lock. Tests index completions directly once CompletionCount() has shown that the
    // entry is there.
    std::mutex mutex;
    std::vector<Completion> completions;
    std::atomic<int> aborts { 0 };
    std::atomic<int> starts { 0 };
    std::atomic<int> progressCalls { 0 };
    std::vector<std::string> order; // names of completed or aborted requests, in order

    // The handlers capture this recorder and the frame pointer, so both must outlive the request.
    // Several requests may share one recorder, and the name then tells their entries in order
    // apart. The frame is read when the handler runs, not when it is attached.
    void Attach(
        const ContentServerRequest::Ptr& request, const std::string& name = "", const int* frame = nullptr)
    {
        Ext::OnComplete(
            request, [this, name, frame](bool success, const std::string& status, const std::string& data) {
                std::lock_guard lock(mutex);
                completions.push_back(
                    { success, status, data, ThreadDispatcher::IsMainThread(), frame ? *frame : -1 });
                order.push_back(name + (success ? ":ok" : ":fail"));
            });
        Ext::OnAbort(request, [this, name] {
            ++aborts;
            std::lock_guard lock(mutex);
            order.push_back(name + ":abort");
        });
        Ext::OnStartDownload(request, [this] { ++starts; });
        Ext::OnProgress(request, [this](int64_t, int64_t, float) { ++progressCalls; });
    }
    size_t CompletionCount()
    {
        std::lock_guard lock(mutex);
        return completions.size();
    }
    // Returns a copy, so the caller can compare it without holding the lock while other requests
    // still report.
    std::vector<std::string> Order()
    {
        std::lock_guard lock(mutex);
        return order;
    }
};

// Repeats the letters a to s, so index 19 is an 'a' again. A period of 19 does not divide buffer
// sizes that are powers of two, so a block written at the wrong offset changes the content and not
// just its place.
std::string Bytes(size_t count)
{
    std::string bytes(count, '\0');
    for (size_t index = 0; index < count; ++index)
        bytes[index] = static_cast<char>('a' + index % 19);
    return bytes;
}

// A file store: "/content/<uri>" from a map, with ranges; uris starting "hold" send part and wait.
ScriptedReply ServeFiles(const RecordedRequest& request, const std::map<std::string, std::string>& files)
{
    // The rest of the target is the map key, so "/content/s/a.bin" looks up "s/a.bin". It is
    // compared without percent-decoding, so the keys must be uris that need no escapes. A target
    // shorter than the prefix would make substr throw.
    const std::string prefix = "/content/";
    const std::string uri = request.target.substr(prefix.size());
    auto found = files.find(uri);
    if (found == files.end())
        return ScriptedReply::Make(404, "Not Found", "no");
    auto reply = ScriptedReply::Make(200, "OK", found->second);
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    if (uri.rfind("hold", 0) == 0) {
        // All but the last ten bytes go out. The client has started to receive but cannot finish,
        // which keeps the transfer running for as long as the test needs it.
        reply.cutAfter = reply.bytes.size() - 10;
        reply.hold = true;
    }
    return reply;
}

// True when a thread of its own gets through a call of the server client within a bound, as it must
// while a caller's handler waits for it. The thread is left to finish on its own, so a lock held by the
// waiting handler cannot hang the test.
bool AnotherThreadReachesTheServerClient()
{
    // The promise is shared because the detached thread may outlive this function: after a timeout
    // it is still waiting and sets the value later.
    auto reached = std::make_shared<std::promise<void>>();
    auto future = reached->get_future();
    std::thread([reached] {
        ContentServer::IsSequentialRequestInProgress();
        reached->set_value();
    }).detach();
    // The ten seconds matter just in the failing case. With the client free, the future is ready
    // almost at once.
    return future.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
}

} // namespace

// Gives each test its own preferences and cache below a temporary folder. A catalogue uri such as
// "item-1/a.bin" is stored as data/content/item-1/a.bin in it, where tests can place or read files
// directly.
class ContentServerTest : public podium::testing::EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        engine::Prefs::ResetForTesting();
        ASSERT_TRUE(engine::Prefs::Open(_dir.path() / "prefs"));
        // The path has to be set before Init, so that the cache is set up in the temporary folder.
        Cache::SetDataPath(_dir.path() / "data");
        Cache::Init();
        Load([](engine::Scene& scene) { scene.CreateObject("DelayedCall").AddComponent<DelayedCall>(); });
        // The three events write into one list, so their order relative to each other can be
        // checked. Events without a text leave a mark in angle brackets.
        Events::Message().Listen(_handler, [this](const std::string& text) { _messages.push_back(text); });
        Events::NoInternet().Listen(_handler, [this] { _messages.push_back("<NoInternet>"); });
        Events::UserTokenFailed().Listen(_handler, [this] { _messages.push_back("<UserTokenFailed>"); });
    }
    void TearDown() override
    {
        // The client is reset first, while the event handler and the engine still exist, so
        // requests that a test left behind cannot call into something already torn down.
        ContentServer::ResetForTesting();
        _handler.Destroy();
        EngineFixture::TearDown();
    }

    // Sets the base address without a path; the client itself appends "/v1/<command>.php" or
    // "/content/<uri>". Call it before the first request of a test.
    void UseServer(const ScriptedHttpServer& server) { Settings::setServerUrl(server.Url("")); }

    // Lets every transfer thread end, so nothing arrives after the test looked.
    void Drain()
    {
        Pump([] { return HttpRequestThreads::RunningCount() == 0; });
        // A finished thread may have posted work to the main thread just before it ended. Two more
        // frames let that work run.
        RunFrames(2);
    }

    ContentFile File(const std::string& uri, int64_t size) { return ContentFile { uri, size }; }

    testsupport::TempDir _dir;
    podium::testing::TestHandler _handler;
    std::vector<std::string> _messages;
};

// Follows one command from the call to its result: the fields sent, the status and data handed to
// the handler, the thread and frame of that call, and the empty request list afterwards.
TEST_F(ContentServerTest, LoginCommandPostsItsFieldsInOrderWithoutToken)
{
    ScriptedHttpServer server([](auto&, int) {
        return ScriptedReply::Make(
            200, "OK", R"({"status":"SUCCESS","data":{"check_id":"c1","call_phone":"+7"}})");
    });
    UseServer(server);
    Recorder recorder;
    auto request = ContentServer::LoginCallAdd("7-9990000001");
    recorder.Attach(request, "", &app().frameCount());
    // Taken right after the call, so a completion with a larger frame number must have come in a
    // later frame.
    const int postedAt = frames();
    EXPECT_EQ(recorder.CompletionCount(), 0u) << "a POST never completes inside the call";
    ASSERT_TRUE(Pump([&] { return recorder.CompletionCount() == 1; }));

    const auto& completion = recorder.completions[0];
    EXPECT_TRUE(completion.success);
    EXPECT_EQ(completion.status, "SUCCESS");
    // Both sides are parsed, so spacing and key order of the forwarded object do not matter, just
    // its values.
    EXPECT_EQ(nlohmann::json::parse(completion.data),
        nlohmann::json::parse(R"({"check_id":"c1","call_phone":"+7"})"));
    EXPECT_TRUE(completion.onMainThread);
    EXPECT_GT(completion.frame, postedAt);

    const RecordedRequest sent = server.Requests().at(0);
    EXPECT_EQ(sent.target, "/v1/login-call-add.php");
    // Matches text fields: a name directly followed by an empty line and a value up to the next
    // line end. Reading them in body order lets the comparison below check the order and the
    // absence of a token at once.
    const std::regex part("name=\"([a-z]+)\"\r\n\r\n([^\r]*)\r\n");
    std::vector<std::pair<std::string, std::string>> fields;
    for (auto match = std::sregex_iterator(sent.body.begin(), sent.body.end(), part);
         match != std::sregex_iterator(); ++match)
        fields.emplace_back((*match)[1], (*match)[2]);
    EXPECT_EQ(fields,
        (std::vector<std::pair<std::string, std::string>> {
            { "app", "ZADUVU_VIEWER" }, { "data", R"({"login":"7-9990000001"})" } }));
    EXPECT_TRUE(ContentServer::RequestsForTesting().empty());
    EXPECT_FALSE(_log.Contains("7-9990000001")) << "a login command's data is never logged";
}

TEST_F(ContentServerTest, CallerFormFieldsGoFirstThenAppAndData)
{
    ScriptedHttpServer server(
        [](auto&, int) { return ScriptedReply::Make(200, "OK", R"({"status":"SUCCESS","data":1})"); });
    UseServer(server);
    auto form = std::make_shared<MultipartFormDataStream>();
    // The caller starts the form, and the client appends its own fields to the same stream. That
    // is why "files" must come out ahead of "app" and "data".
    form->AddField("files", "2");
    Recorder recorder;
    recorder.Attach(ContentServer::PostRequest("login-get-code", std::string("{}"), form, true));
    ASSERT_TRUE(Pump([&] { return recorder.CompletionCount() == 1; }));
    const std::string body = server.Requests().at(0).body;
    const auto files = body.find("name=\"files\"");
    const auto app = body.find("name=\"app\"");
    const auto data = body.find("name=\"data\"");
    EXPECT_LT(files, app);
    EXPECT_LT(app, data);
    EXPECT_EQ(body.find("name=\"token\""), std::string::npos);
}

// Each row is one raw server reply with everything the caller and the user get from it. A reply
// succeeds when the HTTP status is good, the body is JSON, the status is SUCCESS and a data key is
// present.
TEST_F(ContentServerTest, ReplyTable)
{
    const std::string notJson = "<html><body>Bad gateway</body></html>";
    struct Case {
        const char* name;
        ScriptedReply reply;
        bool success;
        std::string status;
        std::string data; // "*" for the whole reply
        std::vector<std::string> messages;
    };
    // These replies are named because the expected data, and in one row the message too, quote the
    // complete body.
    const std::string missingData = R"({"status":"SUCCESS"})";
    const std::string tokenFailed = R"({"status":"TOKEN_FAILED","data":""})";
    // Data reaches the handler as text: true becomes "True", null an empty text, an array its
    // JSON. On failure, missing or empty data is replaced by the whole reply. Note the row without
    // data: it fails although its status reads SUCCESS, so handlers must look at the flag and not
    // at the status. In the last row the HTTP status overrides a body that claims success.
    const std::vector<Case> cases = {
        { "object data as its JSON text",
            ScriptedReply::Make(200, "OK", R"({"status":"SUCCESS","data":[1,2]})"), true, "SUCCESS", "[1,2]",
            {} },
        { "null data as empty text", ScriptedReply::Make(200, "OK", R"({"status":"SUCCESS","data":null})"),
            true, "SUCCESS", "", {} },
        { "bool data as True", ScriptedReply::Make(200, "OK", R"({"status":"SUCCESS","data":true})"), true,
            "SUCCESS", "True", {} },
        { "number data as digits", ScriptedReply::Make(200, "OK", R"({"status":"SUCCESS","data":123456})"),
            true, "SUCCESS", "123456", {} },
        { "missing data fails with the whole reply", ScriptedReply::Make(200, "OK", missingData), false,
            "SUCCESS", missingData, { "Ошибка сервера!\n\n" + missingData } },
        { "not JSON fails as a server error", ScriptedReply::Make(200, "OK", notJson), false, "SERVER_ERROR",
            notJson, { "Ошибка сервера!\n\n" + notJson } },
        { "token failure signals first, then its message", ScriptedReply::Make(200, "OK", tokenFailed), false,
            "TOKEN_FAILED", tokenFailed,
            { "<UserTokenFailed>", "Сессия устарела, необходимо заново войти в приложение." } },
        { "login failure is silent",
            ScriptedReply::Make(200, "OK", R"({"status":"LOGIN_FAILED","data":"x"})"), false, "LOGIN_FAILED",
            "x", {} },
        { "not found has its own message",
            ScriptedReply::Make(200, "OK", R"({"status":"NOT_FOUND","data":"gone"})"), false, "NOT_FOUND",
            "gone", { "Объект не найден!" } },
        { "HTTP 500 quotes status and reason",
            ScriptedReply::Make(500, "Internal Server Error", R"({"status":"SUCCESS","data":1})"), false,
            "SERVER_ERROR", "HTTP 500: Internal Server Error",
            { "Ошибка сервера!\n\nHTTP 500: Internal Server Error" } },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // The fixture's list collects over the whole test, so each row starts it empty.
        _messages.clear();
        ScriptedHttpServer server([&](auto&, int) { return test.reply; });
        UseServer(server);
        Recorder recorder;
        recorder.Attach(ContentServer::LoginCallCheck("c1", "7-9990000001"));
        ASSERT_TRUE(Pump([&] { return recorder.CompletionCount() == 1; }));
        // Messages can follow the completion, so two more frames pass before the list is compared.
        // They would also bring out a message too many.
        RunFrames(2);
        EXPECT_EQ(recorder.completions[0].success, test.success);
        EXPECT_EQ(recorder.completions[0].status, test.status);
        EXPECT_EQ(recorder.completions[0].data, test.data);
        EXPECT_EQ(_messages, test.messages);
    }
}

TEST_F(ContentServerTest, UnreachableServerSignalsNoInternet)
{
    // Nothing listens on this port, so the connection is refused at once and no timeout has to
    // pass.
    Settings::setServerUrl("http://127.0.0.1:" + std::to_string(ScriptedHttpServer::UnusedPort()));
    Recorder recorder;
    recorder.Attach(ContentServer::LoginCallAdd("7-9990000001"));
    ASSERT_TRUE(Pump([&] { return recorder.CompletionCount() == 1; }));
    RunFrames(2);
    // The status is the same as for a faulty reply. The NoInternet signal, which comes ahead of
    // the message, and the data text are what tell a failed connection apart.
    EXPECT_EQ(recorder.completions[0].status, "SERVER_ERROR");
    EXPECT_EQ(recorder.completions[0].data, "An error occurred while sending the request");
    EXPECT_EQ(_messages,
        (std::vector<std::string> {
            "<NoInternet>", "Ошибка подключения к серверу!\nПроверьте наличие Интернета." }));
}

// The error is raised inside the call, before the request is listed. Otherwise an entry would
// remain that no transfer ever finishes or removes.
TEST_F(ContentServerTest, TokenCommandWithoutAccountThrowsAndListsNothing)
{
    Settings::setServerUrl("http://127.0.0.1:1");
    EXPECT_THROW(ContentServer::GetTags(), std::logic_error);
    EXPECT_TRUE(ContentServer::RequestsForTesting().empty());
}

TEST_F(ContentServerTest, AbortedPostNeverCompletes)
{
    ScriptedHttpServer server([](auto&, int) {
        auto reply = ScriptedReply::Make(200, "OK", R"({"status":"SUCCESS","data":1})");
        // Keeps the answer back, so the abort below meets a POST that is still in flight.
        reply.hold = true;
        return reply;
    });
    UseServer(server);
    Recorder recorder;
    auto request = ContentServer::LoginCallAdd("7-9990000001");
    recorder.Attach(request);
    // Waits until the server has the request. Without this the abort could come before anything
    // was sent and would prove less.
    ASSERT_TRUE(server.WaitForRequests(1));
    ContentServer::AbortAll();
    EXPECT_TRUE(ContentServer::RequestsForTesting().empty());
    // No frame has been pumped since AbortAll, so the abort handler must have run inside that
    // call.
    EXPECT_EQ(recorder.aborts.load(), 1);
    // The answer is let go after the abort, and draining gives it every chance to arrive. The
    // count of zero then means that it was dropped and not just late.
    server.Release();
    Drain();
    EXPECT_EQ(recorder.CompletionCount(), 0u);
}

// A file that is already in the cache still reports through the completion handler and not inside
// the call, so callers have time to attach their handlers. It bypasses the request list, the start
// handler and the progress handler.
TEST_F(ContentServerTest, CachedFileCompletesNextFrameOnTheMainThreadUnlisted)
{
    // Answers 404 to everything, so a request sent by mistake would turn the success expected
    // below into a failure.
    ScriptedHttpServer server([](auto&, int) { return ScriptedReply::Make(404, "Not Found", ""); });
    UseServer(server);
    // Ten characters, the same as the size asked for below, which makes this a valid cache entry.
    _dir.WriteFile("data/content/item-1/a.bin", "0123456789");
    Recorder recorder;
    auto request = ContentServer::DownloadFile(File("item-1/a.bin", 10), true, true);
    recorder.Attach(request, "", &app().frameCount());
    const int calledAt = frames();
    EXPECT_TRUE(ContentServer::RequestsForTesting().empty());
    ContentServer::AbortAll(); // cannot reach it
    StepFrame();
    ASSERT_EQ(recorder.CompletionCount(), 1u);
    EXPECT_TRUE(recorder.completions[0].success);
    EXPECT_TRUE(recorder.completions[0].onMainThread);
    // The handler runs during the next StepFrame, while the frame counter still has the value read
    // before that step.
    EXPECT_EQ(recorder.completions[0].frame, calledAt);
    EXPECT_EQ(recorder.starts.load(), 0);
    EXPECT_EQ(recorder.progressCalls.load(), 0);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(ContentServerTest, WrongSizeIsDownloadedAgainIntoTheCache)
{
    const std::string body = Bytes(5000);
    ScriptedHttpServer server([&](const RecordedRequest& request, int) {
        return ServeFiles(request, { { "item-1/a.bin", body } });
    });
    UseServer(server);
    // Five bytes where 5000 are declared: a file of the wrong size does not count as cached and is
    // replaced.
    _dir.WriteFile("data/content/item-1/a.bin", "stale");
    Recorder recorder;
    recorder.Attach(ContentServer::DownloadFile(File("item-1/a.bin", 5000), true, false));
    ASSERT_TRUE(Pump([&] { return recorder.CompletionCount() == 1; }));
    EXPECT_TRUE(recorder.completions[0].success);
    EXPECT_FALSE(recorder.completions[0].onMainThread) << "a download completes on its worker thread";
    EXPECT_EQ(testsupport::TempDir::Read(_dir.File("data/content/item-1/a.bin")), body);
    EXPECT_GE(recorder.starts.load(), 1);
    // Here the completion comes from a worker thread that may still be running. The test must wait
    // for its end before the server and the recorder go out of scope.
    Drain();
}

// Neither uri leads to a request, but the results differ: an empty one means that there is nothing
// to fetch and succeeds, one that leaves the cache folder is refused and fails. Both report in the
// next frame, like a cached file.
TEST_F(ContentServerTest, EmptyAndEscapingUrisCompleteNextFrameWithoutARequest)
{
    ScriptedHttpServer server([](const RecordedRequest& request, int) {
        return ServeFiles(request, { { "hold/a.bin", Bytes(1000) } });
    });
    UseServer(server);
    Recorder running;
    // A running download serves as the witness. A real download failure aborts the others, and a
    // refused path must not have that effect.
    running.Attach(ContentServer::DownloadFile(File("hold/a.bin", 1000), false, true));
    ASSERT_TRUE(server.WaitForRequests(1));

    Recorder empty;
    Recorder escaping;
    empty.Attach(ContentServer::DownloadFile(File("", 10), true, true));
    escaping.Attach(ContentServer::DownloadFile(File("../outside.bin", 10), true, true));
    EXPECT_EQ(empty.CompletionCount() + escaping.CompletionCount(), 0u);
    StepFrame();
    ASSERT_EQ(empty.CompletionCount(), 1u);
    ASSERT_EQ(escaping.CompletionCount(), 1u);
    EXPECT_TRUE(empty.completions[0].success);
    EXPECT_FALSE(escaping.completions[0].success);
    EXPECT_EQ(running.aborts.load(), 0) << "a refused path does not abort the other downloads";
    EXPECT_EQ(ContentServer::RequestsForTesting().size(), 1u);
    // From data/content the path "../outside.bin" would end up here.
    EXPECT_FALSE(std::filesystem::exists(_dir.File("data/outside.bin")));
    EXPECT_EQ(server.Requests().size(), 1u);
    server.Release();
    ContentServer::AbortAll();
    Drain();
}

// The second argument of DownloadFile puts a download into the sequential queue. The three are
// requested at once, and both the requests at the server and the completions must follow the order
// of the calls.
TEST_F(ContentServerTest, SequentialDownloadsRunOneAtATimeInOrder)
{
    std::map<std::string, std::string> files { { "s/a.bin", Bytes(3000) }, { "s/b.bin", Bytes(4000) },
        { "s/c.bin", Bytes(5000) } };
    ScriptedHttpServer server(
        [&](const RecordedRequest& request, int) { return ServeFiles(request, files); });
    UseServer(server);
    Recorder recorder;
    recorder.Attach(ContentServer::DownloadFile(File("s/a.bin", 3000), true, true), "A");
    recorder.Attach(ContentServer::DownloadFile(File("s/b.bin", 4000), true, true), "B");
    recorder.Attach(ContentServer::DownloadFile(File("s/c.bin", 5000), true, true), "C");
    ASSERT_TRUE(Pump([&] { return recorder.CompletionCount() == 3; }));
    EXPECT_EQ(recorder.Order(), (std::vector<std::string> { "A:ok", "B:ok", "C:ok" }));
    const auto requests = server.Requests();
    // Three entries also rule out a repeated request for a file that was already fetched.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].target, "/content/s/a.bin");
    EXPECT_EQ(requests[1].target, "/content/s/b.bin");
    EXPECT_EQ(requests[2].target, "/content/s/c.bin");
    Drain();
}

// One download fails while another runs beside it and two wait in the queue. The failing one
// completes with an error, the other three hear an abort, and the user sees a single message
// instead of four.
TEST_F(ContentServerTest, AFailingDownloadAbortsTheOthersAndShowsItsFailureOnce)
{
    // A's answer waits until B and C are queued behind it, so its failure always has them to abort.
    std::mutex gateMutex;
    std::condition_variable gateOpened;
    bool othersQueued = false;
    ScriptedHttpServer server([&](const RecordedRequest& request, int) {
        if (request.target == "/content/f/a.bin") {
            std::unique_lock lock(gateMutex);
            // Waiting with a condition covers the case that the flag is set before the wait
            // begins. The time limit keeps the server thread from hanging if the test stops early.
            gateOpened.wait_for(lock, std::chrono::seconds(10), [&] { return othersQueued; });
        }
        // Just the image is known here, so the answer for f/a.bin is a 404.
        return ServeFiles(request, { { "hold/image.jpg", Bytes(2000) } });
    });
    UseServer(server);
    Recorder recorder;
    recorder.Attach(ContentServer::DownloadFile(File("hold/image.jpg", 2000), false, true), "image");
    // The image has to be at the server before A can fail, since the test is about aborting a
    // transfer that is really running.
    ASSERT_TRUE(server.WaitForRequests(1));
    recorder.Attach(ContentServer::DownloadFile(File("f/a.bin", 10), true, true), "A");
    recorder.Attach(ContentServer::DownloadFile(File("f/b.bin", 10), true, true), "B");
    recorder.Attach(ContentServer::DownloadFile(File("f/c.bin", 10), true, true), "C");
    {
        std::lock_guard lock(gateMutex);
        othersQueued = true;
    }
    gateOpened.notify_all();
    ASSERT_TRUE(Pump([&] { return recorder.CompletionCount() == 1 && recorder.aborts.load() == 3; }));
    RunFrames(2);
    // No order among the four is promised, so just the set of entries is compared.
    EXPECT_THAT(
        recorder.Order(), ::testing::UnorderedElementsAre("image:abort", "B:abort", "C:abort", "A:fail"));
    EXPECT_EQ(recorder.completions[0].status, "SERVER_ERROR");
    EXPECT_EQ(recorder.completions[0].data, "NotFound");
    EXPECT_EQ(_messages, (std::vector<std::string> { "Ошибка сервера!\n\nNotFound" }));
    EXPECT_TRUE(ContentServer::RequestsForTesting().empty());
    server.Release();
    Drain();
    // The held image reply has been released by now. Its request was aborted, so it must not add a
    // completion.
    EXPECT_EQ(recorder.CompletionCount(), 1u);
}

// A request for a uri that is already being transferred joins that transfer. The caller still gets
// handlers and an owner id of its own, and an abort by owner removes just that caller's part.
TEST_F(ContentServerTest, JoinedCallersEachHearOnceAndAbortOnlyTheirOwnPart)
{
    const std::string body = Bytes(3000);
    ScriptedHttpServer server([&](const RecordedRequest& request, int) {
        auto reply = ServeFiles(request, { { "j/a.bin", body } });
        reply.waitForRelease = true; // the joins happen while the transfer is listed
        return reply;
    });
    UseServer(server);
    // These variables serve as owners through their addresses. Their values are not used.
    int playlistRow = 0;
    int player = 0;
    int thumbnail = 0;
    Recorder rowRecorder;
    Recorder playerRecorder;
    Recorder thumbRecorder;
    auto row = ContentServer::DownloadFile(File("j/a.bin", 3000), true, true);
    Ext::SetId(row, &playlistRow);
    rowRecorder.Attach(row);
    auto joined = ContentServer::DownloadFile(File("j/a.bin", 3000), true, true);
    Ext::SetId(joined, &player);
    playerRecorder.Attach(joined);
    // Joins too, although its flags differ from those of the running transfer.
    auto third = ContentServer::DownloadFile(File("j/a.bin", 3000), false, false);
    Ext::SetId(third, &thumbnail);
    thumbRecorder.Attach(third);
    EXPECT_EQ(ContentServer::RequestsForTesting().size(), 1u) << "one transfer for the three callers";

    ContentServer::AbortRequest(&player); // the player closes: the row's download goes on
    EXPECT_EQ(playerRecorder.aborts.load(), 1);
    EXPECT_EQ(rowRecorder.aborts.load(), 0);
    server.Release();
    ASSERT_TRUE(
        Pump([&] { return rowRecorder.CompletionCount() == 1 && thumbRecorder.CompletionCount() == 1; }));
    EXPECT_TRUE(rowRecorder.completions[0].success);
    EXPECT_TRUE(thumbRecorder.completions[0].success);
    // Whoever aborted hears the abort and nothing after it, even though the shared transfer went
    // on to succeed.
    EXPECT_EQ(playerRecorder.CompletionCount(), 0u);
    EXPECT_EQ(server.Requests().size(), 1u);
    Drain();
}

// The counterpart to the test above: with two callers, the first abort leaves the transfer listed
// for the other one, and the second abort takes it off the list. Each caller hears its own abort
// at the moment it is asked for.
TEST_F(ContentServerTest, AbortByEveryOwnerOfAJoinedDownloadStopsIt)
{
    ScriptedHttpServer server([&](const RecordedRequest& request, int) {
        auto reply = ServeFiles(request, { { "j/a.bin", Bytes(100) } });
        reply.waitForRelease = true;
        return reply;
    });
    UseServer(server);
    int first = 0;
    int second = 0;
    Recorder recorder;
    auto a = ContentServer::DownloadFile(File("j/a.bin", 100), true, true);
    Ext::SetId(a, &first);
    recorder.Attach(a, "first");
    auto b = ContentServer::DownloadFile(File("j/a.bin", 100), true, true);
    Ext::SetId(b, &second);
    recorder.Attach(b, "second");
    ContentServer::AbortRequest(&first);
    EXPECT_EQ(ContentServer::RequestsForTesting().size(), 1u);
    ContentServer::AbortRequest(&second);
    EXPECT_TRUE(ContentServer::RequestsForTesting().empty());
    EXPECT_EQ(recorder.Order(), (std::vector<std::string> { "first:abort", "second:abort" }));
    server.Release();
    Drain();
    EXPECT_EQ(recorder.CompletionCount(), 0u);
}

// Handlers must be called without the client's lock held. Each handler here blocks until another
// thread has made a call of the client; with the lock held, that thread could not get through
// before the time limit.
TEST_F(ContentServerTest, HandlersMayWaitForAnotherThreadThatUsesTheServerClient)
{
    ScriptedHttpServer server([](const RecordedRequest& request, int) {
        return ServeFiles(request, { { "w/a.bin", Bytes(2000) }, { "hold/b.bin", Bytes(2000) } });
    });
    UseServer(server);
    // -1 means that the handler has not run, 0 that the other thread did not get through in time,
    // 1 that it did. All three keys are inserted before any transfer starts, so later accesses
    // from several threads just look up entries and do not change the map.
    std::map<std::string, std::atomic<int>> reached;
    for (const char* handler : { "start", "complete", "abort" })
        reached[handler] = -1;
    auto note = [&reached](const char* handler) { reached[handler] = AnotherThreadReachesTheServerClient(); };

    auto finishing = ContentServer::DownloadFile(File("w/a.bin", 2000), true, true);
    Ext::OnStartDownload(finishing, [&] { note("start"); });
    Ext::OnComplete(finishing, [&](bool, const std::string&, const std::string&) { note("complete"); });
    const int owner = 0;
    // Runs outside the queue and is held by the server, so it is still there to be aborted after
    // the first download has completed.
    auto aborted = ContentServer::DownloadFile(File("hold/b.bin", 2000), false, true);
    Ext::SetId(aborted, &owner);
    Ext::OnAbort(aborted, [&] { note("abort"); });
    ASSERT_TRUE(Pump([&] { return reached["complete"] != -1; }));
    ContentServer::AbortRequest(&owner);

    for (const auto& [handler, result] : reached)
        EXPECT_EQ(result.load(), 1) << handler << " handler";
    EXPECT_TRUE(ContentServer::RequestsForTesting().empty());
    Drain();
}

// The running head of the queue is held back, so the second download can start for one reason
// alone: the abort of the first. Without that step the queue would stand still.
TEST_F(ContentServerTest, AbortByTheLastOwnerStopsTheTransferAndAdvancesTheQueue)
{
    std::map<std::string, std::string> files { { "hold/a.bin", Bytes(3000) }, { "q/b.bin", Bytes(4000) } };
    ScriptedHttpServer server(
        [&](const RecordedRequest& request, int) { return ServeFiles(request, files); });
    UseServer(server);
    int owner = 0;
    int other = 0;
    Recorder recorder;
    auto first = ContentServer::DownloadFile(File("hold/a.bin", 3000), true, true);
    Ext::SetId(first, &owner);
    recorder.Attach(first, "A");
    auto second = ContentServer::DownloadFile(File("q/b.bin", 4000), true, true);
    Ext::SetId(second, &other);
    recorder.Attach(second, "B");
    ASSERT_TRUE(server.WaitForRequests(1));
    EXPECT_EQ(server.Requests().size(), 1u) << "B waits for A";

    ContentServer::AbortRequest(static_cast<const void*>(nullptr)); // selects none
    EXPECT_EQ(recorder.aborts.load(), 0);
    // Removes A, whose only owner this is, and lets B start. B then completes with no further call
    // from the test.
    ContentServer::AbortRequest(&owner);
    EXPECT_EQ(recorder.aborts.load(), 1);
    ASSERT_TRUE(Pump([&] { return recorder.CompletionCount() == 1; }));
    EXPECT_EQ(recorder.Order(), (std::vector<std::string> { "A:abort", "B:ok" }));
    server.Release();
    Drain();
}

// Whether an abort moves the queue on is decided by the last request in the list given to it. A is
// sequential and C is not, so after aborting A and C in that order B stays queued although nothing
// runs ahead of it.
TEST_F(ContentServerTest, AbortAdvancesTheQueueOnlyWhenItsLastRequestWasSequential)
{
    ScriptedHttpServer server([](const RecordedRequest& request, int) {
        return ServeFiles(request,
            { { "hold/a.bin", Bytes(100) }, { "hold/b.bin", Bytes(100) }, { "hold/c.bin", Bytes(100) } });
    });
    UseServer(server);
    Recorder recorder;
    auto a = ContentServer::DownloadFile(File("hold/a.bin", 100), true, true);
    auto b = ContentServer::DownloadFile(File("hold/b.bin", 100), true, true);
    auto c = ContentServer::DownloadFile(File("hold/c.bin", 100), false, true);
    recorder.Attach(a, "A");
    recorder.Attach(b, "B");
    recorder.Attach(c, "C");
    ASSERT_TRUE(server.WaitForRequests(2)); // A and C run, B waits
    // An empty list is accepted and aborts nothing.
    ContentServer::Abort({});
    ContentServer::Abort({ a, c });
    EXPECT_EQ(recorder.Order(), (std::vector<std::string> { "A:abort", "C:abort" }));
    EXPECT_FALSE(b->inProgress) << "the last aborted request was not sequential: the queue stays";
    EXPECT_EQ(ContentServer::GetQueuedSequentialRequest(), b);

    int32_t tagged = 7;
    // Besides an address, a request can carry an integer id. The type of the argument to SetId and
    // AbortRequest decides which of the two is meant.
    ContentServerRequestExt::SetId(b, tagged);
    // The literal 0 selects the integer overload, not the pointer one. B has the id 7 by now, so
    // it is not matched and stays listed.
    ContentServer::AbortRequest(0); // only requests never given an int id
    EXPECT_EQ(ContentServer::RequestsForTesting().size(), 1u);
    ContentServer::AbortRequest(7);
    EXPECT_TRUE(ContentServer::RequestsForTesting().empty());
    server.Release();
    Drain();
    EXPECT_EQ(recorder.CompletionCount(), 0u);
    EXPECT_EQ(server.Requests().size(), 2u) << "B never started";
}

// A caller may attach its start handler after the transfer has begun, for instance because it
// joined one. The handler then runs inside OnStartDownload, so no start is missed, and the rest of
// the transfer does not repeat it.
TEST_F(ContentServerTest, StartHandlerChainedAfterTheStartIsCalledOnceAtOnce)
{
    ScriptedHttpServer server([](const RecordedRequest& request, int) {
        return ServeFiles(request, { { "hold/a.bin", Bytes(100) } });
    });
    UseServer(server);
    auto request = ContentServer::DownloadFile(File("hold/a.bin", 100), false, true);
    ASSERT_TRUE(server.WaitForRequests(1));
    int calls = 0;
    Ext::OnStartDownload(request, [&] { ++calls; });
    EXPECT_EQ(calls, 1);
    server.Release();
    ContentServer::AbortAll();
    Drain();
    EXPECT_EQ(calls, 1);
}

namespace {

// The text fields of a multipart body in order, and the file parts' names with their file names.
struct SentForm {
    std::vector<std::pair<std::string, std::string>> fields;
    std::vector<std::pair<std::string, std::string>> files;
};

// Splits a body with two patterns. A text part has an empty line directly after its name, a file
// part has a filename in between, so the first pattern does not pick up file parts. Values end at
// the first carriage return and may be empty.
SentForm ParseForm(const std::string& body)
{
    SentForm form;
    const std::regex field("Content-Disposition: form-data; name=\"([^\"]+)\"\r\n\r\n([^\r]*)\r\n");
    const std::regex file("Content-Disposition: form-data; name=\"([^\"]+)\"; filename=\"([^\"]+)\"");
    for (auto match = std::sregex_iterator(body.begin(), body.end(), field); match != std::sregex_iterator();
         ++match)
        form.fields.emplace_back((*match)[1], (*match)[2]);
    for (auto match = std::sregex_iterator(body.begin(), body.end(), file); match != std::sregex_iterator();
         ++match)
        form.files.emplace_back((*match)[1], (*match)[2]);
    return form;
}

// Reduces a form to its field names in body order, for checks in which presence and order matter
// and values do not.
std::vector<std::string> Names(const SentForm& form)
{
    std::vector<std::string> names;
    for (const auto& [name, value] : form.fields)
        names.push_back(name);
    return names;
}

} // namespace

// Checks the wire format of the command wrappers: the script called, the token built from the
// signed-in account and the shape of the data. It also checks that neither token reaches the log.
TEST_F(ContentServerTest, CommandWrappersSendTheirDataAndTheToken)
{
    ScriptedHttpServer server(
        [](auto&, int) { return ScriptedReply::Make(200, "OK", R"({"status":"SUCCESS","data":""})"); });
    UseServer(server);
    Globals::user = std::make_shared<User>();
    Globals::user->id = 12;
    Globals::user->token = "t0k3n";
    const std::string token = R"({"id":12,"token":"t0k3n"})";
    struct Case {
        const char* name;
        // A callable instead of a request, so each command is posted inside the loop, after its
        // recorder exists and the requests so far have been counted.
        std::function<ContentServerRequest::Ptr()> post;
        std::string target;
        std::string data;
    };
    // The shapes differ from command to command: delete-tags posts a bare array, while
    // delete-content-items wraps the same numbers in an "ids" object.
    const Case cases[] = {
        { "delete-tags sends a bare array",
            [] {
                return ContentServer::DeleteTags({ 3, 4 });
            },
            "/v1/delete-tags.php", "[3,4]" },
        { "delete-content-items sends ids",
            [] {
                return ContentServer::DeleteContentItems({ 3, 4 });
            },
            "/v1/delete-content-items.php", R"({"ids":[3,4]})" },
        { "transfer-ownership sends both ids", [] { return ContentServer::TransferOwnership(7, 9); },
            "/v1/transfer-ownership.php", R"({"ids":[7,9]})" },
        { "get-playlist-content-preview sends the id",
            [] { return ContentServer::GetPlaylistContentPreview(5); },
            "/v1/get-playlist-content-preview.php", R"({"id":5})" },
        { "the sort order command keeps its odd name", [] { return ContentServer::InstallationApprove(2); },
            "/v1/installation-approve.php", R"({"id":2})" },
        { "get-content sends no data", [] { return ContentServer::GetContent(); }, "/v1/get-content.php",
            "" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // The server keeps the requests of all rows, so the count before posting is the index of
        // the one that follows.
        const size_t before = server.Requests().size();
        Recorder recorder;
        recorder.Attach(test.post());
        ASSERT_TRUE(Pump([&] { return recorder.CompletionCount() == 1; }));
        const RecordedRequest sent = server.Requests().at(before);
        EXPECT_EQ(sent.target, test.target);
        std::vector<std::pair<std::string, std::string>> expected { { "app", "ZADUVU_VIEWER" },
            { "token", token } };
        // A command without data sends no data field at all, not an empty one.
        if (!test.data.empty())
            expected.emplace_back("data", test.data);
        EXPECT_EQ(ParseForm(sent.body).fields, expected);
    }
    EXPECT_FALSE(_log.Contains("t0k3n")) << "the token is never logged";

    // A login command carries no token even while somebody is signed in.
    Recorder login;
    login.Attach(ContentServer::LoginCallAdd("7-9990000001"));
    ASSERT_TRUE(Pump([&] { return login.CompletionCount() == 1; }));
    EXPECT_EQ(Names(ParseForm(server.Requests().back().body)), (std::vector<std::string> { "app", "data" }));

    // An account record in the body stays out of the log.
    User added;
    added.login = "7-9990000002";
    added.token = "secret-of-another";
    Recorder addUser;
    addUser.Attach(ContentServer::AddUser(added));
    ASSERT_TRUE(Pump([&] { return addUser.CompletionCount() == 1; }));
    // Shows that this command was logged at all. Without it, the check below would also pass if
    // nothing had been written.
    EXPECT_TRUE(_log.Contains("[ContentServer] Post [add-user]"));
    EXPECT_FALSE(_log.Contains("secret-of-another"));
    // The account is static and would stay signed in for the tests that follow.
    Globals::user.reset();
}

// Files go along as parts named file0, file1 and so on, each with its catalogue uri as the file
// name instead of the local path. The field "files" announces how many there are.
TEST_F(ContentServerTest, ContentItemFilesGoAsFilePartsAfterTheTextFields)
{
    ScriptedHttpServer server(
        [](auto&, int) { return ScriptedReply::Make(200, "OK", R"({"status":"SUCCESS","data":1})"); });
    UseServer(server);
    Globals::user = std::make_shared<User>();
    Globals::user->id = 1;
    Globals::user->token = "t";
    const std::string first = _dir.WriteFile("upload/a.jpg", "AAAA");
    const std::string second = _dir.WriteFile("upload/b.mp4", "BBBB");
    ContentItem item;
    item.id = 42;
    struct Case {
        const char* name;
        bool update;
        std::optional<std::vector<std::string>> files;
        std::optional<std::vector<std::string>> uris;
        std::vector<std::string> fieldNames;
        std::vector<std::pair<std::string, std::string>> fileParts;
    };
    const std::vector<std::string> both { first, second };
    const std::vector<std::string> bothUris { "item-42/a.jpg", "item-42/b.mp4" };
    // An empty list, which is not the same as leaving the optional unset.
    const std::vector<std::string> none;
    // With empty lists, adding an item sends no "files" field, while updating one sends files 0.
    // Two paths against one uri cannot be paired, so that row sends no files and no count, and the
    // command still goes out.
    const Case cases[] = {
        { "two files", false, both, bothUris, { "files", "app", "token", "data" },
            { { "file0", "item-42/a.jpg" }, { "file1", "item-42/b.mp4" } } },
        { "empty lists add nothing", false, none, none, { "app", "token", "data" }, {} },
        { "an update with empty lists says files 0", true, none, none, { "files", "app", "token", "data" },
            {} },
        { "unequal lists send no files", true, both, std::vector<std::string> { "x" },
            { "app", "token", "data" }, {} },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const size_t before = server.Requests().size();
        Recorder recorder;
        recorder.Attach(test.update ? ContentServer::UpdateContentItem(item, test.files, test.uris)
                                    : ContentServer::AddContentItem(item, test.files, test.uris));
        ASSERT_TRUE(Pump([&] { return recorder.CompletionCount() == 1; }));
        const SentForm form = ParseForm(server.Requests().at(before).body);
        EXPECT_EQ(Names(form), test.fieldNames);
        EXPECT_EQ(form.files, test.fileParts);
        if (!test.fieldNames.empty() && test.fieldNames[0] == "files") {
            // The announced number must equal the number of parts really sent, for example "2" for
            // file0 and file1.
            EXPECT_EQ(form.fields[0].second, std::to_string(test.fileParts.size()));
        }
        const std::string body = server.Requests().at(before).body;
        if (!test.fileParts.empty()) {
            EXPECT_LT(body.find("name=\"data\""), body.find("name=\"file0\""));
        }
    }
    // Opening the file fails inside the call, so the caller gets an exception and no completion.
    EXPECT_THROW(ContentServer::AddContentItem(
                     item, std::vector<std::string> { "/no/such/file" }, std::vector<std::string> { "u" }),
        FileNotFound);
    EXPECT_TRUE(ContentServer::RequestsForTesting().empty())
        << "a missing file fails before anything is listed";
    Globals::user.reset();
}

TEST_F(ContentServerTest, UploadProgressArrivesOnTheMainThreadTotalFirst)
{
    ScriptedHttpServer server(
        [](auto&, int) { return ScriptedReply::Make(200, "OK", R"({"status":"SUCCESS","data":""})"); });
    UseServer(server);
    Globals::user = std::make_shared<User>();
    Globals::user->id = 1;
    Globals::user->token = "t";
    // Exactly 3 MiB, which makes three full chunks and therefore three progress reports.
    const std::string log = _dir.WriteFile("logs/podium.log", std::string(3 * 1048576, 'l'));
    auto request = ContentServer::SendLogs(log);
    // Needs no lock: the reports come on the main thread, the same one that pumps the frames and
    // reads the list.
    std::vector<std::tuple<int64_t, int64_t, float, bool>> progress;
    Ext::OnProgress(request, [&](int64_t size, int64_t cur, float ratio) {
        progress.emplace_back(size, cur, ratio, ThreadDispatcher::IsMainThread());
    });
    Recorder recorder;
    recorder.Attach(request);
    ASSERT_TRUE(Pump([&] { return recorder.CompletionCount() == 1; }));
    ASSERT_EQ(progress.size(), 3u) << "one report per 1 MiB chunk";
    // The estimate: the file plus 200, each text field's value plus 100 ("app" and "token").
    const int64_t total = 3 * 1048576 + 200 + 2 * 100
        + static_cast<int64_t>(std::string("ZADUVU_VIEWER").size())
        + static_cast<int64_t>(std::string(R"({"id":1,"token":"t"})").size());
    // The current value grows by one chunk: 1048576, 2097152, 3145728. The total is an estimate of
    // 3145728 + 200 + 200 + 13 + 20 = 3146161, so the last ratio stays a little below 1. The end
    // of an upload is told by the completion, not by a ratio of 1.
    for (size_t index = 0; index < progress.size(); ++index) {
        const auto& [size, cur, ratio, onMain] = progress[index];
        EXPECT_EQ(cur, static_cast<int64_t>(index + 1) * 1048576);
        EXPECT_EQ(size, total) << "the total comes first";
        EXPECT_FLOAT_EQ(ratio, static_cast<float>(cur) / static_cast<float>(size));
        EXPECT_TRUE(onMain);
    }
    const SentForm form = ParseForm(server.Requests().at(0).body);
    // Just the last part of the path is sent as the file name, so the local folders do not leave
    // the device.
    EXPECT_EQ(form.files, (std::vector<std::pair<std::string, std::string>> { { "file", "podium.log" } }));
    Globals::user.reset();
}

TEST(ContentServerUrls, CatalogueUrisArePercentEncodedKeepingValidEscapes)
{
    // This test does not use the fixture, so it resets the static settings itself before and
    // after.
    testing::ResetAppStatics();
    testsupport::TempDir dir;
    ASSERT_TRUE(engine::Prefs::Open(dir.path()));
    Settings::setServerUrl("http://127.0.0.1:8080");
    EXPECT_EQ(ContentServer::ApiUrl("get-content"), "http://127.0.0.1:8080/v1/get-content.php");
    // The slash still separates folders and is kept, while the space is encoded.
    EXPECT_EQ(ContentServer::ContentUrl("item-1/a b.jpg"), "http://127.0.0.1:8080/content/item-1/a%20b.jpg");
    // "%41" is already a valid escape and passes unchanged instead of becoming "%2541". The
    // characters ? and # must be encoded, as they would otherwise end the path and start a query
    // or a fragment.
    EXPECT_EQ(ContentServer::ContentUrl("item-1/%41x?#"), "http://127.0.0.1:8080/content/item-1/%41x%3F%23");
    // A percent sign without two hex digits behind it is not an escape, so it is encoded itself.
    EXPECT_EQ(ContentServer::ContentUrl("item-1/100%"), "http://127.0.0.1:8080/content/item-1/100%25");
    // Other characters are encoded byte by byte from their UTF-8 form, so the first letter gives
    // the two escapes %D0%A4.
    EXPECT_EQ(ContentServer::ContentUrl("item-1/Фото.png"),
        "http://127.0.0.1:8080/content/item-1/%D0%A4%D0%BE%D1%82%D0%BE.png");
    testing::ResetAppStatics();
}

} // namespace podium
