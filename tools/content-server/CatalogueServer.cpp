/*
 * Answers an app's commands and file downloads over HTTP from one folder of JSON catalogues and
 * content files. Start loads the catalogues, registers both routes, binds the port and leaves the
 * listening to a thread that Stop ends and joins. A POST goes through Command, which checks the
 * app field and the command name, parses the data, takes the mutex and picks a handler; its Reply
 * becomes the JSON answer. The login commands come before the token check because they are how a
 * client gets a token. Tokens and new accounts are written to disk, so they outlast a restart.
 */
#include "CatalogueServer.h"

#include "ContentCipher.h"
#include "engine/core/Files.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <httplib.h>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <thread>

namespace podium::contentserver {

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Malformed JSON throws from the parser, so a broken catalogue stops Start just as a missing one
// does.
Json ReadJson(const fs::path& path)
{
    std::ifstream file(path);
    if (!file)
        throw std::runtime_error("no catalogue file " + path.string() + " (generate one with --generate)");
    return Json::parse(file);
}

void WriteJsonAtomically(const fs::path& path, const Json& value)
{
    fs::create_directories(path.parent_path());
    // The temporary lies in the target's own folder, hence on the same file system, which a plain
    // rename needs.
    const fs::path temporary = path.string() + ".tmp";
    {
        // The end of this block closes the stream and flushes it before the file is renamed over
        // the old one.
        std::ofstream file(temporary);
        file << value.dump(2) << "\n";
    }
    fs::rename(temporary, path);
}

// What a handler answers. The data may be any JSON value: an object, a list, a number or just a
// message.
struct Reply {
    std::string status;
    Json data;
};

// A uri of the file store, checked segment by segment: no empty, "." or ".." segment, no backslash and
// no control character, so it can only name a file below the store's root.
std::optional<fs::path> StorePath(const fs::path& root, const std::string& uri)
{
    if (uri.empty())
        return std::nullopt;
    fs::path relative;
    size_t start = 0;
    // The bound includes the size itself, so a trailing slash is seen as an empty last segment:
    // "a/" is read as "a" and "", and refused, while "a" ends after one pass.
    while (start <= uri.size()) {
        // Without a further slash find gives npos, which min turns into the end of the uri.
        const size_t end = std::min(uri.find('/', start), uri.size());
        const std::string segment = uri.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..")
            return std::nullopt;
        // Read as unsigned, bytes from 0x80 up are not taken for control characters, so UTF-8
        // names pass.
        for (unsigned char character : segment) {
            if (character < 0x20 || character == 0x7F || character == '\\')
                return std::nullopt;
        }
        relative /= segment;
        start = end + 1;
    }
    return root / relative;
}

// The first byte a "Range: bytes=N-" or "bytes=N-M" header asks for; none for no range, a suffix range
// or a form this store leaves to the HTTP library.
std::optional<uintmax_t> RangeStart(const httplib::Request& request)
{
    if (!request.has_header("Range"))
        return std::nullopt;
    const std::string range = request.get_header_value("Range");
    constexpr std::string_view unit = "bytes=";
    // A digit must follow the unit, because stoull itself would accept blanks or a minus sign.
    // "bytes=500-999" gives 500, as the conversion stops at the dash; "bytes=-500" gives none.
    if (range.rfind(unit, 0) != 0 || range.size() == unit.size() || range[unit.size()] < '0'
        || range[unit.size()] > '9')
        return std::nullopt;
    try {
        return std::stoull(range.substr(unit.size()));
    } catch (const std::exception&) {
        // A number too large for the conversion counts as no range.
        return std::nullopt;
    }
}

// The comparison is exact, so an unlisted or upper-case extension gets the general binary type.
std::string MimeType(const fs::path& path)
{
    const std::string extension = path.extension().string();
    if (extension == ".png")
        return "image/png";
    if (extension == ".jpg" || extension == ".jpeg")
        return "image/jpeg";
    if (extension == ".mp4")
        return "video/mp4";
    if (extension == ".wav")
        return "audio/wav";
    if (extension == ".json")
        return "application/json";
    return "application/octet-stream";
}

// Takes the first thumbnail found in the order image, video, model. A slideshow has the thumbnail
// of its first slide, found by calling this again on that item; null means there is none.
Json ThumbnailOf(const Json& item, const std::map<int, Json>& items)
{
    const Json& data = item.value("data", Json::object());
    for (const char* kind : { "image", "video", "model" }) {
        if (data.contains(kind) && data[kind].contains("thumbnail"))
            return data[kind]["thumbnail"];
    }
    if (data.contains("slideshow")) {
        const auto& slides = data["slideshow"].value("items", Json::array());
        if (!slides.empty()) {
            auto found = items.find(slides[0].value("id", 0));
            if (found != items.end())
                return ThumbnailOf(found->second, items);
        }
    }
    return nullptr;
}

} // namespace

