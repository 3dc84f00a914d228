#pragma once

#include "content/transfer/Fwd.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

namespace podium {

// One HTTP/1.1 exchange on one libcurl easy handle, run on the calling (transfer) thread. Redirects are
// followed; the exchange stops at the next progress check once its token is cancelled or the process
// ends. It classifies failures the way the transfer layer reports them: anything that goes wrong before
// the final answer's status line, and a connection that times out or stalls, is a send failure.
class HttpRequestSession {
public:
    enum class Outcome : int32_t {
        Completed, // the whole answer arrived
        Cancelled, // the token was cancelled or the process is ending
        StoppedByHeaderCheck, // the header check refused the answer before its body
        Failed, // see errorText
    };

    struct Result {
        Outcome outcome { Outcome::Failed };
        int32_t statusCode { 0 }; // of the final answer, 0 when no status line arrived
        std::string reasonPhrase;
        std::string errorText;
        bool statusLineSeen { false };
        bool bodyCut { false }; // the connection ended or broke while the body was arriving
    };

    // The final answer's status and headers (names in lower case), as the header check sees them.
    struct Answer {
        int32_t statusCode { 0 };
        std::string reasonPhrase;
        std::map<std::string, std::string> headers;
        std::optional<std::string> Header(const std::string& lowerCaseName) const;
    };

    // Receives body bytes; returns false with a message to stop the exchange with a failure.
    using BodySink = std::function<bool(const char* bytes, size_t count, std::string& error)>;
    using HeaderCheck = std::function<bool(const Answer& answer)>;

    HttpRequestSession(const std::string& url, std::stop_token token);
    ~HttpRequestSession();
    HttpRequestSession(const HttpRequestSession&) = delete;
    HttpRequestSession& operator=(const HttpRequestSession&) = delete;

    void SetPostBody(ProgressiveMultipartFormDataContent& content);
    void SetRangeFrom(int64_t offset);
    // Adds a request header line ("Name: value").
    void AddHeader(const std::string& line);
    // An answer moving fewer than bytesPerSecond for `seconds` in a row ends as a send failure. The
    // default is one byte a second for two minutes.
    void SetLowSpeedLimit(long bytesPerSecond, long seconds);
    void SetHeaderCheck(HeaderCheck check);
    // Without a sink the body is kept in memory, up to maxBodyBytes.
    void SetBodySink(BodySink sink);
    void SetMaxBodyBytes(size_t maxBodyBytes);
    void SetReceiveBufferSize(long bytes);
    // Called on the transfer thread whenever libcurl checks on the transfer: often while bytes flow, and
    // about once a second while none do.
    void SetTick(std::function<void()> tick);

    Result Perform();
    const Answer& answer() const { return _answer; }
    std::string TakeBody() { return std::move(_body); }

    // The libcurl state; public only so that libcurl's C callbacks in the source file can reach it.
    struct Impl;

private:
    std::unique_ptr<Impl> _impl;
    Answer _answer;
    std::string _body;
};

} // namespace podium
