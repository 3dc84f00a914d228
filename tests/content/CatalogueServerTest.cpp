// The demo content server (tools/content-server) against the app's own client: the login by call, the
// token checks, the file store with resumed ranges, and the enciphered sample files opened by Cryptor.
// A cpp-httplib client built like the server talks to it as well: both sides of the library's classes
// must agree on their layout.

#include "CatalogueServer.h"

#include "EngineFixture.h"
#include "SampleCatalogue.h"
#include "content/cache/Cache.h"
#include "content/crypto/Cryptor.h"
#include "content/model/ContentFile.h"
#include "content/model/User.h"
#include "content/server/ContentServer.h"
#include "content/server/ContentServerRequestExt.h"
#include "content/transfer/HttpPost.h"
#include "content/transfer/HttpRequestSession.h"
#include "content/transfer/HttpRequestThreads.h"
#include "content/transfer/MultipartFormDataStream.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/Prefs.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "support/SampleFolder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <future>
#include <httplib.h>
#include <sys/stat.h>

namespace podium {
namespace {

using Ext = ContentServerRequestExt;
using JsonValue = nlohmann::json;

// The login record as the login screen sends it.
struct LoginRecord {
    std::string login;
    int32_t code { 0 };
    std::optional<std::string> token;
    // Builds the record with ordered_json so that the keys keep the order written here; plain
    // nlohmann::json would sort them. An absent token is sent as an explicit null, not left out.
    std::string Serialize() const
    {
        return nlohmann::ordered_json {
            { "device_id", "test-device" }, { "install_id", nullptr }, { "login", login }, { "code", code },
            { "token", token ? JsonValue(*token) : JsonValue(nullptr) }, { "totp_code", nullptr }
        }.dump();
    }
};

// The three arguments of a completion callback, kept together so that a test can look at them
// after the wait. A default Reply reads as a failure with empty texts.
struct Reply {
    bool success { false };
    std::string status;
    std::string data;
};

// A file that cannot be opened gives an empty vector and no error, so callers check the size or
// compare the content.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

using testsupport::SampleFolder;

} // namespace

// Runs a CatalogueServer over the shared sample folder and points the app's client at it, with
// preferences and cache in a temporary folder of the test's own. Tests reach the server through
// Await for the client's requests, through PostWithToken for a hand-made token, or with an HTTP
// client of their own.
class CatalogueServerTest : public podium::testing::EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        engine::Prefs::ResetForTesting();
        // Preferences and cache go to the temporary folder before any request is made, so that
        // nothing is read from or left in the user's own data.
        ASSERT_TRUE(engine::Prefs::Open(_dir.path() / "prefs"));
        Cache::SetDataPath(_dir.path() / "data");
        Cache::Init();
        Load([](engine::Scene& scene) { scene.CreateObject("DelayedCall").AddComponent<DelayedCall>(); });
        contentserver::ServerOptions options;
        options.folder = SampleFolder::Get().path();
        _server = std::make_unique<contentserver::CatalogueServer>(options);
        // The address is read after the start and then becomes the client's server address;
        // requests made before that would go elsewhere.
        _server->Start();
        Settings::setServerUrl(_server->BaseUrl());
    }
    void TearDown() override
    {
        // The order matters: the client is reset first, then frames run until no request thread is
        // left, and then the server goes away. Destroying the server earlier would pull it from
        // under requests still in progress.
        ContentServer::ResetForTesting();
        Pump([] { return HttpRequestThreads::RunningCount() == 0; });
        _server.reset();
        EngineFixture::TearDown();
    }

    // Runs frames until the request completes and returns what its callback received. If no answer
    // has come when Pump returns, the result is a default Reply, so the caller sees a failure and
    // not a hang.
    Reply Await(const ContentServerRequest::Ptr& request)
    {
        // Shared with the callback, which may still run after this method has stopped waiting; a
        // plain local would be gone by then.
        auto reply = std::make_shared<std::optional<Reply>>();
        Ext::OnComplete(request, [reply](bool success, const std::string& status, const std::string& data) {
            *reply = Reply { success, status, data };
        });
        Pump([&] { return reply->has_value(); });
        return reply->value_or(Reply {});
    }

    // A command with any token text, straight through the transfer layer, to see what the server makes
    // of forged tokens and unknown commands.
    JsonValue PostWithToken(const std::string& command, const std::string& token)
    {
        // Only these two fields are sent, so the command gets no data of its own and the token
        // text goes out exactly as passed in.
        auto form = std::make_shared<MultipartFormDataStream>();
        form->AddField("app", "ZADUVU_VIEWER");
        form->AddField("token", token);
        auto post = std::make_shared<HttpPost>();
        std::promise<std::string> body;
        post->SetOnComplete(
            [&](HttpPost&, const HttpResponseWrapper& response) { body.set_value(response.ResponseText); });
        // The future is taken before sending, so it is ready to wait on however early the answer
        // arrives. The wait runs no frames and therefore relies on the completion being called on
        // another thread.
        auto future = body.get_future();
        post->Send(ContentServer::ApiUrl(command), form);
        if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
            return JsonValue();
        // With exceptions switched off, a body that is not JSON gives a discarded value, and the
        // caller's comparison fails instead of the parse throwing.
        return JsonValue::parse(future.get(), nullptr, false);
    }

    // Declared before the server, so it is destroyed after it.
    testsupport::TempDir _dir;
    std::unique_ptr<contentserver::CatalogueServer> _server;
};

