#include "link/ContentWebServer.h"

#include "BoundedReads.h"
#include "LinkTestSupport.h"
#include "content/cache/Cache.h"
#include "support/AppStatics.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <asio/write.hpp>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace podium {
namespace {

namespace fs = std::filesystem;

struct Response {
    int status { 0 };
    std::map<std::string, std::string> headers;
    std::string body;
};

// A minimal HTTP/1.1 client over one loopback connection, so requests can carry any bytes at all.
class HttpConnection {
public:
    explicit HttpConnection(uint16_t port)
        : _port(port)
    {
        _socket.Connect(port);
    }

    Response Get(
        const std::string& target, const std::string& extraHeaders = {}, std::optional<std::string> host = {})
    {
        const std::string hostHeader = host ? *host : "127.0.0.1:" + std::to_string(_port);
        _socket.Write("GET " + target + " HTTP/1.1\r\nHost: " + hostHeader + "\r\n" + extraHeaders + "\r\n");
        const auto headLength = testing::ReadUntil(_socket.socket(), _buffer, "\r\n\r\n");
        Response response;
        const std::string head = _buffer.substr(0, headLength);
        _buffer.erase(0, headLength);
        response.status = std::stoi(head.substr(9, 3));
        std::size_t position = head.find("\r\n") + 2;
        while (position < head.size() - 2) {
            const auto end = head.find("\r\n", position);
            const auto line = head.substr(position, end - position);
            const auto colon = line.find(':');
            response.headers[line.substr(0, colon)] = line.substr(colon + 2);
            position = end + 2;
        }
        const auto length = std::stoull(response.headers.at("Content-Length"));
        if (_buffer.size() < length) {
            std::vector<uint8_t> rest = testing::ReadBytes(_socket.socket(), length - _buffer.size());
            _buffer.append(rest.begin(), rest.end());
        }
        response.body = _buffer.substr(0, length);
        _buffer.erase(0, length);
        return response;
    }

    bool ClosedByServer() { return testing::ReadsEndOfStream(_socket.socket()); }

private:
    uint16_t _port;
    testing::RawSocket _socket;
    std::string _buffer;
};

class ContentWebServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::ResetAppStatics();
        fs::create_directories(root / "content" / "7");
        fs::create_directories(_base / "data2");
        for (int index = 0; index < 1000; ++index)
            _thousand.push_back(static_cast<char>('a' + index % 26));
        Write(root / "content" / "7" / "clip.mp4", _thousand);
        Write(_base / "outside.txt", "secret");
        Write(_base / "data2" / "f.txt", "sibling");
        Cache::SetDataPath(root);
        ContentWebServer::SetBindAddressForTesting("127.0.0.1");
        ASSERT_TRUE(ContentWebServer::Start(0));
        port = static_cast<uint16_t>(ContentWebServer::port());
    }
    void TearDown() override { testing::ResetAppStatics(); }
    static void Write(const fs::path& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    testsupport::TempDir _temp;
    const fs::path _base = _temp.path();
    const fs::path root = _base / "data";
    std::string _thousand;
    uint16_t port { 0 };
    testing::LogCapture log;
};

TEST_F(ContentWebServerTest, AnswersRangesWithTheStatusTable)
{
    const struct {
        const char* name;
        std::optional<std::string> range;
        int status;
        std::size_t from;
        std::size_t count;
        const char* contentRange;
    } cases[] = {
        { "no range", std::nullopt, 200, 0, 1000, nullptr },
        { "first hundred", "bytes=0-99", 206, 0, 100, "bytes 0-99/1000" },
        { "open end", "bytes=500-", 206, 500, 500, "bytes 500-999/1000" },
        { "last byte", "bytes=999-999", 206, 999, 1, "bytes 999-999/1000" },
        { "end beyond the file", "bytes=900-1500", 200, 0, 1000, nullptr },
        { "suffix range", "bytes=-100", 200, 0, 1000, nullptr },
        { "start beyond the file", "bytes=1000-", 200, 0, 1000, nullptr },
        { "end before start", "bytes=50-10", 200, 0, 1000, nullptr },
        { "not bytes", "items=0-5", 200, 0, 1000, nullptr },
        { "garbage numbers", "bytes=x-y", 200, 0, 1000, nullptr },
    };
    HttpConnection connection(port); // one keep-alive connection carries every case
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto response
            = connection.Get("/content/7/clip.mp4", test.range ? "Range: " + *test.range + "\r\n" : "");
        EXPECT_EQ(response.status, test.status);
        EXPECT_EQ(response.body, _thousand.substr(test.from, test.count));
        EXPECT_EQ(response.headers["Content-Length"], std::to_string(test.count));
        EXPECT_EQ(response.headers["Content-Type"], "application/octet-stream");
        EXPECT_EQ(response.headers["Accept-Ranges"], "bytes");
        if (test.contentRange) {
            EXPECT_EQ(response.headers["Content-Range"], test.contentRange);
        } else {
            EXPECT_FALSE(response.headers.contains("Content-Range"));
        }
    }
}

