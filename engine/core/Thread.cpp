#include "engine/core/Thread.h"

#include "engine/core/LogSink.h"

#include <atomic>
#include <string>
#include <thread>

namespace engine {

namespace detail {

// Until an Engine claims it, the main thread is the one that ran static initialisation.
std::atomic<std::thread::id>& MainThreadId()
{
    static std::atomic<std::thread::id> id { std::this_thread::get_id() };
    return id;
}

void ClaimMainThread()
{
    MainThreadId().store(std::this_thread::get_id());
}

namespace {
[[maybe_unused]] const bool initialised = (MainThreadId(), true);
}

} // namespace detail

bool IsMainThread()
{
    return detail::MainThreadId().load(std::memory_order_relaxed) == std::this_thread::get_id();
}

bool CheckMainThread(std::string_view operation)
{
    if (IsMainThread())
        return true;
    LogSink::Error("[Engine] " + std::string(operation) + " called off the main thread; ignored");
    return false;
}

} // namespace engine
