#pragma once

#include "content/transfer/HttpRequestThreads.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

namespace podium {

enum class HttpRequestCompleteStatus : int32_t;

// Fetches one URL into one file with HTTP GET on a thread of its own. Bytes go to savePath + ".tmp",
// which is locked while this download writes it; a later attempt may continue it with a byte range, and
// savePath appears only when a complete partial file is renamed over it. Every handler runs on the
// download's thread. Made, started and aborted by one owner (HttpRequest); one download per object.
class FileDownloader : public std::enable_shared_from_this<FileDownloader> {
public:
    using StartHandler = std::function<void()>;
    using ProgressHandler = std::function<void(int64_t size, int64_t done)>;
    using CompleteHandler = std::function<void(HttpRequestCompleteStatus status, const std::string& text)>;

    // Bytes per progress report.
    static constexpr int32_t ReadBufferSize = 524288;
    // The HTTP stack's receive buffer. Smaller than a report's chunk on purpose: a buffer that stays in
    // the processor's cache makes the copy into the page cache cheaper (measured in bench/transfer).
    static constexpr int32_t ReceiveBufferSize = 131072;
    static constexpr int AbortWaitMilliseconds = 500;

    FileDownloader() = default;
    FileDownloader(const FileDownloader&) = delete;
    FileDownloader& operator=(const FileDownloader&) = delete;

    // Set before Download; read by the download thread.
    StartHandler onStart;
    ProgressHandler onProgress;
    CompleteHandler onComplete;

    // Ignored while a download of this object runs.
    void Download(const std::string& url, const std::string& savePath, bool canResume);
    // Stops the running download without any further handler call; waits up to 500 ms for its thread,
    // unless called from that thread (a handler aborting its own download).
    void Abort();
    bool isDownloading() const;

private:
    void DownloadThread(
        const std::string& url, const std::string& savePath, bool canResume, std::stop_token token);
    // Ends the download of `token`: clears its signal unless a newer download has taken over.
    void EndDownload(const std::stop_token& token);

    mutable std::mutex _mutex; // guards the three fields below
    std::shared_ptr<HttpRequestThreads::Handle> _downloadThread;
    bool _isDownloading { false };
    std::optional<std::stop_source> _cancellationToken;
};

} // namespace podium
