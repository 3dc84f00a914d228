#include "link/FrameSendQueue.h"

#include <asio/experimental/as_tuple.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

namespace podium {

FrameSendQueue::FrameSendQueue(Strand strand)
    : _strand(std::move(strand))
    , _signal(_strand)
{
}

bool FrameSendQueue::Queue(std::vector<uint8_t> frame)
{
    if (!_open.load())
        return false;
    bool wake = false;
    {
        const std::lock_guard guard(_lock);
        _frames.push_back(std::move(frame));
        wake = !_wakePending;
        _wakePending = true;
    }
    return wake;
}

asio::awaitable<void> FrameSendQueue::WriteLoop(asio::ip::tcp::socket& socket)
{
    constexpr auto awaitable = asio::experimental::as_tuple(asio::use_awaitable);
    std::vector<std::vector<uint8_t>> batch;
    std::vector<asio::const_buffer> buffers;
    while (_open.load()) {
        batch.clear();
        {
            const std::lock_guard guard(_lock);
            batch.swap(_frames);
            // Cleared under the same lock that a sender tests, so a frame queued from now on wakes us.
            if (batch.empty())
                _wakePending = false;
        }
        if (batch.empty()) {
            _signal.expires_at(asio::steady_timer::time_point::max());
            co_await _signal.async_wait(awaitable);
            continue;
        }
        buffers.clear();
        for (const auto& frame : batch)
            buffers.emplace_back(asio::buffer(frame));
        auto [error, written] = co_await asio::async_write(socket, buffers, awaitable);
        (void)written;
        if (error)
            co_return;
    }
}

} // namespace podium
