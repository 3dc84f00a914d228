/*
 * Serves files from the cache's data directory over plain HTTP, whole or one byte range at a time.
 * Start opens the listening socket and spawns Listen, which gives each accepted connection its own
 * Session and a detached Serve coroutine. Serve reads request heads in a loop, and Respond turns
 * each decoded target into a path below the root and streams the file back. The running flag and
 * the port are atomics shared with the pool's threads, while the state object belongs to the
 * thread that calls Start and Stop. StopServer clears the flag, posts the socket closes to their
 * strands and stops the pool before the state is freed.
 */
#include "link/ContentWebServer.h"

#include "content/cache/Cache.h"
#include "engine/core/Files.h"
#include "engine/text/Ascii.h"
#include "foundation/Log.h"
#include "link/IoThreadPool.h"
#include "link/LinkLog.h"

#include <algorithm>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/read_until.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <list>
#include <memory>
#include <mutex>
#include <typeinfo>
#include <vector>

namespace podium {

namespace {

// Completion token that makes an awaited operation yield its error code as the first tuple element
// instead of throwing, so that each caller decides how an error ends its loop.
constexpr auto Awaitable = asio::experimental::as_tuple(asio::use_awaitable);
constexpr std::size_t CopyBlockSize = 65536;
// Upper bound of a connection's read buffer. A head that has not ended within these 16384 bytes
// fails the read, and Serve closes the connection without an answer.
constexpr std::size_t LargestRequestHead = 16 * 1024;
constexpr int32_t ServerThreads = 4;
// How long the listener waits before accepting again when the process or system ran out of descriptors.
constexpr auto AcceptBackoff = std::chrono::milliseconds(100);

struct Request {
    std::string method;
    // As received in what ParseHead returns; Serve hands Respond a copy in which it is
    // percent-decoded.
    std::string target;
    std::string host;
    std::optional<std::string> range;
    // Starts from the HTTP version, then a Connection header may override it.
    bool keepAlive { true };
    bool hasBody { false };
};

// One client connection; its socket is touched on its strand only.
struct Session {
    explicit Session(asio::ip::tcp::socket&& accepted)
        : socket(std::move(accepted))
        , idleTimer(socket.get_executor())
    {
    }
    // Closes the connection unless the next read or write completes within the idle time-out.
    void ArmIdleTimer(std::chrono::milliseconds timeout)
    {
        // Setting a new expiry cancels a wait still pending, whose handler then gets an error and
        // returns. Arming again therefore replaces the earlier deadline.
        idleTimer.expires_after(timeout);
        idleTimer.async_wait([this](std::error_code error) {
            if (error)
                return; // re-armed or cancelled
            std::error_code ignored;
            // The timer shares the socket's strand, so this does not run at the same time as the
            // session's coroutine. Closing makes the pending read or write complete with an error,
            // and that is how the coroutine learns of the time-out.
            socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
            socket.close(ignored);
        });
    }
    asio::ip::tcp::socket socket;
    asio::steady_timer idleTimer;
};

struct ServerState {
    // Declared first because members are destroyed in reverse order: the strand and the acceptor
    // refer to this pool's io_context and must go before it.
    std::unique_ptr<IoThreadPool> pool;
    // The acceptor is used on this strand only: the listening loop and Stop's close both run there.
    std::optional<asio::strand<asio::io_context::executor_type>> acceptStrand;
    std::unique_ptr<asio::ip::tcp::acceptor> acceptor;
    std::filesystem::path root;
    std::chrono::milliseconds idleTimeout { ContentWebServer::DefaultIdleTimeout };
    // Needed because Listen adds sessions on a pool thread while StopServer walks the list on its
    // caller's thread.
    std::mutex sessionsLock;
    // Weak, so that the list does not keep a finished connection alive; Serve's own pointer does
    // that while it runs.
    std::list<std::weak_ptr<Session>> sessions;
};

// --- Owned by the thread that calls Start and Stop.
std::unique_ptr<ServerState> g_state;
// The IPv4 wildcard, which listens on all interfaces. Read by Start only, so a change takes effect
// at the next Start.
std::string g_bindAddress = "0.0.0.0";
// A connection that neither sends a request nor takes the answer's bytes for this long is closed.
std::chrono::milliseconds g_idleTimeout = ContentWebServer::DefaultIdleTimeout;
// --- Shared with the serving threads.
std::atomic<bool> g_running { false };
// The port really bound, which differs from the requested one when that was 0; 0 while nothing is
// listening.
std::atomic<int32_t> g_port { 0 };

// Spaces and tabs around a header's name or value, and a stray CR at its end.
std::string_view TrimHeaderSpace(std::string_view text)
{
    return engine::TrimEnd(engine::TrimStart(text, " \t"), " \t\r");
}

// Accepts a text only if the whole of it is a number: empty text, "12a", a leading plus sign and a
// value too large for 64 bits all give none.
std::optional<int64_t> ParseInt64(std::string_view text)
{
    int64_t value = 0;
    const auto* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// Percent-decoding of a URL text; none for a malformed escape.
std::optional<std::string> PercentDecode(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] != '%') {
            decoded.push_back(text[index]);
            continue;
        }
        // Both hex digits must be present: at the end of a text, "%4" is malformed while "%41"
        // passes and decodes to "A".
        if (index + 2 >= text.size())
            return std::nullopt;
        int value = 0;
        const auto [stop, error]
            = std::from_chars(text.data() + index + 1, text.data() + index + 3, value, 16);
        // The stop position is checked too, because "%4z" parses as 4 without an error but
        // consumes only one digit.
        if (error != std::errc() || stop != text.data() + index + 3)
            return std::nullopt;
        decoded.push_back(static_cast<char>(value));
        // Skips the two digits; the loop's own increment passes the percent sign.
        index += 2;
    }
    return decoded;
}

