#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace podium {

// The threads of transfers. A transfer's owner may forget its thread without waiting for it (an aborted
// POST, a download that did not stop within its wait), so the threads themselves belong to this
// process-wide list: a finished thread is joined when the next one starts, and at exit every transfer is
// told to stop and every thread is joined, so no thread outlives the process's statics.
class HttpRequestThreads {
public:
    // The handle a transfer's owner keeps: it can wait, with a bound, for the thread to end.
    class Handle {
    public:
        std::thread::id id() const { return _id.load(); }
        bool IsAlive() const;
        bool IsCurrentThread() const { return std::this_thread::get_id() == _id.load(); }
        // Waits at most timeout for the thread to end; true when it has ended.
        bool WaitFor(std::chrono::milliseconds timeout) const;

    private:
        friend class HttpRequestThreads;
        struct State;
        std::shared_ptr<State> _state;
        std::atomic<std::thread::id> _id {};
    };

    // Runs body on a new thread. An exception that escapes the body is logged and handed to onFailure,
    // on that thread, so the transfer can still report its end; the handle ends after onFailure returns.
    static std::shared_ptr<Handle> Start(std::string name, std::function<void()> body,
        std::function<void(const std::string& failure)> onFailure = {});

    // True once the process has begun to end: running transfers stop at their next progress check.
    static bool IsShuttingDown();

    // Joins every thread that has ended; the tests use it to prove that nothing is left running.
    static size_t RunningCount();
};

// The standard name of an HTTP status as one word ("NotFound" for 404); a code without one gives its
// decimal number.
std::string HttpStatusName(int32_t statusCode);

// Prepares libcurl once for the whole process (its global set-up is not thread-safe).
void EnsureCurlInitialized();

// The fixed text of every failure to reach a server or to send the request; the server client
// recognises exactly this text as "no connection".
inline constexpr const char* SendFailureText = "An error occurred while sending the request";

} // namespace podium