TEST_F(ContentWebServerTest, RefusesEveryPathThatLeavesTheDataDirectory)
{
    fs::create_symlink(_base / "outside.txt", root / "content" / "escape.txt");
    fs::create_symlink(root / "content" / "7" / "clip.mp4", root / "content" / "alias.mp4");
    fs::create_directories(root / "content" / "empty-dir");
    const struct {
        const char* name;
        const char* target;
        int status;
    } cases[] = {
        { "plain file", "/content/7/clip.mp4", 200 },
        { "percent-encoded name", "/content/7/cl%69p.mp4", 200 },
        { "link that stays inside", "/content/alias.mp4", 200 },
        { "missing file", "/content/7/none.mp4", 404 },
        { "dot dot out", "/../outside.txt", 404 },
        { "dot dot inside then out", "/content/../../outside.txt", 404 },
        { "encoded dot dot", "/%2e%2e/outside.txt", 404 },
        { "encoded slash", "/..%2foutside.txt", 404 },
        { "sibling with a longer name", "/../data2/f.txt", 404 },
        { "link that leads out", "/content/escape.txt", 404 },
        { "absolute path", "//etc/passwd", 404 },
        { "encoded NUL", "/content/7/clip.mp4%00.txt", 404 },
        { "bad escape", "/content/%zz", 404 },
        { "a directory", "/content/empty-dir", 404 },
        { "the data directory itself", "/", 404 },
    };
    HttpConnection connection(port);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const auto response = connection.Get(test.target);
        EXPECT_EQ(response.status, test.status);
        if (test.status == 404) {
            EXPECT_EQ(response.body, "");
        }
    }
}

TEST_F(ContentWebServerTest, FindsNoFileWhenTheHostCarriesNoPort)
{
    HttpConnection connection(port);
    EXPECT_EQ(connection.Get("/content/7/clip.mp4", "", "127.0.0.1").status, 404);
    EXPECT_EQ(connection.Get("/content/7/clip.mp4").status, 200);
}

// Run in a child process of its own: once the server has accepted and served a connection, takes the
// process's descriptors down so that the server cannot open the next file it is asked for. Exits 0 when
// that request was answered 500 with the failure logged.
[[noreturn, maybe_unused]] void RequestWithNoDescriptorLeft(uint16_t port, const testing::LogCapture& log)
{
    HttpConnection connection(port);
    const bool servedBefore = connection.Get("/content/7/clip.mp4").status == 200;
    rlimit limit {};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    // The server may still be closing the file it just served when the limit falls, and then opens the
    // next one in the freed slot; such a try is answered 200 and is made again. Only a 200 is retried:
    // any other answer is the server's answer to a file it could not open.
    int status = 200;
    for (int attempt = 0; attempt < 50 && status == 200; ++attempt) {
        const int lowestFree = ::open("/dev/null", O_RDONLY);
        ::close(lowestFree);
        const rlimit none { .rlim_cur = static_cast<rlim_t>(lowestFree), .rlim_max = limit.rlim_max };
        ::setrlimit(RLIMIT_NOFILE, &none);
        status = connection.Get("/content/7/clip.mp4").status;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    const bool logged = log.Contains("[ContentWebServer] Response error:");
    std::fprintf(stderr, "served before: %d; answer without descriptors: %d; error logged: %d\n",
        servedBefore, status, logged);
    std::_Exit(servedBefore && status == 500 && logged ? 0 : 1);
}

TEST_F(ContentWebServerTest, AnswersFiveHundredWhenTheFileCannotBeRead)
{
    // A file without read permission stops every user but root, who reads every file.
    if (::geteuid() != 0) {
        SCOPED_TRACE("no read permission");
        const auto locked = root / "content" / "7" / "locked.bin";
        Write(locked, "x");
        fs::permissions(locked, fs::perms::none);
        HttpConnection connection(port);
        EXPECT_EQ(connection.Get("/content/7/locked.bin").status, 500);
        EXPECT_TRUE(log.Contains("[ContentWebServer] Response error:"));
    }
#if !defined(__SANITIZE_ADDRESS__)
    // No descriptor left to open the file with stops root as well. (Not under AddressSanitizer, whose
    // run-time needs descriptors of its own for its checks.)
    SCOPED_TRACE("no descriptor left to open the file");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RequestWithNoDescriptorLeft(port, log), ::testing::ExitedWithCode(0), "");
#endif
}

TEST_F(ContentWebServerTest, StreamsLargeFilesAndStopsWithAnIdleConnectionOpen)
{
    std::string large(3 * 1024 * 1024 + 17, '\0');
    for (std::size_t index = 0; index < large.size(); ++index)
        large[index] = static_cast<char>(index * 7 % 251);
    Write(root / "content" / "7" / "large.bin", large);
    HttpConnection connection(port);
    EXPECT_EQ(connection.Get("/content/7/large.bin").body, large);
    const auto tail = connection.Get("/content/7/large.bin", "Range: bytes=3145728-\r\n");
    EXPECT_EQ(tail.status, 206);
    EXPECT_EQ(tail.body, large.substr(3145728));
    ContentWebServer::Stop();
    EXPECT_TRUE(connection.ClosedByServer());
    EXPECT_FALSE(ContentWebServer::isRunning());
    EXPECT_TRUE(log.Contains("[ContentWebServer] Stopped"));
}