// Lives on the heap behind a pointer, so the references held by the routes and the listening
// thread keep their address.
struct CatalogueServer::State {
    ServerOptions options;
    httplib::Server http;
    std::thread thread;
    uint16_t port { 0 };

    std::mutex mutex; // guards everything below
    Json content, playlists, previews, allPlaylists, tags, params, billing, accounts;
    std::map<int, Json> itemsById;
    std::map<int, std::set<std::string>> tokens; // account id -> valid tokens
    struct Check {
        std::string login;
        Clock::time_point created;
    };
    std::map<std::string, Check> checks;
    std::map<std::string, int> pendingCodes; // login -> one-time code from a confirmed call
    size_t fileCount { 0 };
    uintmax_t fileBytes { 0 };

    fs::path Api(const char* name) const { return options.folder / "api" / name; }
    fs::path StatePath(const char* name) const { return options.folder / "state" / name; }

    // Runs before the listening thread exists and so takes no lock. The api catalogues and the
    // content folder must be there; only the saved tokens may be missing, as on a first run.
    void Load()
    {
        content = ReadJson(Api("content.json"));
        playlists = ReadJson(Api("playlists.json"));
        previews = ReadJson(Api("playlists-preview.json"));
        allPlaylists = ReadJson(Api("playlists-all.json"));
        tags = ReadJson(Api("tags.json"));
        params = ReadJson(Api("params.json"));
        billing = ReadJson(Api("billing.json"));
        accounts = ReadJson(Api("accounts.json"));
        // A repeated id keeps the last item; an item without an id goes under 0.
        for (const auto& item : content)
            itemsById[item.value("id", 0)] = item;
        if (fs::exists(StatePath("tokens.json"))) {
            const Json saved = ReadJson(StatePath("tokens.json"));
            // JSON object keys are text, so SaveTokens writes account 12 as "12" and this turns it
            // back into a number.
            for (const auto& [id, list] : saved.items()) {
                for (const auto& token : list)
                    tokens[std::stoi(id)].insert(token.get<std::string>());
            }
        }
        for (const auto& entry : fs::recursive_directory_iterator(options.folder / "content")) {
            if (entry.is_regular_file()) {
                ++fileCount;
                fileBytes += entry.file_size();
            }
        }
    }

    // Rewrites the tokens of all accounts; the caller holds the mutex.
    void SaveTokens()
    {
        Json saved = Json::object();
        for (const auto& [id, list] : tokens)
            saved[std::to_string(id)] = list;
        WriteJsonAtomically(StatePath("tokens.json"), saved);
    }

    // Gives a pointer into the accounts array, or null. Adding an account can move the elements,
    // so the pointer must not be kept past that.
    Json* FindAccount(const std::string& login)
    {
        for (auto& account : accounts) {
            if (account.value("login", Json()).is_string() && account["login"] == login)
                return &account;
        }
        return nullptr;
    }