TEST_F(CatalogueServerTest, LoginByCallThenTokenCommandsAndStaleTokens)
{
    const std::string phone = "7-9990000001";
    const Reply call = Await(ContentServer::LoginCallAdd(phone));
    ASSERT_TRUE(call.success) << call.data;
    const JsonValue callData = JsonValue::parse(call.data);
    ASSERT_TRUE(callData.contains("check_id"));
    EXPECT_EQ(callData["call_phone"], "+7 800 000-00-00");

    // The check_id from the first reply ties this check to the call made for the same phone.
    const Reply check = Await(ContentServer::LoginCallCheck(callData["check_id"], phone));
    ASSERT_TRUE(check.success) << check.status;
    // The reply's data is the code itself as text, not a JSON object.
    const int code = std::stoi(check.data);

    // One more than the real code is sure to be wrong. The right code still works afterwards, so a
    // failed try does not use it up.
    const Reply wrong = Await(ContentServer::Login(LoginRecord { phone, code + 1, std::nullopt }));
    EXPECT_EQ(wrong.status, "LOGIN_FAILED");
    const Reply login = Await(ContentServer::Login(LoginRecord { phone, code, std::nullopt }));
    ASSERT_TRUE(login.success) << login.data;
    const JsonValue user = JsonValue::parse(login.data);
    EXPECT_EQ(user["login"], phone);
    // The token field of a command is itself JSON text, an object with the user's id and token, so
    // the object is dumped to a string here.
    const std::string token = JsonValue { { "id", user["id"] }, { "token", user["token"] } }.dump();

    // The client itself, signed in with the account of the reply.
    Globals::user = User::Deserialize(login.data);
    const Reply tags = Await(ContentServer::GetTags());
    EXPECT_TRUE(tags.success) << tags.status;
    EXPECT_EQ(JsonValue::parse(tags.data).size(), 2u);
    // The signed-in user is global state. It is cleared here because the commands below carry
    // their token explicitly.
    Globals::user.reset();

    const JsonValue content = PostWithToken("get-content", token);
    EXPECT_EQ(content["status"], "SUCCESS");
    EXPECT_TRUE(content["data"].is_array());
    EXPECT_GE(content["data"].size(), 10u);
    EXPECT_EQ(PostWithToken("get-playlists", token)["data"][0]["content"].size(), 7u);
    EXPECT_EQ(PostWithToken("get-content", R"({"id":1,"token":"forged"})")["status"], "TOKEN_FAILED");
    // The token is valid here, so NOT_FOUND can come only from the unknown command name.
    EXPECT_EQ(PostWithToken("delete-everything", token)["status"], "NOT_FOUND");

    // With a token in the record the code is not needed, so it stays 0. The old token below fails
    // with TOKEN_FAILED, where a wrong code gave LOGIN_FAILED.
    const Reply relogin
        = Await(ContentServer::Login(LoginRecord { phone, 0, user["token"].get<std::string>() }));
    EXPECT_TRUE(relogin.success) << "a stored token logs in again silently";
    const Reply stale = Await(ContentServer::Login(LoginRecord { phone, 0, std::string("old") }));
    EXPECT_EQ(stale.status, "TOKEN_FAILED");
}

