#pragma once

#include "content/model/ContentFile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

namespace podium {

// What a caller hands to a download job to have it back in its callbacks (the playlist rows pass the
// playlist id).
using DownloadUserValue = std::variant<std::monostate, int32_t, std::string>;
using DownloadProgressHandler
    = std::function<void(int64_t total, int64_t done, const DownloadUserValue& userValue)>;
using DownloadCompleteHandler = std::function<void(bool success, const DownloadUserValue& userValue)>;

// Downloads a list of catalogue files as one job with one progress figure and exactly one completion.
// Every file is requested through the server client (sequential, resumable; a cached file answers a
// frame later). The job counts the requests it still waits for: it succeeds when every one has
// succeeded and fails at the first failure; the byte sum only feeds the progress. So a size-0 file, a
// cached file completing a frame later or a server file whose length differs from the catalogue can
// neither complete it twice, early nor never. A file that completes counts in full in the progress
// (its catalogue size, unless it was cached when the job started), including the bytes it reported
// before the job's handlers were chained to its request, so a finished job's figure reaches the total.
//
// Aborts: an abort by the owner (ContentServer::AbortRequest with the job's cancelation id, made on the
// main thread) ends the job silently, since the owner resets its own state. An abort the owner did not
// ask for, the server client's cascade after a download failed (made on that download's thread),
// reports failure once, so the caller never stays "downloading": with the real error when the failed
// download is the job's own, else on the main thread in the next frame.
//
// The handlers run on whichever thread reports a file (download threads, or the main thread for cached
// files); the job's state is guarded by its own mutex and the caller's callbacks are called outside it.
class ContentDownloadJob : public std::enable_shared_from_this<ContentDownloadJob> {
public:
    struct Lines {
        std::string success; // logged at Info when the job succeeds
        std::string failurePrefix; // + the failure text + "]", logged at Info when it fails
    };

    // Nothing is requested, and onComplete(true) is called at once, when the total to fetch is 0.
    static void Start(const std::vector<ContentFile>& files, int64_t total,
        DownloadProgressHandler onProgress, DownloadCompleteHandler onComplete, const void* cancelationId,
        DownloadUserValue userValue, Lines lines);

private:
    ContentDownloadJob(std::vector<int64_t> expected, int64_t total, DownloadProgressHandler onProgress,
        DownloadCompleteHandler onComplete, DownloadUserValue userValue, Lines lines);

    void OnFileProgress(size_t index, int64_t cur);
    void OnFileComplete(size_t index, bool success, const std::string& error);
    void Report(int64_t done);
    void OnFileAbort();
    void Finish(bool success, const std::string& error);

    // --- Set at construction, read-only afterwards.
    const int64_t _total;
    const DownloadProgressHandler _onProgress;
    const DownloadCompleteHandler _onComplete;
    const DownloadUserValue _userValue;
    const Lines _lines;
    const std::vector<int64_t> _expected; // what each file adds to the progress once complete

    // --- Guarded by _mutex.
    std::mutex _mutex;
    std::vector<int64_t> _lastCur; // each file's last cumulative count
    int64_t _done { 0 };
    size_t _outstanding;
    bool _finished { false };
};

} // namespace podium
