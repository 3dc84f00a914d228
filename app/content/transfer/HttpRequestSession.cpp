/*
 * Drives one HTTP exchange through libcurl's blocking easy interface and sorts its result into an
 * Outcome. The constructor and the setters fill in the handle and Impl; Perform then runs the
 * transfer, during which libcurl calls the callbacks below with the Impl as user data. A callback
 * that stops the exchange leaves its reason in Impl and returns an abort value, because libcurl's
 * own code would not tell the cause. Perform reads those reasons in a fixed order. They are not
 * reset, so a session serves one Perform call.
 */
#include "content/transfer/HttpRequestSession.h"

#include "content/transfer/HttpRequestThreads.h"
#include "content/transfer/ProgressiveMultipartFormDataContent.h"
#include "engine/text/Ascii.h"

#include <curl/curl.h>
#include <stdexcept>

namespace podium {

namespace {

constexpr long ConnectTimeoutSeconds = 30;
// A transfer that moves less than one byte a second for two minutes is taken as a dead link.
constexpr long LowSpeedLimitBytes = 1;
constexpr long LowSpeedTimeSeconds = 120;
constexpr long MaxRedirects = 10;

} // namespace

// OnHeaderLine stores names in lower case, so content-length can find an entry and Content-Length
// cannot.
std::optional<std::string> HttpRequestSession::Answer::Header(const std::string& lowerCaseName) const
{
    auto found = headers.find(lowerCaseName);
    if (found == headers.end())
        return std::nullopt;
    return found->second;
}

// libcurl holds raw pointers to this object and its error buffer, so it sits on the heap at a
// fixed address and outlives the handle.
struct HttpRequestSession::Impl {
    CURL* curl { nullptr };
    curl_slist* headers { nullptr };
    std::stop_token token;
    char errorBuffer[CURL_ERROR_SIZE] {};

    ProgressiveMultipartFormDataContent* postBody { nullptr };
    std::string sourceError; // a file part that could not be read
    HeaderCheck headerCheck;
    BodySink bodySink;
    std::string sinkError;
    size_t maxBodyBytes { SIZE_MAX };
    std::function<void()> tick;

    // --- Answer tracking across redirects.
    Answer current;
    bool finalStatusSeen { false };
    bool headerCheckRefused { false };
    bool cancelled { false };
    bool bodyStarted { false };

