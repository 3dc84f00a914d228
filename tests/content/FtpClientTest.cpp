/*
 * Tests FtpClient's upload, download and delete against a real FTP server process, watching the
 * callbacks, the log lines, the files on both sides and the commands the server received. Each
 * test starts a LocalFtpServer through the fixture, builds a client for its address, and hands the
 * client handlers from a Reports object that collects what comes back. Transfers run on their own
 * threads while the test pumps frames, so results are checked after FinishTransfers. The fixture
 * finds a Python that can import pyftpdlib first; without one the tests have no server to talk to.
 */
#include "content/transfer/FtpClient.h"

#include "EngineFixture.h"
#include "content/transfer/HttpRequestThreads.h"
#include "foundation/ThreadDispatcher.h"
#include "support/Skip.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <source_location>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

// POSIX leaves it to the program to declare this variable. It is passed on at spawn so that the
// server inherits the environment of the test process.
extern char** environ;

namespace podium {
namespace {

// Upper limit both for the server to start and for a wait on transfers. The waits poll a
// condition, so a passing test does not spend this time.
constexpr auto Bound = std::chrono::seconds(30);
constexpr const char* User = "presenter";
// Characters that would break a password written into a URL.
constexpr const char* Password = "p@ss:w/rd#1";

// pyftpdlib from the distribution; a pyenv or virtualenv python on PATH may lack it.
std::optional<std::string> FindPythonWithFtpServer()
{
    // The absolute path comes first so that the distribution's interpreter wins over whatever PATH
    // offers. The bare name is the fallback.
    for (const char* candidate : { "/usr/bin/python3", "python3" }) {
        const std::string probe = std::string(candidate) + " -c 'import pyftpdlib' >/dev/null 2>&1";
        // The result is 0 only when the shell ran, found the interpreter and the import succeeded,
        // so a missing Python and a missing module are rejected alike.
        if (std::system(probe.c_str()) == 0)
            return std::string(candidate);
    }
    return std::nullopt;
}

// The arguments are unpacked by position and must stay in the order the constructor of
// LocalFtpServer builds them. Port 0 lets the system choose a free port. The number is written to
// a temporary name and then renamed, so a reader that sees the port file sees it whole, and by
// then the socket is already bound. Logging at debug level puts each command into the log that the
// tests search.
constexpr const char* ServerScript = R"(import logging, os, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer
root, user, password, port_file, rate, cert = sys.argv[1:7]
logging.basicConfig(level=logging.DEBUG, stream=sys.stderr)
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elradfmwMT")
handler = FTPHandler
if cert != "-":
    from pyftpdlib.handlers import TLS_FTPHandler
    handler = TLS_FTPHandler
    handler.certfile = cert
    handler.tls_control_required = True
    handler.tls_data_required = True
handler.authorizer = authorizer
if int(rate) > 0:
    class Throttled(ThrottledDTPHandler):
        read_limit = int(rate)
        write_limit = int(rate)
    handler.dtp_handler = Throttled
server = FTPServer(("127.0.0.1", 0), handler)
with open(port_file + ".tmp", "w") as out:
    out.write(str(server.address[1]))
os.rename(port_file + ".tmp", port_file)
server.serve_forever()
)";

// A real FTP server on 127.0.0.1 serving a temporary folder to one user, for the life of the object.
class LocalFtpServer {
public:
    struct Options {
        int64_t bytesPerSecond { 0 }; // 0: unthrottled
        std::optional<std::string> certificate; // TLS required, with this certificate and key
    };

