#include "content/ContentDownloadJob.h"

#include "content/Cache.h"
#include "content/ContentServer.h"
#include "content/ContentServerRequestExt.h"
#include "foundation/Log.h"
#include "foundation/ThreadDispatcher.h"

#include <algorithm>

namespace podium {

ContentDownloadJob::ContentDownloadJob(size_t fileCount, int64_t total, DownloadProgressHandler onProgress,
    DownloadCompleteHandler onComplete, DownloadUserValue userValue, Lines lines)
    : _total(total)
    , _onProgress(std::move(onProgress))
    , _onComplete(std::move(onComplete))
    , _userValue(std::move(userValue))
    , _lines(std::move(lines))
    , _lastCur(fileCount, 0)
    , _outstanding(fileCount)
{
}

void ContentDownloadJob::Start(const std::vector<ContentFile>& files, int64_t total,
    DownloadProgressHandler onProgress, DownloadCompleteHandler onComplete, const void* cancelationId,
    DownloadUserValue userValue, Lines lines)
{
    // Nothing to fetch: done at once, without a request, even when some listed references (an item
    // without a thumbnail) name no file and so never count as cached.
    if (total == 0) {
        if (onComplete)
            onComplete(true, userValue);
        return;
    }
    std::shared_ptr<ContentDownloadJob> job(new ContentDownloadJob(files.size(), total, std::move(onProgress),
        std::move(onComplete), std::move(userValue), std::move(lines)));
    using Ext = ContentServerRequestExt;
    for (size_t index = 0; index < files.size(); ++index) {
        auto request = ContentServer::DownloadFile(files[index], /*sequential=*/true, /*canResume=*/true);
        Ext::SetId(request, cancelationId);
        Ext::OnProgress(
            request, [job, index](int64_t, int64_t cur, float) { job->OnFileProgress(index, cur); });
        Ext::OnComplete(request, [job](bool success, const std::string&, const std::string& data) {
            job->OnFileComplete(success, data);
        });
        Ext::OnAbort(request, [job] { job->OnFileAbort(); });
    }
}

void ContentDownloadJob::OnFileProgress(size_t index, int64_t cur)
{
    int64_t done = 0;
    {
        std::lock_guard lock(_mutex);
        if (_finished)
            return;
        _done += cur - _lastCur[index];
        _lastCur[index] = cur;
        done = _done;
    }
    if (_onProgress)
        _onProgress(_total, done, _userValue);
}

void ContentDownloadJob::OnFileComplete(bool success, const std::string& error)
{
    {
        std::lock_guard lock(_mutex);
        if (_finished)
            return;
        if (success && --_outstanding > 0)
            return;
        _finished = true;
    }
    Finish(success, error);
}

void ContentDownloadJob::OnFileAbort()
{
    // The owner aborts from the main thread and resets its own state; an abort on a download thread is
    // the server client's cascade after some download failed.
    if (ThreadDispatcher::IsMainThread()) {
        std::lock_guard lock(_mutex);
        _finished = true;
        return;
    }
    // When the failed download is one of this job's, its own completion follows on this thread right
    // after the cascade and reports the real error; otherwise this report on the main thread does.
    ThreadDispatcher::RunOnMainThread(
        [job = shared_from_this()] {
            {
                // The failing download completes under the server client's lock: once the lock is
                // free, its completion has reached this job if it was one of the job's files.
                std::lock_guard serverLock(ContentServer::Lock());
                std::lock_guard lock(job->_mutex);
                if (job->_finished)
                    return;
                job->_finished = true;
            }
            job->Finish(false, "Aborted after another download failed");
        },
        /*addIfAppPaused=*/true);
}

void ContentDownloadJob::Finish(bool success, const std::string& error)
{
    if (Log::canInfo)
        Log::Info(success ? _lines.success : _lines.failurePrefix + error + "]");
    if (_onComplete)
        _onComplete(success, _userValue);
}

} // namespace podium