    // Once a stop has been seen, cancelled stays true, which lets Perform tell a cancelled
    // exchange from another failure.
    bool IsCancelled()
    {
        if (token.stop_requested() || HttpRequestThreads::IsShuttingDown())
            cancelled = true;
        return cancelled;
    }
};

namespace {

// Receives one header line at a time, line ending included and without a terminating NUL, hence
// the copy. Returning anything but the line's length makes libcurl end the transfer.
size_t OnHeaderLine(char* buffer, size_t size, size_t count, void* user)
{
    auto& session = *static_cast<HttpRequestSession::Impl*>(user);
    const size_t length = size * count;
    std::string line(buffer, length);
    if (line.rfind("HTTP/", 0) == 0) {
        // Each status line starts a new answer, so headers of a redirect or an interim reply do
        // not mix with those of the final one.
        session.current = {};
        session.finalStatusSeen = false;
        const auto firstSpace = line.find(' ');
        // In "HTTP/1.1 404 Not Found" the first space is at index 8 and the second at 12: atoi
        // reads 404 and stops at the space, and what follows becomes the reason phrase. Without a
        // second space the phrase stays empty.
        if (firstSpace != std::string::npos) {
            session.current.statusCode = std::atoi(line.c_str() + firstSpace + 1);
            const auto secondSpace = line.find(' ', firstSpace + 1);
            if (secondSpace != std::string::npos)
                session.current.reasonPhrase = engine::Trim(std::string_view(line).substr(secondSpace + 1));
        }
        return length;
    }
    const std::string_view trimmed = engine::Trim(line);
    if (trimmed.empty()) {
        const int32_t code = session.current.statusCode;
        if (code < 200)
            return length; // an interim answer such as 100 Continue
        // A 3xx without a Location, such as a 304, cannot be followed and so counts as final.
        if (code >= 300 && code < 400 && session.current.headers.count("location"))
            return length; // libcurl follows it; the next answer is the one that counts
        session.finalStatusSeen = true;
        if (session.headerCheck && !session.headerCheck(session.current)) {
            session.headerCheckRefused = true;
            return 0;
        }
        return length;
    }
    // Splitting at the first colon keeps later ones in the value, as in a Location holding a URL.
    // A repeated name overwrites the earlier value, and a line without a colon is ignored.
    const auto colon = trimmed.find(':');
    if (colon != std::string::npos)
        session.current.headers[engine::ToLowerAscii(trimmed.substr(0, colon))]
            = engine::Trim(trimmed.substr(colon + 1));
    return length;
}

size_t OnBody(char* buffer, size_t size, size_t count, void* user)
{
    auto& session = *static_cast<HttpRequestSession::Impl*>(user);
    const size_t length = size * count;
    if (session.IsCancelled())
        return 0;
    session.bodyStarted = true;
    if (!session.bodySink(buffer, length, session.sinkError))
        return 0;
    return length;
}

size_t OnReadBody(char* buffer, size_t size, size_t count, void* user)
{
    auto& session = *static_cast<HttpRequestSession::Impl*>(user);
    if (session.IsCancelled())
        return CURL_READFUNC_ABORT;
    // Exceptions must not unwind through libcurl's C code, so a read error is kept as text for
    // Perform and the upload is aborted.
    try {
        return session.postBody->Read(buffer, size * count);
    } catch (const std::exception& error) {
        session.sourceError = error.what();
        return CURL_READFUNC_ABORT;
    }
}

// libcurl asks for a seek when it has to send the body again, for instance on a redirect that
// keeps the POST. Going back to the start is the one move supported.
int OnSeekBody(void* user, curl_off_t offset, int origin)
{
    auto& session = *static_cast<HttpRequestSession::Impl*>(user);
    if (offset != 0 || origin != SEEK_SET)
        return CURL_SEEKFUNC_CANTSEEK;
    session.postBody->Rewind();
    return CURL_SEEKFUNC_OK;
}

// Also runs while no bytes move, which is how a cancel is noticed on a silent connection. A
// nonzero return aborts the transfer.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto& session = *static_cast<HttpRequestSession::Impl*>(user);
    if (session.IsCancelled())
        return 1;
    if (session.tick)
        session.tick();
    return 0;
}

} // namespace

HttpRequestSession::HttpRequestSession(const std::string& url, std::stop_token token)
    : _impl(std::make_unique<Impl>())
{
    EnsureCurlInitialized();
    _impl->token = std::move(token);
    _impl->curl = curl_easy_init();
    if (!_impl->curl)
        throw std::runtime_error("Cannot create an HTTP transfer");
    CURL* curl = _impl->curl;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // HTTP/1.1 carries the reason phrase that failure texts quote.
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, MaxRedirects);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, ConnectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, LowSpeedLimitBytes);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, LowSpeedTimeSeconds);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, _impl->errorBuffer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeaderLine);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, _impl.get());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, _impl.get());
    // OnProgress is not called unless progress reporting is switched on here.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, _impl.get());
    // The answer is taken as it comes: no transparent decoding that would change byte counts.
    curl_easy_setopt(curl, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    SetBodySink([this](const char* bytes, size_t count, std::string& error) {
        // The limit is read at each call, so SetMaxBodyBytes still takes effect after the
        // constructor. With a limit of 10 and 8 bytes held, 2 more fit, while 3 are refused before
        // any of them is stored.
        if (_body.size() + count > _impl->maxBodyBytes) {
            error = "The server's reply is larger than " + std::to_string(_impl->maxBodyBytes) + " bytes";
            return false;
        }
        _body.append(bytes, count);
        return true;
    });
}

HttpRequestSession::~HttpRequestSession()
{
    if (_impl->headers)
        curl_slist_free_all(_impl->headers);
    if (_impl->curl)
        curl_easy_cleanup(_impl->curl);
}