    // Returns only once the server has published its port, so a client may connect straight away.
    // Throws when the process cannot be spawned, exits early or takes longer than Bound.
    LocalFtpServer(const std::string& python, Options options)
    {
        std::filesystem::create_directories(root());
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the script before Python is started on it.
        std::ofstream(_dir.File("server.py")) << ServerScript;
        const std::string script = _dir.File("server.py");
        const std::string rootPath = root().string();
        const std::string portFile = _dir.File("port");
        const std::string rate = std::to_string(options.bytesPerSecond);
        const std::string cert = options.certificate.value_or("-");
        // The entries point into the strings above and into members, so those must stay alive and
        // unchanged until the spawn call returns. The first entry is the interpreter itself, the
        // second the script, and the script's own six arguments follow.
        std::vector<char*> argv;
        for (const std::string* argument : std::initializer_list<const std::string*> {
                 &python, &script, &rootPath, &_user, &_password, &portFile, &rate, &cert })
            argv.push_back(const_cast<char*>(argument->c_str()));
        // The spawn call finds the end of the list by this null pointer.
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string logPath = _dir.File("server.log");
        // Standard output and standard error are opened separately on the same file. Append mode
        // keeps one from overwriting what the other wrote.
        posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        // The error number is the return value here; it is not delivered through errno.
        const int spawned = posix_spawnp(&_pid, python.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            throw std::runtime_error("Cannot start the FTP server");
        const auto deadline = std::chrono::steady_clock::now() + Bound;
        while (!std::filesystem::exists(portFile)) {
            // With WNOHANG the call returns at once, and it yields the process id only if the
            // server has already exited. A script that fails on startup is thus reported
            // immediately with its log instead of after the full 30 seconds.
            if (std::chrono::steady_clock::now() > deadline || ::waitpid(_pid, nullptr, WNOHANG) == _pid)
                throw std::runtime_error("The FTP server did not start: " + Log());
            std::this_thread::yield();
        }
        _port = std::stoi(testsupport::TempDir::Read(portFile));
    }
    // Waits for the process to end after signalling it, which also reaps it. The members, the
    // temporary folder among them, are destroyed only after this body, when the server no longer
    // uses them.
    ~LocalFtpServer()
    {
        ::kill(_pid, SIGTERM);
        ::waitpid(_pid, nullptr, 0);
    }
    // A copy would hold the same process id, and both objects would signal and wait for it.
    LocalFtpServer(const LocalFtpServer&) = delete;
    LocalFtpServer& operator=(const LocalFtpServer&) = delete;

    std::string host() const { return "127.0.0.1:" + std::to_string(_port); }
    std::filesystem::path root() const { return _dir.path() / "root"; }
    std::string WriteFile(const std::string& relative, const std::string& bytes) const
    {
        return _dir.WriteFile("root/" + relative, bytes);
    }
    // Everything the server logged, its command exchange included ("<- SIZE a.bin").
    std::string Log() const { return testsupport::TempDir::Read(_dir.File("server.log")); }
    const std::string& password() const { return _password; }

private:
    testsupport::TempDir _dir;
    std::string _user { User };
    std::string _password { Password };
    pid_t _pid { -1 };
    int _port { 0 };
};

// Builds repeatable content in which neighbouring KiB blocks differ. Index 0 gives 0, index 1
// gives 131 and index 2 gives 262 & 0xff = 6. At index 1024 the product is a multiple of 256 and
// the second term adds 1, so that block starts with 1 instead of 0. A lost or shifted stretch
// therefore tends to show in a comparison.
std::string Bytes(size_t count)
{
    std::string bytes(count, '\0');
    for (size_t index = 0; index < count; ++index)
        bytes[index] = static_cast<char>((index * 131 + index / 1024) & 0xff);
    return bytes;
}

struct Progress {
    int64_t size;
    int64_t cur;
    float progress;
};

// What one operation reported, on which thread.
struct Reports {
    std::vector<Progress> progress;
    std::vector<std::string> errors;
    // Starts true and can only drop to false, so a single callback on another thread is
    // remembered. It also stays true when no callback came at all.
    bool allOnMainThread { true };