    // Works on a copy: the stored account keeps the fixed code that Login compares, while the
    // reply carries 0 in its place and the token.
    Json SignedIn(const Json& account, const std::string& token)
    {
        Json user = account;
        user["code"] = 0;
        user["token"] = token;
        return user;
    }

    // 24 random bytes give 48 hex digits. The token joins the account's earlier ones, which stay
    // valid, and is saved before the client gets it.
    std::string NewToken(int accountId)
    {
        const std::string token = Hex(RandomBytes(24));
        tokens[accountId].insert(token);
        SaveTokens();
        return token;
    }

    // The field is itself JSON text with an integer id and a string token. Parsing without
    // exceptions turns bad or empty text into a discarded value, which is not an object and so
    // fails the first test.
    bool TokenIsValid(const std::string& tokenField)
    {
        const Json token = Json::parse(tokenField, nullptr, false);
        if (!token.is_object() || !token.contains("id") || !token["id"].is_number_integer()
            || !token.contains("token") || !token["token"].is_string())
            return false;
        auto found = tokens.find(token["id"].get<int>());
        return found != tokens.end() && found->second.count(token["token"].get<std::string>()) > 0;
    }

    // A non-empty token decides alone: if it is unknown, the code is not tried. Otherwise a
    // one-time code or the account's fixed code is needed, and success issues a new token.
    Reply Login(const Json& data)
    {
        // Data that is no object makes value() throw; the POST route turns that into SERVER_ERROR.
        const std::string login
            = data.value("login", Json()).is_string() ? data["login"].get<std::string>() : "";
        Json* account = FindAccount(login);
        if (!account)
            return { "LOGIN_FAILED", "Unknown login" };
        const int id = (*account)["id"].get<int>();
        if (data.contains("token") && data["token"].is_string()
            && !data["token"].get<std::string>().empty()) {
            const std::string token = data["token"];
            if (tokens[id].count(token))
                return { "SUCCESS", SignedIn(*account, token) };
            return { "TOKEN_FAILED", "" };
        }
        // A missing or non-integer code becomes 0, which never matches.
        const int code = data.value("code", Json(0)).is_number_integer() ? data["code"].get<int>() : 0;
        auto pending = pendingCodes.find(login);
        const bool oneTime = pending != pendingCodes.end() && code != 0 && pending->second == code;
        const int fixedCode
            = account->value("code", Json(0)).is_number_integer() ? (*account)["code"].get<int>() : 0;
        // A fixed code of 0 means the account has none. Accounts made by LoginCallAdd are like
        // that, so their first token needs a one-time code.
        if (!oneTime && (fixedCode == 0 || code != fixedCode))
            return { "LOGIN_FAILED", "Wrong code" };
        // Erased on use, so the same one-time code cannot sign in twice.
        if (oneTime)
            pendingCodes.erase(pending);
        return { "SUCCESS", SignedIn(*account, NewToken(id)) };
    }

    // Opens a call confirmation for a phone login and creates the account if it is new. The client
    // then asks LoginCallCheck with the returned id.
    Reply LoginCallAdd(const Json& data)
    {
        const std::string login
            = data.value("login", Json()).is_string() ? data["login"].get<std::string>() : "";
        // The whole login must be "7-" and ten digits; the substr calls below rely on the dash at
        // index 1.
        static const std::regex phone("7-[0-9]{10}");
        if (!std::regex_match(login, phone))
            return { "PHONE_INCORRECT", "" };
        if (!FindAccount(login)) {
            int nextId = 1;
            // One more than the highest id, and at least 1: ids 3 and 8 give 9.
            for (const auto& account : accounts)
                nextId = std::max(nextId, account.value("id", 0) + 1);
            // The name and phone drop the dash: "7-0000000000" becomes "+70000000000".
            accounts.push_back(Json { { "id", nextId }, { "group_id", 2 }, { "group_name", "<Все>" },
                { "login", login }, { "code", 0 }, { "use_totp", false },
                { "name", "+" + login.substr(0, 1) + login.substr(2) }, { "info", "" },
                { "phone", "+" + login.substr(0, 1) + login.substr(2) }, { "rights", 5 },
                { "content_access", 2147483647 }, { "token", nullptr }, { "console_connections", 1 },
                { "date", "2026-12-01" } });
            // Saved at once, because the token file refers to accounts by id and must find the
            // same one after a restart.
            WriteJsonAtomically(Api("accounts.json"), accounts);
        }
        const std::string checkId = Hex(RandomBytes(8));
        checks[checkId] = { login, Clock::now() };
        return { "SUCCESS", Json { { "call_phone", options.callPhone }, { "check_id", checkId } } };
    }

