#pragma once

#include "content/transfer/HttpRequest.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace podium {

// One server command or file download as its callers follow it. The caller gets it back at once and
// chains its handlers with ContentServerRequestExt. Handlers are multicast lists, called in the order they
// were added; a POST's run on the main thread, a download's on its worker thread. A handler chained after
// the event it waits for (a start, the completion, the abort) is called at once, so a caller that chains
// late on another thread than the transfer's misses nothing.
//
// A second caller of a download that is already listed gets a request of its own that is joined to the
// listed one: its handlers and its owner tag are its own, so an abort by one owner leaves the others' alone.
class ContentServerRequest : public std::enable_shared_from_this<ContentServerRequest> {
public:
    enum class RequestType : int32_t {
        Get = 0,
        Post = 1,
        Download = 2,
    };

    using Ptr = std::shared_ptr<ContentServerRequest>;
    using ProgressHandler = std::function<void(int64_t size, int64_t cur, float progress)>;
    using CompleteHandler
        = std::function<void(bool success, const std::string& status, const std::string& data)>;
    using AbortHandler = std::function<void()>;
    using StartHandler = std::function<void()>;
    using RequestComplete = std::function<void(
        const Ptr& request, HttpRequest::CompleteStatus status, const std::optional<std::string>& text)>;

    static Ptr Create(std::string url, RequestType requestType, RequestComplete onRequestComplete);
    // A request that follows primary: it is called with primary's start, progress, completion and abort.
    static Ptr CreateJoined(const Ptr& primary);

    // --- Set when the request is made, read-only afterwards.
    const std::string url;
    const RequestType requestType;
    const std::shared_ptr<HttpRequest> httpRequest; // empty for a joined request

    // --- Owner tags, set on the caller's thread right after the request is made; read under the server
    // client's lock. objectId is compared by identity and never dereferenced.
    const void* objectId { nullptr };
    std::optional<std::string> stringId;
    int32_t intId { 0 };

    // --- Guarded by the server client's lock.
    bool isSequentialRequest { false };
    std::function<void()> sequentialRequest; // the parked start step of a queued download
    bool inProgress { false };
    bool showError { false };

    void AddProgress(ProgressHandler handler);
    void AddComplete(CompleteHandler handler);
    void AddAbort(AbortHandler handler);
    void AddStartDownload(StartHandler handler);

    // Calls the handlers of this request and of every request joined to it.
    void InvokeProgress(int64_t size, int64_t cur);
    void InvokeComplete(bool success, const std::string& status, const std::string& data);
    void InvokeAbort();
    void InvokeStartDownload();

    // The listed request this one follows, or itself.
    Ptr Primary();
    // This party alone is aborted by its owner: its abort handlers run, then its handlers and owner tags
    // are dropped. The transfer and the other parties go on.
    void AbortParty();
    bool isDetached();
    // True while this request or a joined one still has an owner who has not aborted.
    bool HasParties();
    std::vector<Ptr> JoinedRequests();

private:
    ContentServerRequest(std::string url, RequestType requestType, std::shared_ptr<HttpRequest> httpRequest);

    struct Outcome {
        bool success { false };
        std::string status;
        std::string data;
    };

    std::mutex _mutex; // guards everything below
    std::vector<ProgressHandler> _onProgress;
    std::vector<CompleteHandler> _onComplete;
    std::vector<AbortHandler> _onAbort;
    std::vector<StartHandler> _onStartDownload;
    bool _started { false };
    std::optional<Outcome> _completed;
    bool _aborted { false };
    bool _detached { false };
    std::weak_ptr<ContentServerRequest> _primary;
    std::vector<Ptr> _joined;
};

} // namespace podium