// Splits a head into the request line and its headers, copying what it keeps, so the result does
// not depend on the caller's buffer. Only a request line with fewer than two spaces is refused; a
// header line without a colon is skipped, as is the empty line that ends the head.
std::optional<Request> ParseHead(std::string_view head)
{
    Request request;
    const auto lineEnd = head.find("\r\n");
    const std::string_view requestLine = head.substr(0, lineEnd);
    const auto firstSpace = requestLine.find(' ');
    // When there is no first space, npos + 1 wraps to 0 and this search finds nothing either, so
    // the check below covers both cases.
    const auto secondSpace = requestLine.find(' ', firstSpace + 1);
    if (firstSpace == std::string_view::npos || secondSpace == std::string_view::npos)
        return std::nullopt;
    request.method = requestLine.substr(0, firstSpace);
    request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    const auto version = requestLine.substr(secondSpace + 1);
    // HTTP/1.0 closes after the answer by default, later versions keep the connection. A
    // Connection value other than "close" or "keep-alive" leaves this default as it is.
    request.keepAlive = version != "HTTP/1.0";
    std::size_t position = lineEnd == std::string_view::npos ? head.size() : lineEnd + 2;
    while (position < head.size()) {
        const auto end = head.find("\r\n", position);
        const auto line
            = head.substr(position, end == std::string_view::npos ? std::string_view::npos : end - position);
        position = end == std::string_view::npos ? head.size() : end + 2;
        const auto colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        // Header names are case-insensitive, so they are lowered once and compared with lower-case
        // literals.
        const auto name = engine::ToLowerAscii(TrimHeaderSpace(line.substr(0, colon)));
        const auto value = TrimHeaderSpace(line.substr(colon + 1));
        if (name == "host")
            request.host = value;
        else if (name == "range")
            request.range = std::string(value);
        else if (name == "connection")
            request.keepAlive = engine::EqualsIgnoringAsciiCase(value, "close")
                ? false
                : (engine::EqualsIgnoringAsciiCase(value, "keep-alive") || request.keepAlive);
        else if (name == "content-length" || name == "transfer-encoding")
            request.hasBody = value != "0";
    }
    return request;
}

std::string StatusLine(int status)
{
    // A status without a case of its own is sent as 500.
    switch (status) {
    case 200:
        return "HTTP/1.1 200 OK\r\n";
    case 206:
        return "HTTP/1.1 206 Partial Content\r\n";
    case 400:
        return "HTTP/1.1 400 Bad Request\r\n";
    case 404:
        return "HTTP/1.1 404 Not Found\r\n";
    default:
        return "HTTP/1.1 500 Internal Server Error\r\n";
    }
}

