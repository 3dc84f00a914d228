#pragma once

#include "content/transfer/Fwd.h"
#include "content/transfer/HttpRequestThreads.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace podium {

// The outcome of one POST as the transfer layer sees it. StatusCode 408 and 500 also stand for local
// failures; an empty ErrorText means success.
struct HttpResponseWrapper {
    int32_t StatusCode { 0 };
    std::string ErrorText;
    std::string ResponseText;
    std::vector<uint8_t> ResponseBytes;

    // A finished HTTP exchange: the final status, its reason phrase and the body.
    static HttpResponseWrapper FromResponse(
        int32_t statusCode, const std::string& reasonPhrase, std::string body);
};

// Posts one multipart form on a background thread of its own. OnProgress and OnComplete run on that
// thread; the owner (HttpRequest) moves them to the main thread. An owner's Abort silences the upload at
// once and does not wait for its thread.
class HttpPost : public std::enable_shared_from_this<HttpPost> {
public:
    using ProgressHandler = std::function<void(int64_t sent, int64_t total)>;
    using CompleteHandler = std::function<void(HttpPost& post, const HttpResponseWrapper& response)>;

    // The largest reply body kept in memory; a larger reply fails instead of growing without bound.
    static constexpr size_t MaxReplyBytes = 64u * 1024u * 1024u;

    HttpPost() = default;
    ~HttpPost();
    HttpPost(const HttpPost&) = delete;
    HttpPost& operator=(const HttpPost&) = delete;

    // Takes the form over; it is released when the upload ends.
    void Send(const std::string& url, std::shared_ptr<MultipartFormDataStream> form);
    void Abort();

    int32_t UploadChunkSize() const { return _uploadChunkSize; }
    void SetUploadChunkSize(int32_t value) { _uploadChunkSize = std::max(value, 8192); }
    bool IsBusy() const;

    const ProgressHandler& OnProgress() const { return _onProgress; }
    void SetOnProgress(ProgressHandler handler) { _onProgress = std::move(handler); }
    const CompleteHandler& OnComplete() const { return _onComplete; }
    void SetOnComplete(CompleteHandler handler) { _onComplete = std::move(handler); }

private:
    void RunUpload(const std::string& url, const std::shared_ptr<MultipartFormDataStream>& form,
        std::stop_token token, const std::shared_ptr<std::atomic<bool>>& isAborted);

    // --- Owned by the owner's thread; the upload thread reads the handlers and the chunk size, which are
    // not changed once Send has started it.
    std::shared_ptr<HttpRequestThreads::Handle> _uploadThread;
    std::optional<std::stop_source> _cts;
    int32_t _uploadChunkSize { 32768 };
    ProgressHandler _onProgress;
    CompleteHandler _onComplete;
    // --- Shared with the upload thread.
    std::shared_ptr<std::atomic<bool>> _isAborted { std::make_shared<std::atomic<bool>>(false) };
};

} // namespace podium
