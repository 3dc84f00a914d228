#pragma once

#include "content/transfer/Fwd.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace podium {

// The outcome of one transfer.
enum class HttpRequestCompleteStatus : int32_t {
    Success = 0,
    Error = 1,
    Aborted = 2,
};

// The transfer of one server request: it either posts a multipart form (a command) or downloads a file,
// reports start, progress and completion through its three handlers, and can be aborted. A POST's
// handlers run on the main thread, at the earliest in the frame after the call; a download's on the
// download's thread. Owned by its ContentServerRequest; work posted to the main thread holds only a weak
// handle to it.
class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
public:
    using CompleteStatus = HttpRequestCompleteStatus;
    using StartHandler = std::function<void()>;
    using ProgressHandler = std::function<void(int64_t size, int64_t cur)>;
    using CompleteHandler
        = std::function<void(CompleteStatus status, const std::optional<std::string>& text)>;

    static std::shared_ptr<HttpRequest> Create();

    // Set by the owner before the transfer starts. Abort and DetachCompletion clear them under the
    // object's lock, and every call reads them under it, so an abort from another thread is safe.
    StartHandler onStartDownload;
    ProgressHandler onProgress;
    CompleteHandler onComplete;

    void Post(const std::string& url, std::shared_ptr<MultipartFormDataStream> form);
    // expectedSize: the file's size when the catalogue gives it; an answer for another size fails.
    void DownloadFile(const std::string& url, const std::string& downloadPath, bool canResume,
        std::optional<int64_t> expectedSize = std::nullopt);
    void Abort();
    // Silences the completion for good, Aborted included.
    void DetachCompletion();

private:
    HttpRequest() = default;

    // A copy of one of the handlers above, read under the lock: Abort and DetachCompletion clear them
    // from another thread.
    template <typename Handler> Handler CurrentHandler(const Handler& handler)
    {
        std::lock_guard lock(_mutex);
        return handler;
    }

    std::mutex _mutex; // guards the two transfer references, which the upload thread clears
    std::shared_ptr<HttpPost> _request;
    std::shared_ptr<FileDownloader> _fileDownloader;
};

} // namespace podium