    // Can be asked repeatedly: an unconfirmed answer leaves the check open, while a timeout or a
    // success removes it.
    Reply LoginCallCheck(const Json& data)
    {
        const std::string checkId
            = data.value("check_id", Json()).is_string() ? data["check_id"].get<std::string>() : "";
        const std::string login
            = data.value("login", Json()).is_string() ? data["login"].get<std::string>() : "";
        auto check = checks.find(checkId);
        // The id must belong to the same login, or a code could be made for another number.
        if (check == checks.end() || check->second.login != login)
            return { "NOT_FOUND", "No such call confirmation" };
        const auto waited = Clock::now() - check->second.created;
        // Tested before the confirmation, so a client that asks too late gets the timeout even if
        // the call counted as made.
        if (waited > options.callTimeout) {
            checks.erase(check);
            return { "PHONE_CALL_TIMEOUT", "" };
        }
        // With the default of 0 the first question already succeeds.
        if (options.confirmAfter.count() < 0 || waited < options.confirmAfter)
            return { "PHONE_NOT_CONFIRMED", "" };
        checks.erase(check);
        // Three bytes form a number that is folded into 100000 to 999999: bytes 1, 0, 0 give 65536
        // and so 165536. The code is never 0, which Login reads as no code.
        const auto random = RandomBytes(4);
        const int code = 100000
            + static_cast<int>((uint32_t(random[0]) << 16 | uint32_t(random[1]) << 8 | random[2]) % 900000);
        // Replaces an earlier unused code of this login.
        pendingCodes[login] = code;
        return { "SUCCESS", code };
    }

    // Builds the rows of one playlist: type, name and thumbnail of each item.
    Reply PlaylistContentPreview(const Json& data)
    {
        const int id = data.value("id", Json(0)).is_number_integer() ? data["id"].get<int>() : 0;
        for (const auto& playlist : allPlaylists) {
            if (playlist.value("id", 0) != id)
                continue;
            // A copy, so sorting leaves the loaded playlist alone.
            Json entries = playlist.value("content", Json::array());
            // The stable sort keeps the catalogue's order for equal or missing sort_order values.
            std::stable_sort(entries.begin(), entries.end(), [](const Json& a, const Json& b) {
                return a.value("sort_order", 0) < b.value("sort_order", 0);
            });
            Json rows = Json::array();
            for (const auto& entry : entries) {
                // Entries whose item is not in the catalogue are left out, so there may be fewer
                // rows than entries.
                auto item = itemsById.find(entry.value("visual_id", 0));
                if (item == itemsById.end())
                    continue;
                rows.push_back(
                    Json { { "type", item->second.value("type", "NONE") }, { "name", item->second["name"] },
                        { "thumbnail", ThumbnailOf(item->second, itemsById) } });
            }
            return { "SUCCESS", rows };
        }
        return { "NOT_FOUND", "No such playlist" };
    }

    Reply AddEvents(const Json& data)
    {
        if (!data.is_array())
            return { "SERVER_ERROR", "The events are not a JSON array" };
        // The folder may not exist yet, since otherwise only a token save creates it.
        fs::create_directories(options.folder / "state");
        std::ofstream log(StatePath("events.jsonl"), std::ios::app);
        // dump() without an indent escapes line breaks inside strings, so each event takes exactly
        // one line of the log.
        for (const auto& event : data)
            log << event.dump() << "\n";
        return { "SUCCESS", static_cast<int>(data.size()) };
    }

