/*
 * Runs a form post or a file download for its owner and passes the reports on. Post creates an
 * HttpPost whose callbacks arrive off the main thread and are re-posted to it, where the current
 * handlers are looked up; DownloadFile gives copies of the handlers to a FileDownloader instead.
 * Both store the transfer under the mutex before starting it, so that Abort can take it out and
 * stop it. Handlers are called with the mutex released, so they may call back into this object.
 */
#include "content/transfer/HttpRequest.h"

#include "content/transfer/FileDownloader.h"
#include "content/transfer/HttpPost.h"
#include "content/transfer/MultipartFormDataStream.h"
#include "foundation/Log.h"
#include "foundation/ThreadDispatcher.h"

namespace podium {

namespace {

constexpr int32_t CommandChunkSize = 1048576;

} // namespace

std::shared_ptr<HttpRequest> HttpRequest::Create()
{
    return std::shared_ptr<HttpRequest>(new HttpRequest());
}

void HttpRequest::Post(const std::string& url, std::shared_ptr<MultipartFormDataStream> form)
{
    if (Log::canDebug)
        Log::Debug("[HttpRequest] Post [" + url + "]");
    auto post = std::make_shared<HttpPost>();
    post->SetUploadChunkSize(CommandChunkSize);
    // The post is held in _request, so a strong reference in its callbacks would make a cycle.
    // With the weak one, a report that runs after the owner is gone does nothing.
    std::weak_ptr<HttpRequest> weak = weak_from_this();

    post->SetOnProgress([weak](int64_t sent, int64_t total) {
        ThreadDispatcher::RunOnMainThread(
            [weak, sent, total] {
                auto self = weak.lock();
                if (!self)
                    return;
                const ProgressHandler handler = self->CurrentHandler(self->onProgress);
                // The arguments change places: 300 of 1000 bytes sent arrive as (300, 1000) and go
                // on as (1000, 300), size first.
                if (handler)
                    handler(total, sent);
            },
            /*addIfAppPaused=*/true);
    });

    post->SetOnComplete([weak, url](HttpPost& finished, const HttpResponseWrapper& response) {
        ThreadDispatcher::RunOnMainThread(
            [weak, url, errorText = response.ErrorText, body = response.ResponseText] {
                auto self = weak.lock();
                if (!self)
                    return;
                const CompleteHandler handler = self->CurrentHandler(self->onComplete);
                if (errorText.empty()) {
                    // The reply is not logged: replies to login commands carry tokens.
                    if (Log::canDebug)
                        Log::Debug("[HttpRequest] Request [" + url + "] completed");
                    if (handler)
                        handler(CompleteStatus::Success, body);
                    return;
                }
                if (Log::canError)
                    Log::Error("[HttpRequest] " + errorText);
                if (handler)
                    handler(CompleteStatus::Error, errorText);
            },
            /*addIfAppPaused=*/true);
        if (auto self = weak.lock()) {
            std::lock_guard lock(self->_mutex);
            // A newer Post may have replaced the reference by now, so it is cleared only if it
            // still points to the post that finished.
            if (self->_request.get() == &finished)
                self->_request.reset();
        }
    });

    {
        // Stored before Send: a fast upload could otherwise complete first, and the finished post
        // would then stay in _request.
        std::lock_guard lock(_mutex);
        _request = post;
    }
    post->Send(url, std::move(form));
}

void HttpRequest::DownloadFile(const std::string& url, const std::string& downloadPath, bool canResume,
    std::optional<int64_t> expectedSize)
{
    auto downloader = std::make_shared<FileDownloader>();
    {
        std::lock_guard lock(_mutex);
        if (onStartDownload)
            downloader->onStart = onStartDownload;
        if (onProgress)
            downloader->onProgress = onProgress;
        // Wrapping an empty handler would give a non-empty function that throws when called.
        if (onComplete) {
            downloader->onComplete = [handler = onComplete](CompleteStatus status, const std::string& text) {
                handler(status, text);
            };
        }
        _fileDownloader = downloader;
    }
    downloader->Download(url, downloadPath, canResume, expectedSize);
}

void HttpRequest::Abort()
{
    std::shared_ptr<FileDownloader> downloader;
    std::shared_ptr<HttpPost> post;
    CompleteHandler handler;
    {
        std::lock_guard lock(_mutex);
        onStartDownload = nullptr;
        onProgress = nullptr;
        // With the references moved out under the lock, a second Abort finds neither and reports
        // nothing. The Aborted report is made on the calling thread, before Abort returns.
        downloader = std::move(_fileDownloader);
        post = std::move(_request);
        _fileDownloader.reset();
        _request.reset();
        handler = onComplete;
    }
    if (downloader) {
        downloader->Abort();
        if (handler)
            handler(CompleteStatus::Aborted, std::nullopt);
        return;
    }
    if (post) {
        post->Abort();
        if (handler)
            handler(CompleteStatus::Aborted, std::nullopt);
    }
}

// For a post, even a completion already queued for the main thread goes unheard, since the handler
// is looked up when it runs. Calling this before Abort suppresses the Aborted report too.
void HttpRequest::DetachCompletion()
{
    std::lock_guard lock(_mutex);
    onComplete = nullptr;
}

} // namespace podium