asio::awaitable<bool> WriteEmpty(asio::ip::tcp::socket& socket, int status, bool keepAlive)
{
    // asio::buffer only points at this string. It lives in the coroutine's frame, so it stays
    // valid until the awaited write has finished.
    const std::string response = StatusLine(status) + "Content-Length: 0\r\n"
        + "Connection: " + (keepAlive ? "keep-alive" : "close") + "\r\n\r\n";
    auto [error, written] = co_await asio::async_write(socket, asio::buffer(response), Awaitable);
    (void)written;
    co_return !error;
}

// Serves one request; returns the status sent and whether the connection can carry another request.
asio::awaitable<std::pair<int, bool>> Respond(Session& session, const Request& request,
    const std::filesystem::path& root, int32_t port, std::chrono::milliseconds idleTimeout)
{
    auto& socket = session.socket;
    // A target may be a full URL or only a path. The path form is completed with the Host header,
    // because RequestPath finds the path by looking for the port in the URL.
    const std::string url
        = request.target.starts_with("http://") ? request.target : "http://" + request.host + request.target;
    const auto path = ContentWebServer::RequestPath(url, port);
    const auto file = path ? ContentWebServer::ResolveFile(root, *path) : std::nullopt;
    if (!file)
        co_return std::pair { 404, co_await WriteEmpty(socket, 404, request.keepAlive) && request.keepAlive };

    std::ifstream stream;
    std::string head;
    int64_t start = 0;
    int64_t remaining = 0;
    int status = 200;
    bool failed = false;
    try {
        // Throws when the size cannot be read, for example if the file vanished after it was
        // resolved; the catch below turns that into a 500.
        const auto length = static_cast<int64_t>(std::filesystem::file_size(*file));
        // A range that ParseRange does not accept is treated as absent, and the whole file is sent
        // with status 200.
        const auto range
            = request.range ? ContentWebServer::ParseRange(*request.range, length) : std::nullopt;
        stream.open(*file, std::ios::binary);
        if (!stream)
            throw std::runtime_error("the file cannot be opened");
        head = std::string();
        if (range) {
            status = 206;
            start = range->start;
            // Both ends are inclusive: bytes 100 to 199 are 199 - 100 + 1 = 100 bytes.
            remaining = range->end - range->start + 1;
            stream.seekg(start);
            if (!stream)
                throw std::runtime_error("the file cannot be positioned");
            head = StatusLine(206) + "Content-Range: bytes " + std::to_string(range->start) + "-"
                + std::to_string(range->end) + "/" + std::to_string(length) + "\r\n";
        } else {
            remaining = length;
            head = StatusLine(200);
        }
        // The length is promised before any file byte is read, so the copy loop must deliver
        // exactly this many for the connection to stay usable.
        head += "Content-Length: " + std::to_string(remaining)
            + "\r\nContent-Type: application/octet-stream\r\n"
            + "Accept-Ranges: bytes\r\nConnection: keep-alive\r\n\r\n";
    } catch (const std::exception& failure) {
        if (Log::canError)
            Log::Error(std::string("[ContentWebServer] Response error: ") + typeid(failure).name() + " - "
                + failure.what());
        // co_await is not allowed inside a catch handler, so the failure is only noted here and
        // the 500 is sent after it. No part of the answer has gone out yet, so the status can
        // still change.
        failed = true;
    }
    if (failed)
        co_return std::pair { 500, co_await WriteEmpty(socket, 500, request.keepAlive) && request.keepAlive };

    auto [headError, headWritten] = co_await asio::async_write(socket, asio::buffer(head), Awaitable);
    (void)headWritten;
    if (headError)
        co_return std::pair { status, false };
    std::vector<char> block(CopyBlockSize);
    while (g_running.load() && remaining > 0) {
        // Full blocks, then the rest: 150000 bytes go out as 65536, 65536 and 18928.
        const auto want = static_cast<std::streamsize>(std::min<int64_t>(remaining, CopyBlockSize));
        stream.read(block.data(), want);
        // A read that meets the end of the file sets the stream's fail state but still delivers
        // what it got, so the count decides and not the stream's state. The next read then yields
        // 0 and ends the loop with bytes still owed.
        const auto got = stream.gcount();
        if (got <= 0)
            break;
        session.ArmIdleTimer(idleTimeout); // a client that stops taking bytes is let go
        auto [error, written] = co_await asio::async_write(
            socket, asio::buffer(block.data(), static_cast<std::size_t>(got)), Awaitable);
        (void)written;
        // The time-out covers the write alone, so it is not running while the next block is read
        // from disk.
        session.idleTimer.cancel();
        if (error) {
            if (Log::canError)
                Log::Error("[ContentWebServer] Response error: " + std::string(error.category().name())
                    + " - " + error.message());
            // Part of the answer may already be out, so no error response can follow; the
            // connection is given up and the status serves only the caller's log line.
            co_return std::pair { status, false };
        }
        remaining -= got;
    }
    // A transfer cut short (stopped, or the file shrank) cannot keep the connection: the length was promised.
    co_return std::pair { status, remaining == 0 };
}