    // The returned handler captures this object by address. The object must stay in place and
    // outlive the transfer, which is why the tests finish their transfers before a Reports goes
    // out of scope.
    FtpClient::ProgressHandler OnProgress()
    {
        return [this](int64_t size, int64_t cur, float value) {
            allOnMainThread = allOnMainThread && ThreadDispatcher::IsMainThread();
            progress.push_back({ size, cur, value });
        };
    }
    FtpClient::ErrorHandler OnError()
    {
        return [this](const std::string& message) {
            allOnMainThread = allOnMainThread && ThreadDispatcher::IsMainThread();
            errors.push_back(message);
        };
    }
};

class FtpClientTest : public testing::EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        const auto python = FindPythonWithFtpServer();
        if (!python) {
            PODIUM_SKIP_FOR_MISSING_PACKAGE("python3-pyftpdlib");
        }
        _python = *python;
        Load([](engine::Scene&) {});
    }
    // Transfer threads must be gone before the base fixture is torn down. An empty _python means
    // SetUp stopped before it loaded a scene, so there is nothing to wait for.
    void TearDown() override
    {
        if (!_python.empty()) {
            EXPECT_TRUE(Pump([] { return HttpRequestThreads::RunningCount() == 0; }));
        }
        EngineFixture::TearDown();
    }

    // Replaces and thereby stops a server started earlier in the same test. The returned reference
    // is valid until the next call or the end of the fixture.
    LocalFtpServer& StartServer(LocalFtpServer::Options options = {})
    {
        _server.emplace(_python, options);
        return *_server;
    }
    // StartServer must have been called before, since this reads the address of the running
    // server. Passing another password gives a client whose login is refused.
    FtpClient Client(std::string password = Password) const
    {
        return FtpClient(_server->host(), User, password);
    }

    // The fixture's wait with the longer bound an FTP exchange gets.
    bool Pump(
        const std::function<bool()>& predicate, std::source_location where = std::source_location::current())
    {
        return EngineFixture::Pump(predicate, Bound, where);
    }
    // Waits for every transfer thread to end, then runs two more frames for anything they posted.
    void FinishTransfers()
    {
        Pump([] { return HttpRequestThreads::RunningCount() == 0; });
        RunFrames(2);
    }

    std::string _python;
    std::optional<LocalFtpServer> _server;
    testsupport::TempDir _local;
};

TEST_F(FtpClientTest, UploadStoresTheFileAndReportsEveryMebibyte)
{
    auto& server = StartServer();
    // Two and a half buffers, so the expected reports are at one buffer, at two, and at the end
    // with the remaining half.
    const std::string content = Bytes(5 * FtpClient::BUFFER_SIZE / 2);
    const auto source = _local.WriteFile("upload.bin", content);
    // The folders are made up front because an upload into a missing one is refused, as
    // UploadFailuresReachOnErrorAndTheLog checks.
    std::filesystem::create_directories(server.root() / "sub" / "dir");
    Reports reports;
    auto client = Client();
    client.Upload(source, "sub/dir/upload.bin", reports.OnProgress(), reports.OnError());
    FinishTransfers();

    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty vector.
    EXPECT_TRUE(reports.errors.empty()) << reports.errors.front();
    EXPECT_EQ(testsupport::TempDir::Read((server.root() / "sub" / "dir" / "upload.bin").string()), content);
    const auto size = static_cast<int64_t>(content.size());
    // An assertion rather than an expectation, because the lines below index the three entries.
    ASSERT_EQ(reports.progress.size(), 3u);
    EXPECT_EQ(reports.progress[0].cur, FtpClient::BUFFER_SIZE);
    EXPECT_EQ(reports.progress[1].cur, 2 * FtpClient::BUFFER_SIZE);
    for (const auto& report : reports.progress)
        EXPECT_EQ(report.size, size);
    EXPECT_EQ(reports.progress[2].cur, size);
    EXPECT_FLOAT_EQ(reports.progress[2].progress, 1.0f);
    EXPECT_TRUE(reports.allOnMainThread);
    EXPECT_NE(server.Log().find("<- STOR sub/dir/upload.bin"), std::string::npos);
    EXPECT_NE(server.Log().find("<- TYPE I"), std::string::npos);
}

