#pragma once

#include "content/transfer/Fwd.h"
#include "content/transfer/HttpRequestThreads.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

namespace podium {

// Fetches one URL into one file with HTTP GET on a thread of its own. Bytes go to savePath + ".tmp",
// which is locked while this download writes it; a later attempt may continue it with a byte range, and
// savePath appears only when a complete partial file is renamed over it. Every handler runs on the
// download's thread. Made, started and aborted by one owner (HttpRequest); one download per object.
//
// A download is complete only when it is right. A resume asks with If-Range for the version the partial
// file came from (the first answer's strong ETag or Last-Modified, kept beside it in ".tmp.validator"),
// and continues only a 206 whose Content-Range starts at the partial file's end and runs to the file's
// end; anything else starts again from byte 0, once. A 206 to a request without a range fails. When the
// expected size is known (the catalogue's), an answer for another size fails before its body is written;
// a body longer than announced fails and leaves the partial file as it was before that answer; a body
// that trickles below the stall rule's rate for its whole window fails as a send failure.

class FileDownloader : public std::enable_shared_from_this<FileDownloader> {
public:
    using StartHandler = std::function<void()>;
    using ProgressHandler = std::function<void(int64_t size, int64_t done)>;
    using CompleteHandler = std::function<void(HttpRequestCompleteStatus status, const std::string& text)>;

    // The read buffer of a desktop download: the largest piece one read hands over.
    static constexpr int32_t ReadBufferSize = 524288;
    // Progress is reported after a read once this long has passed since the last report (every read on
    // a slow link, about ten times a second on a fast one), and once more at the end.
    static constexpr auto ProgressInterval = std::chrono::milliseconds(100);
    // The HTTP stack's receive buffer. Smaller than a report's chunk on purpose: a buffer that stays in
    // the processor's cache makes the copy into the page cache cheaper (measured in bench/transfer).
    static constexpr int32_t ReceiveBufferSize = 131072;
    static constexpr int AbortWaitMilliseconds = 500;

    // A download that moves fewer than minBytesPerSecond over a whole window ends as a send failure, so a
    // trickling server cannot hold the download queue for ever.
    struct StallRule {
        long minBytesPerSecond { 1024 };
        std::chrono::seconds window { 60 };
    };

    FileDownloader() = default;
    FileDownloader(const FileDownloader&) = delete;
    FileDownloader& operator=(const FileDownloader&) = delete;

    // Set before Download; read by the download thread.
    StartHandler onStart;
    ProgressHandler onProgress;
    CompleteHandler onComplete;
    StallRule stallRule;

    // Ignored while a download of this object runs. expectedSize: the file's size when known (the
    // catalogue's); an answer for any other size fails.
    void Download(const std::string& url, const std::string& savePath, bool canResume,
        std::optional<int64_t> expectedSize = std::nullopt);
    // Stops the running download without any further handler call; waits up to 500 ms for its thread,
    // unless called from that thread (a handler aborting its own download).
    void Abort();
    bool isDownloading() const;

private:
    void DownloadThread(const std::string& url, const std::string& savePath, bool canResume,
        std::optional<int64_t> expectedSize, std::stop_token token);
    // Ends the download of `token`: clears its signal unless a newer download has taken over.
    void EndDownload(const std::stop_token& token);

    mutable std::mutex _mutex; // guards the three fields below
    std::shared_ptr<HttpRequestThreads::Handle> _downloadThread;
    bool _isDownloading { false };
    std::optional<std::stop_source> _cancellationToken;
};

} // namespace podium