TEST_F(CatalogueServerTest, ACppHttplibClientGetsCommandRepliesAndFileRanges)
{
    httplib::Client client(_server->BaseUrl());
    client.set_connection_timeout(5);
    client.set_read_timeout(20);

    // Each entry is name, content, file name and content type; an empty file name makes it a plain
    // field.
    const httplib::MultipartFormDataItems fields {
        { "app", "ZADUVU_VIEWER", "", "" },
        { "data", R"({"login":"7-9990000001"})", "", "" },
    };
    const auto call = client.Post("/v1/login-call-add.php", fields);
    // The result is false only if no HTTP answer arrived at all. An error status such as the 404
    // further down still counts as an answer.
    ASSERT_TRUE(call) << httplib::to_string(call.error());
    EXPECT_EQ(call->status, 200);
    const JsonValue reply = JsonValue::parse(call->body, nullptr, false);
    EXPECT_EQ(reply["status"], "SUCCESS") << call->body;

    const JsonValue items
        = JsonValue::parse(std::ifstream(SampleFolder::Get().path() / "api" / "content.json"));
    std::string uri;
    // Walks the catalogue depth first and stops at the first file record larger than 100 bytes, so
    // that bytes 10 to 99 surely lie inside it. It is a std::function because the lambda has to
    // call itself.
    std::function<void(const JsonValue&)> find = [&](const JsonValue& value) {
        if (value.is_object() && value.contains("uri") && value.value("size", 0) > 100)
            uri = value["uri"].get<std::string>();
        else if (value.is_structured())
            for (const auto& child : value)
                if (uri.empty())
                    find(child);
    };
    find(items);
    ASSERT_FALSE(uri.empty());
    const auto original = ReadBytes(SampleFolder::Get().path() / "content" / uri);
    // The size in the catalogue is only a claim, so the real file is measured before the range is
    // cut from it.
    ASSERT_GT(original.size(), 100u);
    const auto range = client.Get("/content/" + uri, { httplib::make_range_header({ { 10, 99 } }) });
    ASSERT_TRUE(range) << httplib::to_string(range.error());
    EXPECT_EQ(range->status, 206);
    EXPECT_EQ(range->get_header_value("Content-Range"),
        "bytes 10-99/" + std::to_string(original.size()));
    // A byte range includes both ends while an iterator range excludes its end: 10-99 is 90 bytes,
    // from begin + 10 up to but not including begin + 100.
    EXPECT_EQ(range->body, std::string(original.begin() + 10, original.begin() + 100));

    const auto missing = client.Get("/content/no-such-item/file.bin");
    ASSERT_TRUE(missing) << httplib::to_string(missing.error());
    EXPECT_EQ(missing->status, 404);
}