    // Runs a request in fixed order: application, command name, data, then the token for
    // everything but the three login commands.
    Reply Command(const std::string& command, const httplib::Request& request)
    {
        auto field = [&](const char* name) -> std::optional<std::string> {
            if (!request.has_file(name))
                return std::nullopt;
            return request.get_file_value(name).content;
        };
        if (field("app").value_or("") != "ZADUVU_VIEWER")
            return { "ACCESS_DENIED", "Unknown application" };
        // The last return relies on this list: a name added here without its own branch below
        // would be handled as add-events.
        static const std::set<std::string> known { "login", "login-call-add", "login-call-check",
            "get-params", "get-billing-data", "get-tags", "get-content", "get-playlists-preview",
            "get-playlist-content-preview", "get-playlists", "add-events" };
        if (!known.count(command))
            return { "NOT_FOUND", "Unknown command [" + command + "]" };
        // Without a data field the handlers see an empty object and use their defaults; AddEvents,
        // which needs an array, refuses it.
        Json data = Json::object();
        if (auto text = field("data")) {
            data = Json::parse(*text, nullptr, false);
            if (data.is_discarded())
                return { "SERVER_ERROR", "The data is not JSON" };
        }
        // Held until the handler returns. The handlers must not lock it again, as std::mutex is
        // not recursive.
        std::lock_guard lock(mutex);
        if (command == "login")
            return Login(data);
        if (command == "login-call-add")
            return LoginCallAdd(data);
        if (command == "login-call-check")
            return LoginCallCheck(data);
        if (!TokenIsValid(field("token").value_or("")))
            return { "TOKEN_FAILED", "" };
        if (command == "get-params")
            return { "SUCCESS", params };
        if (command == "get-billing-data")
            return { "SUCCESS", billing };
        if (command == "get-tags")
            return { "SUCCESS", tags };
        if (command == "get-content")
            return { "SUCCESS", content };
        if (command == "get-playlists-preview")
            return { "SUCCESS", previews };
        if (command == "get-playlists")
            return { "SUCCESS", playlists };
        if (command == "get-playlist-content-preview")
            return PlaylistContentPreview(data);
        return AddEvents(data);
    }

    // Called outside the mutex on the HTTP library's worker threads, so the callback may be
    // entered by several at once.
    void Report(const std::string& line)
    {
        if (options.onRequestLine)
            options.onRequestLine(line);
    }
};

CatalogueServer::CatalogueServer(ServerOptions options)
    : _state(std::make_unique<State>())
{
    _state->options = std::move(options);
}

// The thread uses State by reference, so it has to be joined before State goes.
CatalogueServer::~CatalogueServer()
{
    Stop();
}

