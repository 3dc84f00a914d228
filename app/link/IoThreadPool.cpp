/*
 * Runs the handlers of one Asio context on a fixed set of threads. The constructor starts each
 * thread in Run, a work guard keeps them waiting while nothing is queued, and Stop drops that
 * guard before it joins them.
 */
#include "link/IoThreadPool.h"

#include "engine/core/ExceptionText.h"
#include "engine/core/LogSink.h"

#include <algorithm>
#include <cassert>
#include <exception>

namespace podium {

IoThreadPool::IoThreadPool(int32_t threadCount, std::string name)
    : _name(std::move(name))
    , _context(std::make_shared<asio::io_context>(std::max(threadCount, 1)))
    , _workGuard(std::make_unique<asio::executor_work_guard<asio::io_context::executor_type>>(
          _context->get_executor()))
{
    const int32_t count = std::max(threadCount, 1);
    _threads.reserve(static_cast<std::size_t>(count));
    for (int32_t index = 0; index < count; ++index)
        _threads.emplace_back([this] { Run(); });
    // Copied out because Stop empties _threads, while IsPoolThread may still be asked from other
    // threads.
    for (const auto& thread : _threads)
        _threadIds.push_back(thread.get_id());
}

IoThreadPool::~IoThreadPool()
{
    Stop();
}

void IoThreadPool::Stop()
{
    if (_stopped.exchange(true))
        return;
    assert(!IsPoolThread() && "an IoThreadPool cannot join itself");
    // Without this, run() would never return and the joins below would wait forever.
    _workGuard.reset();
    for (auto& thread : _threads) {
        if (thread.joinable())
            thread.join();
    }
    _threads.clear();
}

bool IoThreadPool::IsPoolThread() const
{
    const auto self = std::this_thread::get_id();
    return std::find(_threadIds.begin(), _threadIds.end(), self) != _threadIds.end();
}

void IoThreadPool::Run()
{
    // A handler's failure must not end the thread: it is logged and the context goes on.
    for (;;) {
        try {
            // A handler's exception does not stop the context, so run() can be called again
            // without restart().
            _context->run();
            return;
        } catch (...) {
            engine::LogSink::Error(
                "[" + _name + "] Unhandled failure on a link thread [" + engine::ExceptionText() + "]");
        }
    }
}

} // namespace podium
