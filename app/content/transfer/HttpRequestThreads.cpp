/*
 * Runs each transfer on its own std::thread and keeps that thread in one process-wide list until
 * it is joined. Start adds the thread and its Handle to the list; when the body is over, the
 * thread marks the shared State as finished, which IsAlive and WaitFor read. Finished threads are
 * joined by the next Start or RunningCount, the remaining ones at exit. The registry's mutex
 * guards the list, and each State's mutex guards its own flag. Two helpers set up libcurl and name
 * HTTP status codes.
 */
#include "content/transfer/HttpRequestThreads.h"

#include "engine/core/ExceptionText.h"
#include "foundation/Log.h"

#include <condition_variable>
#include <curl/curl.h>
#include <list>
#include <mutex>

namespace podium {

// Shared by the handle and the running thread, so the thread can still mark its end after the
// owner has dropped the handle.
struct HttpRequestThreads::Handle::State {
    mutable std::mutex mutex;
    mutable std::condition_variable ended;
    bool finished { false };
};

bool HttpRequestThreads::Handle::IsAlive() const
{
    std::lock_guard lock(_state->mutex);
    return !_state->finished;
}

bool HttpRequestThreads::Handle::WaitFor(std::chrono::milliseconds timeout) const
{
    // The predicate is tested before sleeping and after each wake-up, so a thread that ended
    // earlier gives true at once and a spurious wake-up does not count as the end.
    std::unique_lock lock(_state->mutex);
    return _state->ended.wait_for(lock, timeout, [this] { return _state->finished; });
}

namespace {

struct Registry {
    std::mutex mutex;
    struct Entry {
        std::thread thread;
        std::shared_ptr<HttpRequestThreads::Handle> handle;
    };
    std::list<Entry> threads;
    std::atomic<bool> shuttingDown { false };

    // Joins the threads that have ended; called with the mutex held.
    void ReapFinished()
    {
        for (auto entry = threads.begin(); entry != threads.end();) {
            if (entry->handle->IsAlive()) {
                ++entry;
                continue;
            }
            // The thread sets its finished flag as its last step, so this join is short. A body
            // that calls Start is itself still alive and is skipped above, so it does not join
            // itself.
            entry->thread.join();
            entry = threads.erase(entry);
        }
    }

    ~Registry()
    {
        // Set before the joins, so transfers that poll IsShuttingDown can stop instead of holding
        // up the exit.
        shuttingDown = true;
        std::list<Entry> remaining;
        {
            std::lock_guard lock(mutex);
            // The joins below run without the mutex; holding it would deadlock with a transfer
            // that is waiting for it in RunningCount.
            remaining.swap(threads);
        }
        for (auto& entry : remaining) {
            if (entry.thread.joinable() && entry.thread.get_id() != std::this_thread::get_id())
                entry.thread.join();
        }
    }
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

} // namespace

std::shared_ptr<HttpRequestThreads::Handle> HttpRequestThreads::Start(
    std::string name, std::function<void()> body, std::function<void(const std::string& failure)> onFailure)
{
    auto handle = std::make_shared<Handle>();
    handle->_state = std::make_shared<Handle::State>();
    auto state = handle->_state;
    Registry& registry = TheRegistry();
    // Held until the new entry is in the list, so another thread that reaps or counts finds either
    // no entry or a complete one.
    std::lock_guard lock(registry.mutex);
    registry.ReapFinished();
    std::thread thread([state, name = std::move(name), body = std::move(body), onFailure = std::move(onFailure)] {
        // An exception that leaves a std::thread's function ends the process through
        // std::terminate, so the body and the failure callback each have their own catch-all.
        try {
            body();
        } catch (...) {
            const std::string failure = engine::ExceptionText();
            if (Log::canError)
                Log::Error("[" + name + "] Thread failed [" + failure + "]");
            if (onFailure) {
                try {
                    onFailure(failure);
                } catch (...) {
                    if (Log::canError)
                        Log::Error("[" + name + "] Reporting the failure failed [" + engine::ExceptionText() + "]");
                }
            }
        }
        // Reached after a normal return and after a caught failure alike. onFailure has returned
        // by now, so a caller woken from WaitFor can count on its effects.
        std::lock_guard stateLock(state->mutex);
        state->finished = true;
        state->ended.notify_all();
    });
    handle->_id = thread.get_id();
    registry.threads.push_back({ std::move(thread), handle });
    return handle;
}

bool HttpRequestThreads::IsShuttingDown()
{
    return TheRegistry().shuttingDown.load();
}

// Reaps before counting: with three threads started and one finished, the finished one is joined
// and the result is 2.
size_t HttpRequestThreads::RunningCount()
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.ReapFinished();
    return registry.threads.size();
}

void EnsureCurlInitialized()
{
    // A function-local static is initialised once even when several threads arrive together; the
    // others wait until the set-up has returned.
    static const bool initialized = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)initialized;
}

