/*
 * Fans the events of one transfer out to the handlers of a request and to the requests joined to
 * it. Start and progress go from the HTTP object straight to the Invoke methods, while completion
 * goes first to the callback given to Create. Each Invoke method takes what it needs under the
 * request's lock and calls handlers and joined requests after releasing it, so a handler may call
 * back into the request. The Add methods read the same state to choose between storing a handler
 * and calling it at once.
 */
#include "content/server/ContentServerRequest.h"

namespace podium {

ContentServerRequest::ContentServerRequest(
    std::string url, RequestType requestType, std::shared_ptr<HttpRequest> httpRequest)
    : url(std::move(url))
    , requestType(requestType)
    , httpRequest(std::move(httpRequest))
{
}

ContentServerRequest::Ptr ContentServerRequest::Create(
    std::string url, RequestType requestType, RequestComplete onRequestComplete)
{
    Ptr request(new ContentServerRequest(std::move(url), requestType, HttpRequest::Create()));
    // The request owns the HTTP object and that object holds these callbacks, so a shared pointer
    // here would form a cycle that is never freed. Once the request is gone, its events are
    // dropped.
    std::weak_ptr<ContentServerRequest> weak = request;
    // The forwarders read the request's handlers when they fire, so handlers chained later are reached.
    request->httpRequest->onStartDownload = [weak] {
        if (auto self = weak.lock())
            self->InvokeStartDownload();
    };
    request->httpRequest->onProgress = [weak](int64_t size, int64_t cur) {
        if (auto self = weak.lock())
            self->InvokeProgress(size, cur);
    };
    request->httpRequest->onComplete
        = [weak, onRequestComplete = std::move(onRequestComplete)](
              HttpRequest::CompleteStatus status, const std::optional<std::string>& text) {
              if (auto self = weak.lock())
                  onRequestComplete(self, status, text);
          };
    return request;
}

ContentServerRequest::Ptr ContentServerRequest::CreateJoined(const Ptr& primary)
{
    Ptr joined(new ContentServerRequest(primary->url, primary->requestType, nullptr));
    joined->_primary = primary;
    // One lock covers reading _started and joining the list. A concurrent start is thus either
    // seen in the flag or delivered through the list, not missed or reported twice. The primary
    // owns the joined request, which points back only weakly.
    std::lock_guard lock(primary->_mutex);
    joined->_started = primary->_started;
    primary->_joined.push_back(joined);
    return joined;
}

ContentServerRequest::Ptr ContentServerRequest::Primary()
{
    // A request that was not joined has no _primary and returns itself, as does a joined one whose
    // primary is gone.
    if (auto primary = _primary.lock())
        return primary;
    return shared_from_this();
}

std::vector<ContentServerRequest::Ptr> ContentServerRequest::JoinedRequests()
{
    std::lock_guard lock(_mutex);
    return _joined;
}

void ContentServerRequest::AddProgress(ProgressHandler handler)
{
    std::lock_guard lock(_mutex);
    if (!_detached)
        _onProgress.push_back(std::move(handler));
}

void ContentServerRequest::AddComplete(CompleteHandler handler)
{
    std::unique_lock lock(_mutex);
    if (_detached)
        return;
    if (!_completed) {
        _onComplete.push_back(std::move(handler));
        return;
    }
    const Outcome outcome = *_completed;
    lock.unlock();
    handler(outcome.success, outcome.status, outcome.data);
}

void ContentServerRequest::AddAbort(AbortHandler handler)
{
    std::unique_lock lock(_mutex);
    // _aborted is tested before _detached because AbortParty sets both: a handler added after that
    // abort must still be called.
    if (!_aborted) {
        if (!_detached)
            _onAbort.push_back(std::move(handler));
        return;
    }
    lock.unlock();
    handler();
}

void ContentServerRequest::AddStartDownload(StartHandler handler)
{
    std::unique_lock lock(_mutex);
    if (_detached)
        return;
    if (!_started) {
        _onStartDownload.push_back(std::move(handler));
        return;
    }
    lock.unlock();
    handler(); // The transfer has already started: tell the late handler once.
}

void ContentServerRequest::InvokeProgress(int64_t size, int64_t cur)
{
    // The casts come before the division: 50 of 200 gives 0.25, where integer division would give
    // 0.
    const float progress = static_cast<float>(cur) / static_cast<float>(size);
    std::vector<ProgressHandler> handlers;
    std::vector<Ptr> joined;
    {
        std::lock_guard lock(_mutex);
        handlers = _onProgress;
        joined = _joined;
    }
    for (const auto& handler : handlers)
        handler(size, cur, progress);
    for (const auto& party : joined)
        party->InvokeProgress(size, cur);
}

void ContentServerRequest::InvokeComplete(bool success, const std::string& status, const std::string& data)
{
    std::vector<CompleteHandler> handlers;
    std::vector<Ptr> joined;
    {
        std::lock_guard lock(_mutex);
        if (_completed)
            return; // A request completes at most once.
        // Storing the outcome and emptying the list in one locked step means a handler added at
        // the same moment is either in the list or sees the outcome in AddComplete, not both.
        _completed = Outcome { success, status, data };
        // A party that its owner aborted hears nothing more; the parties joined to it still do.
        if (!_aborted)
            handlers.swap(_onComplete);
        joined = _joined;
    }
    for (const auto& handler : handlers)
        handler(success, status, data);
    for (const auto& party : joined)
        party->InvokeComplete(success, status, data);
}

void ContentServerRequest::InvokeAbort()
{
    std::vector<AbortHandler> handlers;
    std::vector<Ptr> joined;
    {
        std::lock_guard lock(_mutex);
        if (_completed)
            return;
        if (!_aborted)
            handlers.swap(_onAbort);
        // When AbortParty has already aborted this request, its handlers are not run again, but
        // the joined parties are still told.
        _aborted = true;
        joined = _joined;
    }
    for (const auto& handler : handlers)
        handler();
    for (const auto& party : joined)
        party->InvokeAbort();
}

void ContentServerRequest::InvokeStartDownload()
{
    std::vector<StartHandler> handlers;
    std::vector<Ptr> joined;
    {
        std::lock_guard lock(_mutex);
        _started = true;
        // A start that was already on its way when the owner aborted is not reported to it.
        if (!_aborted)
            handlers = _onStartDownload;
        joined = _joined;
    }
    for (const auto& handler : handlers)
        handler();
    for (const auto& party : joined)
        party->InvokeStartDownload();
}

void ContentServerRequest::AbortParty()
{
    std::vector<AbortHandler> handlers;
    {
        std::lock_guard lock(_mutex);
        if (_detached || _aborted || _completed)
            return;
        _aborted = true;
        _detached = true;
        // Taken out before the other lists are cleared, so they can run after the unlock. _joined
        // is left alone, because later events still pass through this request to its parties.
        handlers.swap(_onAbort);
        _onProgress.clear();
        _onComplete.clear();
        _onStartDownload.clear();
        objectId = nullptr;
        stringId.reset();
    }
    for (const auto& handler : handlers)
        handler();
}

bool ContentServerRequest::isDetached()
{
    std::lock_guard lock(_mutex);
    return _detached;
}

bool ContentServerRequest::HasParties()
{
    std::vector<Ptr> joined;
    {
        std::lock_guard lock(_mutex);
        if (!_detached)
            return true;
        joined = _joined;
    }
    // With this request detached, one joined party that is not detached gives true; if all are
    // detached, or none joined, the result is false. Our lock is released first, so two requests'
    // locks are not held together.
    for (const auto& party : joined) {
        if (!party->isDetached())
            return true;
    }
    return false;
}

} // namespace podium