// Runs one connection from its first request to its close. The parameters are taken by value
// because the coroutine is detached and outlives the call that spawned it; its session pointer
// keeps the socket and timer alive.
asio::awaitable<void> Serve(std::shared_ptr<Session> session, std::filesystem::path root, int32_t port,
    std::chrono::milliseconds idleTimeout)
{
    try {
        std::string buffer;
        while (g_running.load()) {
            // Armed anew for each request, so it also limits how long a kept connection may sit
            // idle between two requests.
            session->ArmIdleTimer(idleTimeout);
            auto [error, headLength] = co_await asio::async_read_until(
                session->socket, asio::dynamic_buffer(buffer, LargestRequestHead), "\r\n\r\n", Awaitable);
            session->idleTimer.cancel();
            // Covers a client that closed, the idle time-out, a stop and a head over the limit
            // alike: the connection ends without a response.
            if (error)
                break;
            const auto request = ParseHead(std::string_view(buffer).substr(0, headLength));
            // The read may have taken in bytes beyond the head. Only the head is removed, so the
            // start of a following request stays in the buffer for the next round.
            buffer.erase(0, headLength);
            if (!request) {
                // Without a readable request line there is no telling where the next request would
                // begin, so the connection is not kept.
                co_await WriteEmpty(session->socket, 400, false);
                break;
            }
            const auto decoded = PercentDecode(request->target);
            Request unescaped = *request;
            unescaped.target = decoded.value_or(std::string());
            // Built for the log: the decoded target when there is one, otherwise the target as it
            // arrived.
            const std::string url = "http://" + unescaped.host + (decoded ? *decoded : request->target);
            if (Log::canDebug)
                Log::Debug("[ContentWebServer] Request [" + url + "]");
            int status = 404;
            bool keepOpen = false;
            if (!decoded)
                keepOpen
                    = co_await WriteEmpty(session->socket, 404, request->keepAlive) && request->keepAlive;
            else
                std::tie(status, keepOpen) = co_await Respond(*session, unescaped, root, port, idleTimeout);
            if (Log::canDebug)
                Log::Debug("[ContentWebServer] Request [" + url + "] complete with code ["
                    + std::to_string(status) + "]");
            // A request body is not read; the connection ends rather than mistake it for the next request.
            if (!keepOpen || request->hasBody)
                break;
        }
    } catch (const std::exception& failure) {
        if (Log::canError)
            Log::Error(std::string("[ContentWebServer] Response error: ") + typeid(failure).name() + " - "
                + failure.what());
    }
    // Reached from every way out of the loop and from the catch. The timer or StopServer may have
    // closed the socket already, so errors are ignored.
    std::error_code ignored;
    session->socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    session->socket.close(ignored);
}