TEST_F(FtpClientTest, DownloadAsksTheSizeThenFetchesTheFile)
{
    auto& server = StartServer();
    // The 17 extra bytes make the file end off a buffer boundary, so the last report must cover a
    // partial buffer.
    const std::string content = Bytes(3 * FtpClient::BUFFER_SIZE + 17);
    server.WriteFile("media/clip.bin", content);
    const auto target = _local.File("clip.bin");
    _local.WriteFile("clip.bin", "an older copy"); // replaced once the new one is complete
    Reports reports;
    auto client = Client();
    client.Download("media/clip.bin", target, reports.OnProgress(), reports.OnError());
    FinishTransfers();

    EXPECT_TRUE(reports.errors.empty()) << reports.errors.front();
    EXPECT_EQ(testsupport::TempDir::Read(target), content);
    ASSERT_FALSE(reports.progress.empty());
    const auto size = static_cast<int64_t>(content.size());
    EXPECT_EQ(reports.progress.front().cur, FtpClient::BUFFER_SIZE);
    EXPECT_EQ(reports.progress.back().size, size);
    EXPECT_EQ(reports.progress.back().cur, size);
    EXPECT_FLOAT_EQ(reports.progress.back().progress, 1.0f);
    EXPECT_TRUE(reports.allOnMainThread);
    const auto log = server.Log();
    const auto sizeAt = log.find("<- SIZE media/clip.bin");
    const auto retrAt = log.find("<- RETR media/clip.bin");
    ASSERT_NE(sizeAt, std::string::npos);
    ASSERT_NE(retrAt, std::string::npos);
    // The size has to be known before the data arrives, or the progress reports would have no
    // total to relate to.
    EXPECT_LT(sizeAt, retrAt);
    EXPECT_FALSE(std::filesystem::exists(target + ".part"));
}

TEST_F(FtpClientTest, AnEmptyFileDownloadsAsAnEmptyFile)
{
    auto& server = StartServer();
    server.WriteFile("empty.bin", "");
    Reports reports;
    auto client = Client();
    client.Download("empty.bin", _local.File("empty.bin"), reports.OnProgress(), reports.OnError());
    FinishTransfers();
    // Only errors and the resulting file are checked; whether zero bytes produce a progress report
    // is left open.
    EXPECT_TRUE(reports.errors.empty());
    EXPECT_TRUE(std::filesystem::exists(_local.File("empty.bin")));
    EXPECT_EQ(std::filesystem::file_size(_local.File("empty.bin")), 0u);
}