uint16_t CatalogueServer::Start()
{
    State& state = *_state;
    state.Load();

    // The captured part is the command: "/v1/get-tags.php" gives "get-tags".
    state.http.Post(R"(/v1/([A-Za-z0-9_-]+)\.php)",
        [&state](const httplib::Request& request, httplib::Response& response) {
            Reply reply;
            try {
                reply = state.Command(request.matches[1], request);
            } catch (const std::exception& error) {
                // A failure inside a command still gets the usual JSON form; clients read the
                // outcome from its status field.
                reply = { "SERVER_ERROR", error.what() };
            }
            response.set_content(
                Json { { "status", reply.status }, { "data", reply.data } }.dump(), "application/json");
            state.Report("POST " + request.path + " -> " + reply.status);
        });

    state.http.Get(
        R"(/content/(.+))", [&state](const httplib::Request& request, httplib::Response& response) {
            const fs::path root = state.options.folder / "content";
            const auto path = StorePath(root, request.matches[1]);
            std::error_code error;
            // Only regular files inside the store: no symbolic link is followed, in or out.
            if (!path || !engine::Files::IsBelowRoot(root, *path, engine::Files::FollowLinks::No)
                || !fs::is_regular_file(fs::symlink_status(*path, error))) {
                // A refused uri and a missing file get the same answer.
                response.status = 404;
                response.set_content("Not found", "text/plain");
                state.Report("GET " + request.path + " -> 404");
                return;
            }
            const uintmax_t size = fs::file_size(*path, error);
            // The library serves valid ranges itself; only a start at or past the end is answered
            // here. For 1000 bytes, "bytes=1000-" gives 416 and "bytes=999-" the last byte.
            if (const auto first = RangeStart(request); first && *first >= size) {
                response.status = 416;
                response.set_header("Content-Range", "bytes */" + std::to_string(size));
                state.Report("GET " + request.path + " " + request.get_header_value("Range") + " -> 416");
                return;
            }
            // Shared, because the provider below runs after this handler has returned and needs
            // the file open.
            auto file = std::make_shared<std::ifstream>(*path, std::ios::binary);
            const int64_t rate = state.options.fileBytesPerSecond;
            response.set_content_provider(static_cast<size_t>(size), MimeType(*path),
                [file, rate](size_t offset, size_t length, httplib::DataSink& sink) {
                    // Paced in small pieces: each waits for its share of a second.
                    const size_t piece
                        = rate > 0 ? std::min<size_t>(length, 32 * 1024) : std::min<size_t>(length, 1 << 20);
                    // At 65536 bytes per second a piece of 32768 waits 500000 microseconds. The
                    // 64-bit product matters, as 32768 times 1000000 does not fit in 32 bits.
                    if (rate > 0)
                        std::this_thread::sleep_for(
                            std::chrono::microseconds(static_cast<int64_t>(piece) * 1000000 / rate));
                    std::vector<char> buffer(piece);
                    // The library names the offset of each piece, so a range can begin anywhere.
                    file->seekg(static_cast<std::streamoff>(offset));
                    file->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
                    const auto count = static_cast<size_t>(file->gcount());
                    // Nothing left to read although more was announced: false ends the transfer.
                    if (count == 0)
                        return false;
                    sink.write(buffer.data(), count);
                    return true;
                });
            // Reported when the answer is set up, before the body is sent.
            state.Report("GET " + request.path
                + (request.has_header("Range") ? " " + request.get_header_value("Range") : std::string()));
        });

    // Binding happens on the caller's thread, so the real port is known and a failure can be
    // thrown before the listening thread starts.
    const int bound = state.options.port == 0
        ? state.http.bind_to_any_port(state.options.host)
        : (state.http.bind_to_port(state.options.host, state.options.port) ? state.options.port : -1);
    if (bound <= 0)
        throw std::runtime_error(
            "cannot listen on " + state.options.host + ":" + std::to_string(state.options.port));
    state.port = static_cast<uint16_t>(bound);
    state.thread = std::thread([&state] { state.http.listen_after_bind(); });
    return state.port;
}

// Does nothing before a successful Start or on a second call. The server must be stopped first, as
// join waits for the listening to return.
void CatalogueServer::Stop()
{
    if (!_state->thread.joinable())
        return;
    _state->http.stop();
    _state->thread.join();
}

// The port is 0 until Start has bound one.
std::string CatalogueServer::BaseUrl() const
{
    return "http://" + _state->options.host + ":" + std::to_string(_state->port);
}

// Reads only what Load filled and no command changes, so it needs no lock; before Start every
// count is 0.
std::string CatalogueServer::Describe() const
{
    const State& state = *_state;
    return std::to_string(state.content.size()) + " content items, " + std::to_string(state.playlists.size())
        + " playlists (" + std::to_string(state.previews.size()) + " previews), "
        + std::to_string(state.tags.size()) + " tags, " + std::to_string(state.fileCount) + " files ("
        + std::to_string(state.fileBytes) + " bytes)";
}

} // namespace podium::contentserver