// The state is a plain pointer: StopServer stops the pool, on which this coroutine runs, before it
// frees the state.
asio::awaitable<void> Listen(ServerState* state, int32_t port)
{
    for (;;) {
        // Each accepted socket gets a strand of its own, so one connection's handlers never
        // overlap although several threads run the pool.
        auto [error, socket]
            = co_await state->acceptor->async_accept(asio::make_strand(*state->pool->context()), Awaitable);
        // Checked before the error, because closing the acceptor completes this accept with one
        // and a normal stop should not be logged as a failure.
        if (!g_running.load() || !state->acceptor->is_open())
            co_return;
        if (error) {
            if (Log::canError)
                Log::Error("[ContentWebServer] Listener error: " + LinkLog::Describe(error) + " - "
                    + error.message());
            // Out of descriptors: accepting again at once would only fail again, as fast as it can.
            if (error == asio::error::no_descriptors || error == std::errc::too_many_files_open_in_system
                || error == asio::error::no_buffer_space || error == asio::error::no_memory) {
                // Waits on the coroutine's own executor, the accept strand, without holding a pool
                // thread, so open connections are still served and can release descriptors
                // meanwhile.
                asio::steady_timer backoff(co_await asio::this_coro::executor, AcceptBackoff);
                co_await backoff.async_wait(Awaitable);
            }
            continue;
        }
        auto session = std::make_shared<Session>(std::move(socket));
        {
            const std::lock_guard guard(state->sessionsLock);
            // Finished connections are swept out at each accept, which keeps the list from growing
            // with every connection ever made.
            std::erase_if(
                state->sessions, [](const std::weak_ptr<Session>& entry) { return entry.expired(); });
            state->sessions.push_back(session);
        }
        // Taken before the call below, because its arguments may be evaluated in any order and one
        // of them moves the session away.
        const auto executor = session->socket.get_executor();
        asio::co_spawn(
            executor, Serve(std::move(session), state->root, port, state->idleTimeout), asio::detached);
    }
}

} // namespace

// While the running flag is set this returns true without looking at the port, so moving to
// another port takes a Stop first.
bool ContentWebServer::Start(int32_t port)
{
    if (g_running.load())
        return true;
    // A process that ends while the server still listens stops it first, before the statics its
    // threads use are torn down. Without a line: the log's own thread-local state may be gone by then.
    static std::once_flag stopAtExit;
    // Registered once however often the server is started; after an explicit Stop the handler
    // finds the flag cleared and has nothing to do.
    std::call_once(stopAtExit, [] { std::atexit([] { StopServer(); }); });
    // Set before any coroutine is spawned: Listen and Serve leave their loops as soon as they see
    // it false.
    g_running = true;
    auto state = std::make_unique<ServerState>();
    state->root = Cache::dataPath();
    // Copied, so the serving threads never read the global, and a later change applies from the
    // next Start.
    state->idleTimeout = g_idleTimeout;
    state->pool = std::make_unique<IoThreadPool>(ServerThreads, "ContentWebServer");
    try {
        state->acceptor = std::make_unique<asio::ip::tcp::acceptor>(*state->pool->context());
        const asio::ip::tcp::endpoint endPoint(
            asio::ip::make_address_v4(g_bindAddress), static_cast<asio::ip::port_type>(port));
        state->acceptor->open(endPoint.protocol());
        // Lets a restarted server bind its port again while connections of the previous run are
        // still winding down in the TCP stack.
        state->acceptor->set_option(asio::ip::tcp::acceptor::reuse_address(true));
        state->acceptor->bind(endPoint);
        state->acceptor->listen();
        // With port 0 the system picks one. The real number is needed because RequestPath searches
        // the requests' URLs for it.
        g_port = state->acceptor->local_endpoint().port();
    } catch (const std::exception& failure) {
        // Nothing is served; the server stays marked running until Stop, as a later Start would fail alike.
        if (Log::canError)
            Log::Error(std::string("[ContentWebServer] Listener error: ") + typeid(failure).name() + " - "
                + failure.what());
        // The acceptor goes before the pool is stopped, since it uses the pool's context. The
        // state is kept without acceptor or strand, which StopServer allows for.
        state->acceptor.reset();
        state->pool->Stop();
        g_state = std::move(state);
        return false;
    }
    if (Log::canInfo)
        Log::Info("[ContentWebServer] Started");
    state->acceptStrand.emplace(asio::make_strand(*state->pool->context()));
    // The raw pointer stays valid when the state is moved into the global below: moving a
    // unique_ptr does not move the object.
    asio::co_spawn(*state->acceptStrand, Listen(state.get(), g_port.load()), asio::detached);
    g_state = std::move(state);
    return true;
}

void ContentWebServer::Stop()
{
    if (StopServer() && Log::canInfo)
        Log::Info("[ContentWebServer] Stopped");
}