TEST_F(FtpClientTest, DownloadOfAMissingFileReportsTheServersRefusalAndCreatesNothing)
{
    auto& server = StartServer();
    Reports reports;
    auto client = Client();
    const auto target = _local.File("missing.bin");
    client.Download("nowhere/missing.bin", target, reports.OnProgress(), reports.OnError());
    FinishTransfers();

    ASSERT_EQ(reports.errors.size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix. 550 is the FTP reply for a file that is unavailable.
    EXPECT_EQ(reports.errors[0].rfind("550 ", 0), 0u) << reports.errors[0];
    EXPECT_TRUE(reports.progress.empty());
    EXPECT_TRUE(reports.allOnMainThread);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(std::filesystem::exists(target + ".part"));
    // The log line must carry the same message the error handler got, and the address in it shows
    // no user name or password.
    EXPECT_TRUE(_log.Contains("[FtpClient] Error downloading file [ftp://" + server.host()
        + "/nowhere/missing.bin] [" + reports.errors[0] + "]"));
    // The refusal already comes at the size query, so the file itself is not requested.
    EXPECT_EQ(server.Log().find("<- RETR"), std::string::npos);
}

TEST_F(FtpClientTest, DeleteRemovesTheFileAndReportsAMissingOne)
{
    auto& server = StartServer();
    server.WriteFile("old/report.txt", "done");
    auto client = Client();
    Reports first;
    client.Delete("old/report.txt", first.OnError());
    FinishTransfers();
    EXPECT_TRUE(first.errors.empty()) << first.errors.front();
    EXPECT_FALSE(std::filesystem::exists(server.root() / "old" / "report.txt"));

    // A fresh object, so that the count below covers the second deletion alone.
    Reports second;
    client.Delete("old/report.txt", second.OnError());
    FinishTransfers();
    ASSERT_EQ(second.errors.size(), 1u);
    EXPECT_EQ(second.errors[0].rfind("550 ", 0), 0u) << second.errors[0];
    EXPECT_TRUE(_log.Contains("[FtpClient] Error deleting file [ftp://" + server.host() + "/old/report.txt] ["
        + second.errors[0] + "]"));
}

TEST_F(FtpClientTest, UploadFailuresReachOnErrorAndTheLog)
{
    auto& server = StartServer();
    const auto existing = _local.WriteFile("a.txt", "abc");
    struct Case {
        const char* name;
        std::string localPath;
        std::string serverPath;
        std::string password;
        const char* messageStart; // empty: any message
    };
    // The three cases fail at different stages: opening the local file, storing on the server, and
    // logging in, where 530 is the reply for a refused login.
    const Case cases[] = {
        { "missing local file", _local.File("absent.txt"), "absent.txt", Password, "Cannot open" },
        { "missing server folder", existing, "no/such/folder/a.txt", Password, "550 " },
        { "wrong password", existing, "a.txt", "wrong", "530 " },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Reports reports;
        auto client = Client(test.password);
        client.Upload(test.localPath, test.serverPath, reports.OnProgress(), reports.OnError());
        FinishTransfers();
        ASSERT_EQ(reports.errors.size(), 1u);
        EXPECT_EQ(reports.errors[0].rfind(test.messageStart, 0), 0u) << reports.errors[0];
        EXPECT_TRUE(_log.Contains(
            "[FtpClient] Error uploading file [" + test.localPath + "] [" + reports.errors[0] + "]"));
    }
    // The wrong-password case aimed at this name, so its absence shows that nothing was stored
    // without a login.
    EXPECT_FALSE(std::filesystem::exists(server.root() / "a.txt"));
    // Scans every captured line for the real password, which the first two cases were given.
    for (const auto& line : _log.Lines())
        EXPECT_EQ(line.text.find(Password), std::string::npos) << line.text;
}

// Sends each name through upload, download and delete, and looks at the server's disk in between.
// If "100%25.txt" were decoded, the server would see "100%.txt"; if "note#1.txt" were cut at the
// fragment, it would see "note".
TEST_F(FtpClientTest, ServerPathsReachTheServerAsGiven)
{
    auto& server = StartServer();
    // Names a URL would otherwise read as an escape, a fragment, a query or a type suffix.
    const char* paths[]
        = { "a b.txt", "100%25.txt", "note#1.txt", "why?.txt", "file;type=a", "deep/er/x.bin" };
    auto client = Client();
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        const auto serverFile = server.root() / path;
        std::filesystem::create_directories(serverFile.parent_path());
        // The content names its path, so a file left over from the previous pass, such as an old
        // back.bin, cannot satisfy the comparisons.
        const auto source = _local.WriteFile("source.bin", std::string("content of ") + path);
        Reports reports;
        client.Upload(source, path, reports.OnProgress(), reports.OnError());
        FinishTransfers();
        EXPECT_TRUE(reports.errors.empty()) << reports.errors.front();
        EXPECT_EQ(testsupport::TempDir::Read(serverFile.string()), std::string("content of ") + path);

        client.Download(path, _local.File("back.bin"), reports.OnProgress(), reports.OnError());
        FinishTransfers();
        EXPECT_EQ(testsupport::TempDir::Read(_local.File("back.bin")), std::string("content of ") + path);

        client.Delete(path, reports.OnError());
        FinishTransfers();
        // The same Reports served all three operations, so this also catches an error from the
        // download.
        EXPECT_TRUE(reports.errors.empty()) << reports.errors.front();
        EXPECT_FALSE(std::filesystem::exists(serverFile));
    }
}