TEST_F(ContentWebServerTest, ClosesConnectionsThatStayIdle)
{
    ContentWebServer::Stop();
    ContentWebServer::SetIdleTimeoutForTesting(std::chrono::milliseconds(50));
    ASSERT_TRUE(ContentWebServer::Start(0));
    port = static_cast<uint16_t>(ContentWebServer::port());
    HttpConnection silent(port); // never sends a request
    HttpConnection served(port); // one request, then silence
    EXPECT_EQ(served.Get("/content/7/clip.mp4").body, _thousand);
    EXPECT_TRUE(silent.ClosedByServer());
    EXPECT_TRUE(served.ClosedByServer());
    // The server itself goes on serving.
    HttpConnection next(port);
    EXPECT_EQ(next.Get("/content/7/clip.mp4").status, 200);
}

TEST_F(ContentWebServerTest, AProcessThatExitsWhileItListensEndsCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    HttpConnection idle(port); // a connection still open at exit
    EXPECT_EXIT(
        {
            HttpConnection open(port);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// Takes the process's descriptors down to nothing while a client connects, so the server cannot accept
// it; then gives them back. Exits 0 when the server waited between its failed accepts (the third
// failure comes at least two waits after the first) and served the client once it could.
[[noreturn]] void ExhaustDescriptorsWhileAClientConnects(uint16_t port)
{
    std::mutex lock;
    std::vector<std::chrono::steady_clock::time_point> failures;
    const auto listener
        = engine::LogSink::Subscribe([&](const std::string& text, const std::string&, engine::LogKind) {
              if (text.find("[ContentWebServer] Listener error: ") == std::string::npos)
                  return;
              const std::lock_guard guard(lock);
              failures.push_back(std::chrono::steady_clock::now());
          });
    const auto failureCount = [&] {
        const std::lock_guard guard(lock);
        return failures.size();
    };
    asio::io_context context;
    asio::ip::tcp::socket client(context);
    client.open(asio::ip::tcp::v4()); // its descriptor exists before the limit falls
    rlimit limit {};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    const rlimit none { .rlim_cur = static_cast<rlim_t>(client.native_handle() + 1),
        .rlim_max = limit.rlim_max };
    ::setrlimit(RLIMIT_NOFILE, &none);
    client.connect({ asio::ip::make_address("127.0.0.1"), port }); // accepting it needs a descriptor
    const bool failedThrice = testing::WaitUntil([&] { return failureCount() >= 3; });
    ::setrlimit(RLIMIT_NOFILE, &limit);
    if (!failedThrice)
        std::_Exit(2);
    std::chrono::milliseconds apart {};
    {
        const std::lock_guard guard(lock);
        apart = std::chrono::duration_cast<std::chrono::milliseconds>(failures[2] - failures[0]);
    }
    // Once descriptors are back, the waiting connection is served.
    const std::string request = "GET /content/7/clip.mp4 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port)
        + "\r\nConnection: close\r\n\r\n";
    asio::write(client, asio::buffer(request));
    const std::string answer = testing::ReadToEnd(client);
    const bool served = answer.starts_with("HTTP/1.1 200");
    std::fprintf(stderr, "three failed accepts %lld ms apart; served: %d\n",
        static_cast<long long>(apart.count()), served);
    engine::LogSink::Unsubscribe(listener);
    std::_Exit(served && apart >= std::chrono::milliseconds(180) ? 0 : 1);
}

TEST_F(ContentWebServerTest, WaitsBeforeAcceptingAgainWhenDescriptorsRunOut)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' own run-time needs descriptors of its own for its checks, and reports false type
    // errors once the child has none left; the plain and ThreadSanitizer runs cover this case.
    GTEST_SKIP() << "not under AddressSanitizer: its run-time needs descriptors this test takes away";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In a child process of its own, whose descriptor limit the test may take down to nothing.
    EXPECT_EXIT(ExhaustDescriptorsWhileAClientConnects(port), ::testing::ExitedWithCode(0), "");
}

TEST(ContentWebServerParts, ReadTheRequestPathAfterThePort)
{
    EXPECT_EQ(ContentWebServer::RequestPath("http://10.0.0.2:8080/content/a.mp4", 8080), "content/a.mp4");
    EXPECT_EQ(ContentWebServer::RequestPath("http://10.0.0.2:8080///a?x=1", 8080), "a?x=1");
    EXPECT_EQ(ContentWebServer::RequestPath("http://10.0.0.2/a", 8080), std::nullopt);
}

} // namespace
} // namespace podium