// Returns whether this call ended a running server. It writes no log line itself, so that it can
// also run at process exit; Stop adds the line.
bool ContentWebServer::StopServer()
{
    // The exchange lets one call do the work and a repeated one return false. The flag falls
    // before the sockets close, so the loops woken by the closing see it.
    if (!g_running.exchange(false))
        return false;
    if (g_state) {
        if (g_state->acceptor && g_state->acceptStrand) {
            asio::post(*g_state->acceptStrand, [acceptor = g_state->acceptor.get()] {
                std::error_code ignored;
                acceptor->close(ignored);
            });
        }
        {
            const std::lock_guard guard(g_state->sessionsLock);
            for (const auto& entry : g_state->sessions) {
                // A session that has already ended gives null here. The pointer captured below
                // keeps a live one in existence until its close has run or been discarded.
                if (auto session = entry.lock()) {
                    asio::post(session->socket.get_executor(), [session] {
                        std::error_code ignored;
                        session->socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
                        session->socket.close(ignored);
                    });
                }
            }
        }
        // Must come before the reset: Listen and the posted close of the acceptor reach into the
        // state by plain pointer.
        g_state->pool->Stop();
        g_state.reset();
    }
    g_port = 0;
    return true;
}

bool ContentWebServer::isRunning()
{
    return g_running.load();
}

int32_t ContentWebServer::port()
{
    return g_port.load();
}

std::optional<std::string> ContentWebServer::RequestPath(std::string_view url, int32_t port)
{
    const std::string portText = ":" + std::to_string(port);
    const auto found = url.find(portText);
    if (found == std::string_view::npos)
        return std::nullopt;
    auto path = url.substr(found + portText.size());
    while (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    return std::string(path);
}

std::optional<std::filesystem::path> ContentWebServer::ResolveFile(
    const std::filesystem::path& root, std::string_view requestPath)
{
    // A decoded "%00" can put a NUL into the path. System calls end a name at the first NUL, so
    // the file opened could differ from the one checked.
    if (requestPath.find('\0') != std::string_view::npos)
        return std::nullopt;
    // Joining with an absolute path would discard the root. RequestPath strips leading slashes,
    // and the check below looks at the joined result.
    const auto requested = root / std::filesystem::path(requestPath);
    // Links are followed: the cache's files may be reached through a link that stays below the root.
    if (!engine::Files::IsBelowRoot(root, requested, engine::Files::FollowLinks::Yes))
        return std::nullopt;
    std::error_code error;
    // Fails for a path that does not exist. An empty request path names the root itself, which
    // resolves but is then refused as not a regular file.
    const auto resolved = std::filesystem::canonical(requested, error);
    if (error || !std::filesystem::is_regular_file(resolved, error) || error)
        return std::nullopt;
    return resolved;
}

// Reads a single range against a file of the given length. With length 1000, "bytes=0-99" gives 0
// to 99 and "bytes=500-" gives 500 to 999, while "bytes=0-5000" gives none because its end lies
// past the file.
std::optional<ContentWebServer::ByteRange> ContentWebServer::ParseRange(
    std::string_view header, int64_t length)
{
    constexpr std::string_view Prefix = "bytes=";
    if (!header.starts_with(Prefix))
        return std::nullopt;
    const auto rest = header.substr(Prefix.size());
    const auto dash = rest.find('-');
    const auto first = ParseInt64(rest.substr(0, dash));
    // A suffix range (bytes=-100) has no first number and is answered with the whole file.
    if (!first)
        return std::nullopt;
    // The end defaults to the last byte and is replaced only when a second number can be read. For
    // an empty file it is -1, below any start, so no range is accepted.
    ByteRange range { *first, length - 1 };
    if (dash != std::string_view::npos) {
        auto second = rest.substr(dash + 1);
        const auto nextDash = second.find('-');
        second = second.substr(0, nextDash);
        if (const auto end = ParseInt64(second))
            range.end = *end;
    }
    if (range.start < 0 || range.end < range.start || range.end >= length)
        return std::nullopt;
    return range;
}

void ContentWebServer::SetBindAddressForTesting(std::string address)
{
    // Start parses this as a dotted IPv4 address, and a text that is not one makes Start fail.
    g_bindAddress = std::move(address);
}

void ContentWebServer::SetIdleTimeoutForTesting(std::chrono::milliseconds timeout)
{
    g_idleTimeout = timeout;
}

void ContentWebServer::ResetForTesting()
{
    // Comes first, so that the serving threads are stopped before the settings return to their
    // defaults.
    Stop();
    g_state.reset();
    g_running = false;
    g_bindAddress = "0.0.0.0";
    g_idleTimeout = DefaultIdleTimeout;
}

} // namespace podium