TEST_F(FtpClientTest, APathWithALineBreakOrNulIsRefusedBeforeAnythingIsSent)
{
    auto& server = StartServer();
    server.WriteFile("victim.txt", "keep me");
    const auto source = _local.WriteFile("a.txt", "abc");
    // A line break would end the FTP command and let the rest be read as a second one. The
    // explicit length is needed for the last string: 5 characters, the NUL and 15 more make 21,
    // while without it the string would stop at "a.txt".
    const std::string paths[]
        = { "a.txt\r\nDELE victim.txt", "a.txt\nDELE victim.txt", std::string("a.txt\0DELE victim.txt", 21) };
    auto client = Client();
    for (const auto& path : paths) {
        SCOPED_TRACE(::testing::PrintToString(path));
        Reports reports;
        client.Upload(source, path, reports.OnProgress(), reports.OnError());
        client.Download(path, _local.File("b.txt"), reports.OnProgress(), reports.OnError());
        client.Delete(path, reports.OnError());
        FinishTransfers();
        // One error from each of the three calls. They were started without waiting in between, so
        // only the number is checked, not the order.
        EXPECT_EQ(reports.errors.size(), 3u);
        EXPECT_TRUE(reports.progress.empty());
    }
    EXPECT_EQ(testsupport::TempDir::Read((server.root() / "victim.txt").string()), "keep me");
    EXPECT_EQ(server.Log().find("USER"), std::string::npos); // no connection was even made
    // The line break appears in the log as the visible characters \r\n, so a path cannot start a
    // log line of its own.
    EXPECT_TRUE(
        _log.Contains("[FtpClient] Error deleting file [ftp://" + server.host() + "/a.txt\\r\\nDELE"));
}

TEST_F(FtpClientTest, AbortingARunningDownloadStopsItSilentlyAndKeepsTheOldFile)
{
    // Slow enough that the transfer is surely still running when it is aborted.
    auto& server = StartServer({ .bytesPerSecond = FtpClient::BUFFER_SIZE, .certificate = std::nullopt });
    // Sixteen buffers at one buffer per second take about 16 seconds, while the abort follows the
    // first progress report.
    server.WriteFile("big.bin", Bytes(16 * FtpClient::BUFFER_SIZE));
    const std::string target = _local.WriteFile("big.bin", "the copy from yesterday");
    Reports reports;
    auto client = Client();
    auto request = client.Download("big.bin", target, reports.OnProgress(), reports.OnError());
    // Waiting for a first report proves that data is flowing, and it guarantees that back() has an
    // entry to read further down.
    ASSERT_TRUE(Pump([&] { return !reports.progress.empty(); }));
    request->Abort();
    request->Abort(); // a second abort does nothing
    // Checked before the transfer threads are waited for: the handle must let go of its request as
    // soon as Abort returns.
    EXPECT_FALSE(request->HoldsRequest());
    FinishTransfers();

    EXPECT_TRUE(reports.errors.empty()) << reports.errors.front();
    // The last report falls short of the total, which shows that the transfer was cut off and did
    // not simply finish.
    EXPECT_LT(reports.progress.back().cur, reports.progress.back().size);
    EXPECT_EQ(testsupport::TempDir::Read(target), "the copy from yesterday");
    EXPECT_FALSE(std::filesystem::exists(target + ".part"));
    // An abort is the caller's own wish, so it must not be logged as a failure either.
    EXPECT_FALSE(_log.Contains("[FtpClient]"));
}

TEST_F(FtpClientTest, AServerThatDemandsTlsGetsItAndMustProveItsCertificate)
{
    // A self-signed certificate: the client takes up TLS when offered, and refuses a peer it cannot check
    // before any password is sent.
    const auto certificate = _local.File("server.pem");
    // Both outputs name the same file, so one PEM holds the key and the certificate, and the
    // script needs to set only certfile. The -nodes option leaves the key unencrypted, so the
    // server can load it without a passphrase.
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout "
        + certificate + " -out " + certificate + " >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0)
        GTEST_SKIP() << "openssl cannot make a test certificate";
    auto& server = StartServer({ .bytesPerSecond = 0, .certificate = certificate });
    Reports reports;
    auto client = Client();
    client.Download("any.bin", _local.File("any.bin"), reports.OnProgress(), reports.OnError());
    FinishTransfers();
    ASSERT_EQ(reports.errors.size(), 1u);
    const auto log = server.Log();
    // Together these three checks fix the point of refusal: TLS was requested, but neither the
    // user name nor the password command followed.
    EXPECT_NE(log.find("<- AUTH TLS"), std::string::npos) << log;
    EXPECT_EQ(log.find("<- USER"), std::string::npos) << log;
    EXPECT_EQ(log.find("PASS"), std::string::npos) << log;
}

} // namespace
} // namespace podium