TEST_F(CatalogueServerTest, EveryCatalogueFileDownloadsAtItsCatalogueSizeAndResumes)
{
    const JsonValue items
        = JsonValue::parse(std::ifstream(SampleFolder::Get().path() / "api" / "content.json"));
    std::vector<ContentFile> files;
    // Gathers each object that has both uri and size, at any depth, and does not look inside it
    // any further.
    std::function<void(const JsonValue&)> collect = [&](const JsonValue& value) {
        if (value.is_object() && value.contains("uri") && value.contains("size")) {
            files.push_back(ContentFile { value["uri"].get<std::string>(), value["size"].get<int64_t>() });
            return;
        }
        if (value.is_structured()) {
            for (const auto& child : value)
                collect(child);
        }
    };
    collect(items);
    ASSERT_GE(files.size(), 10u);

    // One file starts from a partial copy, as after a cut.
    const ContentFile& resumed = files.front();
    const auto original = ReadBytes(SampleFolder::Get().path() / "content" / *resumed.uri);
    Cache::CreateDirs(*resumed.uri);
    {
        // The partial copy has the final path plus .tmp and holds the first half: for a file of
        // 1001 bytes, 500 bytes. The download is allowed to resume, and the comparison at the end
        // fails if the rest is joined at the wrong place.
        std::ofstream partial(Cache::ContentFilePath(*resumed.uri) + ".tmp", std::ios::binary);
        partial.write(reinterpret_cast<const char*>(original.data()),
            static_cast<std::streamsize>(original.size() / 2));
    }
    std::atomic<int> done { 0 };
    std::atomic<int> failed { 0 };
    for (const auto& file : files) {
        auto request = ContentServer::DownloadFile(file, /*sequential=*/true, /*canResume=*/true);
        Ext::OnComplete(request, [&](bool success, const std::string&, const std::string&) {
            // Failures count as done too, so the wait below ends when every request has reported,
            // and the second counter tells how many went wrong.
            ++done;
            if (!success)
                ++failed;
        });
    }
    ASSERT_TRUE(Pump([&] { return done.load() == static_cast<int>(files.size()); }));
    EXPECT_EQ(failed.load(), 0);
    for (const auto& file : files)
        EXPECT_TRUE(Cache::ContentFileExists(file)) << *file.uri;
    EXPECT_EQ(ReadBytes(Cache::ContentFilePath(*resumed.uri)), original);
}

TEST_F(CatalogueServerTest, EncipheredSampleFilesOpenWithTheMasterKey)
{
    const auto& key = SampleFolder::Get().key();
    ASSERT_TRUE(Cryptor::SetMasterKey(std::span<const uint8_t>(key.data(), key.size())));
    const JsonValue items
        = JsonValue::parse(std::ifstream(SampleFolder::Get().path() / "api" / "content.json"));
    const auto content = SampleFolder::Get().path() / "content";
    int checked = 0;
    for (const auto& item : items) {
        const JsonValue& data = item["data"];
        // Only an entry with a meta text is enciphered. That text goes to Cryptor together with
        // the file path, so entries without it are passed over.
        if (data.contains("model") && data["model"].contains("meta")) {
            const auto bytes
                = Cryptor::DecryptZip((content / data["model"]["file"]["uri"].get<std::string>()).string(),
                    data["model"]["meta"].get<std::string>());
            ASSERT_TRUE(bytes);
            // The deciphered file is the whole glTF again: a document with its clips and embedded data.
            const JsonValue gltf = JsonValue::parse(bytes->begin(), bytes->end(), nullptr, false);
            ASSERT_FALSE(gltf.is_discarded());
            EXPECT_EQ(gltf["asset"]["version"], "2.0");
            EXPECT_EQ(gltf["animations"].size(), 2u);
            ++checked;
        }
        if (data.contains("image") && data["image"].contains("meta")) {
            const std::string path = (content / data["image"]["file"]["uri"].get<std::string>()).string();
            const auto bytes = Cryptor::DecryptImage(path, data["image"]["meta"].get<std::string>());
            ASSERT_TRUE(bytes);
            EXPECT_NE(*bytes, ReadBytes(path)) << "the file on the server is enciphered";
            if (path.ends_with(".png")) {
                // The first IDAT chunk's data is a zlib stream again: a valid two-byte header.
                const auto idat
                    = std::search(bytes->begin(), bytes->end(), std::begin("IDAT"), std::begin("IDAT") + 4);
                ASSERT_NE(idat, bytes->end());
                // The match starts at the four letters of the chunk type, so the chunk's data
                // begins at index 4.
                const int cmf = idat[4];
                const int flags = idat[5];
                // In a zlib header the low four bits of the first byte name the method, 8 for
                // deflate, and both bytes read as one big-endian number must divide by 31. For
                // 0x78 0x9C that is 120 * 256 + 156 = 30876 = 31 * 996.
                EXPECT_EQ(cmf & 0x0F, 8);
                EXPECT_EQ((cmf * 256 + flags) % 31, 0);
            } else {
                EXPECT_EQ(bytes->at(bytes->size() - 2), 0xFF);
                EXPECT_EQ(bytes->back(), 0xD9) << "the JPEG ends with its end-of-image marker";
            }
            ++checked;
        }
    }
    // Without this count the test would pass even if no entry had a meta text and the loop had
    // checked nothing.
    EXPECT_EQ(checked, 3);
    // The master key is shared state in Cryptor and would otherwise stay set for later tests.
    Cryptor::ClearMasterKey();
}

} // namespace podium

