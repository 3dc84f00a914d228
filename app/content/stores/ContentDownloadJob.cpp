#include "content/stores/ContentDownloadJob.h"

#include "content/cache/Cache.h"
#include "content/server/ContentServer.h"
#include "content/server/ContentServerRequestExt.h"
#include "foundation/Log.h"
#include "foundation/ThreadDispatcher.h"

#include <algorithm>
#include <optional>

namespace podium {

ContentDownloadJob::ContentDownloadJob(std::vector<int64_t> expected, int64_t total,
    DownloadProgressHandler onProgress, DownloadCompleteHandler onComplete, DownloadUserValue userValue,
    Lines lines)
    : _total(total)
    , _onProgress(std::move(onProgress))
    , _onComplete(std::move(onComplete))
    , _userValue(std::move(userValue))
    , _lines(std::move(lines))
    , _expected(std::move(expected))
    , _lastCur(_expected.size(), 0)
    , _outstanding(_expected.size())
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
    std::vector<int64_t> expected;
    for (const auto& file : files)
        expected.push_back(Cache::ContentFileExists(file) ? 0 : file.size);
    std::shared_ptr<ContentDownloadJob> job(new ContentDownloadJob(std::move(expected), total,
        std::move(onProgress), std::move(onComplete), std::move(userValue), std::move(lines)));
    using Ext = ContentServerRequestExt;
    for (size_t index = 0; index < files.size(); ++index) {
        auto request = ContentServer::DownloadFile(files[index], /*sequential=*/true, /*canResume=*/true);
        Ext::SetId(request, cancelationId);
        Ext::OnProgress(
            request, [job, index](int64_t, int64_t cur, float) { job->OnFileProgress(index, cur); });
        Ext::OnComplete(request, [job, index](bool success, const std::string&, const std::string& data) {
            job->OnFileComplete(index, success, data);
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
    Report(done);
}

void ContentDownloadJob::Report(int64_t done)
{
    if (_onProgress)
        _onProgress(_total, done, _userValue);
}

void ContentDownloadJob::OnFileComplete(size_t index, bool success, const std::string& error)
{
    std::optional<int64_t> done;
    {
        std::lock_guard lock(_mutex);
        if (_finished)
            return;
        if (success && _expected[index] > _lastCur[index]) {
            _done += _expected[index] - _lastCur[index];
            _lastCur[index] = _expected[index];
            done = _done;
        }
    }
    if (done)
        Report(*done);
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
    // after the cascade and reports the real error; the report below runs only once that completion is
    // over, and reports the abort only when nothing else finished the job.
    ContentServer::RunOnMainThreadAfterCompletion([job = shared_from_this()] {
        {
            std::lock_guard lock(job->_mutex);
            if (job->_finished)
                return;
            job->_finished = true;
        }
        job->Finish(false, "Aborted after another download failed");
    });
}

void ContentDownloadJob::Finish(bool success, const std::string& error)
{
    if (Log::canInfo)
        Log::Info(success ? _lines.success : _lines.failurePrefix + error + "]");
    if (_onComplete)
        _onComplete(success, _userValue);
}

} // namespace podium