std::string HttpStatusName(int32_t statusCode)
{
    switch (statusCode) {
    case 100:
        return "Continue";
    case 101:
        return "SwitchingProtocols";
    case 102:
        return "Processing";
    case 103:
        return "EarlyHints";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 203:
        return "NonAuthoritativeInformation";
    case 204:
        return "NoContent";
    case 205:
        return "ResetContent";
    case 206:
        return "PartialContent";
    case 207:
        return "MultiStatus";
    case 208:
        return "AlreadyReported";
    case 226:
        return "IMUsed";
    case 300:
        return "MultipleChoices";
    case 301:
        return "MovedPermanently";
    case 302:
        return "Found";
    case 303:
        return "SeeOther";
    case 304:
        return "NotModified";
    case 305:
        return "UseProxy";
    case 307:
        return "TemporaryRedirect";
    case 308:
        return "PermanentRedirect";
    case 400:
        return "BadRequest";
    case 401:
        return "Unauthorized";
    case 402:
        return "PaymentRequired";
    case 403:
        return "Forbidden";
    case 404:
        return "NotFound";
    case 405:
        return "MethodNotAllowed";
    case 406:
        return "NotAcceptable";
    case 407:
        return "ProxyAuthenticationRequired";
    case 408:
        return "RequestTimeout";
    case 409:
        return "Conflict";
    case 410:
        return "Gone";
    case 411:
        return "LengthRequired";
    case 412:
        return "PreconditionFailed";
    case 413:
        return "RequestEntityTooLarge";
    case 414:
        return "RequestUriTooLong";
    case 415:
        return "UnsupportedMediaType";
    case 416:
        return "RequestedRangeNotSatisfiable";
    case 417:
        return "ExpectationFailed";
    case 421:
        return "MisdirectedRequest";
    case 422:
        return "UnprocessableEntity";
    case 423:
        return "Locked";
    case 424:
        return "FailedDependency";
    case 426:
        return "UpgradeRequired";
    case 428:
        return "PreconditionRequired";
    case 429:
        return "TooManyRequests";
    case 431:
        return "RequestHeaderFieldsTooLarge";
    case 451:
        return "UnavailableForLegalReasons";
    case 500:
        return "InternalServerError";
    case 501:
        return "NotImplemented";
    case 502:
        return "BadGateway";
    case 503:
        return "ServiceUnavailable";
    case 504:
        return "GatewayTimeout";
    case 505:
        return "HttpVersionNotSupported";
    case 506:
        return "VariantAlsoNegotiates";
    case 507:
        return "InsufficientStorage";
    case 508:
        return "LoopDetected";
    case 510:
        return "NotExtended";
    case 511:
        return "NetworkAuthenticationRequired";
    default:
        // Codes without a case, zero and negative ones included, end up here: 418 gives "418" and
        // -1 gives "-1".
        return std::to_string(statusCode);
    }
}

} // namespace podium
