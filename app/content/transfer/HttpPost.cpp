/*
 * Sends a multipart form as an HTTP POST on a background thread and turns the outcome into a
 * response object. Send starts RunUpload, which builds the body, performs an HttpRequestSession
 * over it, releases the form and reports the reply or a local failure through the completion
 * handler. The owner and the upload thread share a stop token and an abort flag: the token ends
 * the exchange, the flag silences the report. The flag is replaced for each run, so one run's
 * abort cannot silence the next.
 */
#include "content/transfer/HttpPost.h"

#include "content/transfer/HttpRequestSession.h"
#include "content/transfer/MultipartFormDataStream.h"
#include "content/transfer/ProgressiveMultipartFormDataContent.h"
#include "engine/text/Utf8.h"

#include <cstdio>
#include <openssl/rand.h>

namespace podium {

namespace {

// Builds a boundary of 44 characters: the 12 of the prefix and two hex digits for each of 16
// random bytes, so a byte of 10 adds 0a. The randomness makes a clash with the form's own data
// practically impossible. A throw from here ends in RunUpload's catch as a 500.
std::string MakeBoundary()
{
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw std::runtime_error("No random bytes for the form boundary");
    std::string boundary = "----Boundary";
    char digits[3];
    for (unsigned char byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", byte);
        boundary += digits;
    }
    return boundary;
}

HttpResponseWrapper Failure(int32_t statusCode, std::string errorText)
{
    HttpResponseWrapper response;
    response.StatusCode = statusCode;
    response.ErrorText = std::move(errorText);
    return response;
}

} // namespace

HttpResponseWrapper HttpResponseWrapper::FromResponse(
    int32_t statusCode, const std::string& reasonPhrase, std::string body)
{
    HttpResponseWrapper response;
    // ResponseBytes keeps the reply exactly as received. The copy must come first, since the text
    // conversion below takes the body by move.
    response.StatusCode = statusCode;
    response.ResponseBytes.assign(body.begin(), body.end());
    // A stray byte in a reply must not fail the whole command: it reads as U+FFFD.
    response.ResponseText = engine::ToValidUtf8(std::move(body));
    if (statusCode < 200 || statusCode > 299)
        response.ErrorText = "HTTP " + std::to_string(statusCode) + ": " + reasonPhrase;
    return response;
}

HttpPost::~HttpPost()
{
    if (_cts)
        _cts->request_stop();
}

bool HttpPost::IsBusy() const
{
    return _uploadThread && _uploadThread->IsAlive();
}

void HttpPost::Abort()
{
    // The flag goes up before the stop: RunUpload reports a stop seen without the flag as 408, and
    // an aborting owner must hear nothing.
    _isAborted->store(true);
    if (_cts)
        _cts->request_stop();
    _uploadThread.reset();
}

void HttpPost::Send(const std::string& url, std::shared_ptr<MultipartFormDataStream> form)
{
    if (IsBusy()) {
        if (_onComplete)
            _onComplete(*this, Failure(500, "Another upload is in progress."));
        return;
    }
    Abort();
    _isAborted = std::make_shared<std::atomic<bool>>(false);
    _cts.emplace();
    // The thread's closures hold this object, so an owner may drop its reference while the upload
    // still runs.
    auto self = shared_from_this();
    auto isAborted = _isAborted;
    auto token = _cts->get_token();
    _uploadThread = HttpRequestThreads::Start(
        "HttpPost",
        [self, url, form = std::move(form), token, isAborted] { self->RunUpload(url, form, token, isAborted); },
        // Whatever escapes the upload (a handler that throws) still reports its end.
        [self, token, isAborted](const std::string& failure) {
            if (!token.stop_requested() && !isAborted->load() && self->_onComplete)
                self->_onComplete(*self, Failure(500, failure));
        });
}

void HttpPost::RunUpload(const std::string& url, const std::shared_ptr<MultipartFormDataStream>& form,
    std::stop_token token, const std::shared_ptr<std::atomic<bool>>& isAborted)
{
    // The form is released (its lists cleared) once the upload is over, whatever way it ends, and
    // before the completion is reported, so the owner never sees a form still in use.
    struct FormRelease {
        const std::shared_ptr<MultipartFormDataStream>& form;
        // Runs more than once in an upload, after the exchange, before the completion and on scope
        // exit, so the form's Dispose has to accept repeated calls.
        void Now()
        {
            if (form)
                form->Dispose();
        }
        ~FormRelease() { Now(); }
    } release { form };

    auto silenced = [&] { return token.stop_requested() || isAborted->load(); };
    auto complete = [&](const HttpResponseWrapper& response) {
        release.Now();
        if (!silenced() && _onComplete)
            _onComplete(*this, response);
    };

    // Declared ahead of the session, which keeps a pointer to it, so that it is destroyed after
    // the session.
    std::optional<ProgressiveMultipartFormDataContent> content;
    try {
        content.emplace(MakeBoundary(), _uploadChunkSize, _onProgress, token);
        if (form) {
            for (const auto& [name, value] : form->GetFields())
                content->AddField(name, value);
            for (const auto& file : form->GetFileFields())
                content->AddFile(file.name, file.filePath, file.fileName, file.contentType);
        }
    } catch (const std::exception& error) {
        complete(Failure(500, error.what()));
        return;
    }

    HttpRequestSession session(url, token);
    session.SetPostBody(*content);
    session.SetMaxBodyBytes(MaxReplyBytes);
    const HttpRequestSession::Result result = session.Perform();
    release.Now();

    if (isAborted->load() || HttpRequestThreads::IsShuttingDown())
        return;
    if (token.stop_requested() || result.outcome == HttpRequestSession::Outcome::Cancelled) {
        if (!isAborted->load() && _onComplete)
            _onComplete(*this, Failure(408, "Request was aborted."));
        return;
    }
    if (HttpRequestThreads::IsShuttingDown())
        return;
    // A connection that breaks after the headers of a 200 gives StatusCode 200 with a non-empty
    // ErrorText, so success has to be judged by ErrorText, not by the code.
    if (result.outcome != HttpRequestSession::Outcome::Completed) {
        // A body that could not be read keeps the status that arrived before it.
        complete(Failure(result.statusLineSeen ? result.statusCode : 500, result.errorText));
        return;
    }
    complete(HttpResponseWrapper::FromResponse(result.statusCode, result.reasonPhrase, session.TakeBody()));
}

} // namespace podium