namespace podium {

// The file store answers a range that starts at or past the end with 416 and serves only regular files
// of its folder: no symbolic link is followed, whether it leads out or stays in.
TEST_F(CatalogueServerTest, FileStoreServesOnlyRegularFilesAndRefusesRangesPastTheEnd)
{
    const auto content = SampleFolder::Get().path() / "content";
    std::string uri;
    // The iteration order is unspecified, so the test takes whichever regular file comes first.
    // Its path relative to the store is also its uri on the server.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(content)) {
        if (entry.is_regular_file()) {
            uri = entry.path().lexically_relative(content).string();
            break;
        }
    }
    ASSERT_FALSE(uri.empty());
    const auto size = std::filesystem::file_size(content / uri);
    testsupport::TempDir outside;
    // This text is searched for in every answer below, so a leak shows up whatever the status
    // says.
    outside.WriteFile("secret.txt", "outside the store");
    std::filesystem::create_symlink(outside.path() / "secret.txt", content / "link-out.txt");
    std::filesystem::create_symlink(content / uri, content / "link-in.bin");
    std::filesystem::create_directory_symlink(outside.path(), content / "dir-out");
    // A FIFO is neither a regular file nor a link. Opening one for a plain blocking read would
    // wait for a writer, so it has to be refused by its type.
    ASSERT_EQ(::mkfifo((content / "pipe").c_str(), 0600), 0);

    struct Case {
        const char* name;
        std::string uri;
        std::string range;
        int32_t status;
    };
    // The last valid offset is size - 1. For a file of 1000 bytes, bytes=1000- already starts past
    // the last byte and gets 416, just as bytes=1100- does.
    const Case cases[] = {
        { "a plain file", uri, "", 200 },
        { "a range inside it", uri, "bytes=1-", 206 },
        { "a range at its end", uri, "bytes=" + std::to_string(size) + "-", 416 },
        { "a range past its end", uri, "bytes=" + std::to_string(size + 100) + "-", 416 },
        { "a link out", "link-out.txt", "", 404 },
        { "a link that stays in", "link-in.bin", "", 404 },
        { "a file behind a linked directory", "dir-out/secret.txt", "", 404 },
        { "a FIFO", "pipe", "", 404 },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // A default stop token can never ask for a stop, so each request runs to its end.
        HttpRequestSession session(_server->BaseUrl() + "/content/" + test.uri, std::stop_token());
        if (!test.range.empty())
            session.AddHeader("Range: " + test.range);
        const auto result = session.Perform();
        EXPECT_EQ(result.statusCode, test.status);
        if (test.status == 416) {
            // With a 416 there is no range to report, so the header has a star in its place and
            // still tells the full size.
            EXPECT_EQ(session.answer().Header("content-range"), "bytes */" + std::to_string(size));
        }
        EXPECT_EQ(session.TakeBody().find("outside the store"), std::string::npos);
    }
    // The sample folder is shared with the other tests, so the additions are taken out again.
    // Removing a symbolic link deletes the link and leaves its target alone.
    for (const char* name : { "link-out.txt", "link-in.bin", "dir-out", "pipe" })
        std::filesystem::remove(content / name);
}

} // namespace podium