void HttpRequestSession::SetPostBody(ProgressiveMultipartFormDataContent& content)
{
    CURL* curl = _impl->curl;
    // Kept as a bare pointer, so the content has to outlive Perform.
    _impl->postBody = &content;
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, OnReadBody);
    curl_easy_setopt(curl, CURLOPT_READDATA, _impl.get());
    curl_easy_setopt(curl, CURLOPT_SEEKFUNCTION, OnSeekBody);
    curl_easy_setopt(curl, CURLOPT_SEEKDATA, _impl.get());
    // A known size makes libcurl send Content-Length instead of a chunked body, so ContentLength
    // has to match what Read delivers.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(content.ContentLength()));
    const std::string contentType = "Content-Type: " + content.ContentType();
    _impl->headers = curl_slist_append(_impl->headers, contentType.c_str());
    // Waiting for "100 Continue" only delays the body; the server reads it either way.
    _impl->headers = curl_slist_append(_impl->headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, _impl->headers);
}

void HttpRequestSession::SetRangeFrom(int64_t offset)
{
    const std::string range = std::to_string(offset) + "-";
    // An offset of 500 asks for "500-", byte 500 to the end; 0 clears the range and asks for the
    // whole file. libcurl copies the string, so the local one may go.
    curl_easy_setopt(_impl->curl, CURLOPT_RANGE, offset > 0 ? range.c_str() : nullptr);
}

void HttpRequestSession::AddHeader(const std::string& line)
{
    _impl->headers = curl_slist_append(_impl->headers, line.c_str());
    curl_easy_setopt(_impl->curl, CURLOPT_HTTPHEADER, _impl->headers);
}

void HttpRequestSession::SetLowSpeedLimit(long bytesPerSecond, long seconds)
{
    curl_easy_setopt(_impl->curl, CURLOPT_LOW_SPEED_LIMIT, bytesPerSecond);
    curl_easy_setopt(_impl->curl, CURLOPT_LOW_SPEED_TIME, seconds);
}

void HttpRequestSession::SetHeaderCheck(HeaderCheck check)
{
    _impl->headerCheck = std::move(check);
}
// Replaces the in-memory sink: TakeBody then yields nothing and the size limit no longer applies.
void HttpRequestSession::SetBodySink(BodySink sink)
{
    _impl->bodySink = std::move(sink);
}
void HttpRequestSession::SetMaxBodyBytes(size_t maxBodyBytes)
{
    _impl->maxBodyBytes = maxBodyBytes;
}

void HttpRequestSession::SetTick(std::function<void()> tick)
{
    _impl->tick = std::move(tick);
}

void HttpRequestSession::SetReceiveBufferSize(long bytes)
{
    curl_easy_setopt(_impl->curl, CURLOPT_BUFFERSIZE, bytes);
}

HttpRequestSession::Result HttpRequestSession::Perform()
{
    Impl& session = *_impl;
    const CURLcode code = curl_easy_perform(session.curl);
    _answer = session.current;

    Result result;
    // True once the final answer's header block has ended. A connection that breaks after a
    // followed redirect leaves it false and the code 0.
    result.statusLineSeen = session.finalStatusSeen;
    result.statusCode = session.finalStatusSeen ? session.current.statusCode : 0;
    result.reasonPhrase = session.current.reasonPhrase;
    // Success is tested first, so a stop that comes after the last byte does not spoil a complete
    // answer.
    if (code == CURLE_OK) {
        result.outcome = Outcome::Completed;
        return result;
    }
    if (session.cancelled) {
        result.outcome = Outcome::Cancelled;
        return result;
    }
    if (session.headerCheckRefused) {
        result.outcome = Outcome::StoppedByHeaderCheck;
        return result;
    }
    result.outcome = Outcome::Failed;
    // The recorded texts name the real cause; libcurl's own would speak of an aborted callback or
    // a failed write.
    if (!session.sourceError.empty()) {
        result.errorText = session.sourceError;
        return result;
    }
    if (!session.sinkError.empty()) {
        result.errorText = session.sinkError;
        return result;
    }
    if (code == CURLE_OPERATION_TIMEDOUT || !session.finalStatusSeen) {
        result.errorText = SendFailureText;
        return result;
    }
    // The final headers have arrived by this point, so these codes mean a broken body:
    // CURLE_PARTIAL_FILE, for example, when 600 bytes came of a Content-Length of 1000.
    result.bodyCut = code == CURLE_PARTIAL_FILE || code == CURLE_RECV_ERROR || code == CURLE_GOT_NOTHING;
    result.errorText = session.errorBuffer[0] ? session.errorBuffer : curl_easy_strerror(code);
    return result;
}

} // namespace podium
