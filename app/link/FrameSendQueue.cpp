#include "link/FrameSendQueue.h"

#include <asio/bind_executor.hpp>
#include <asio/write.hpp>
#include <sys/socket.h>

namespace podium {

FrameSendQueue::FrameSendQueue(Strand strand)
    : _strand(std::move(strand))
{
}

bool FrameSendQueue::Queue(std::vector<uint8_t> frame)
{
    if (!_open.load())
        return false;
    const std::lock_guard guard(_lock);
    if (_writerAwake) {
        _frames.push_back(std::move(frame));
        return false;
    }
    std::size_t sent = 0;
    if (_directHandle >= 0) {
        // Nothing is queued or being written (the writer is not awake), so this frame is next in order.
        const auto result = ::send(_directHandle, frame.data(), frame.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (result > 0)
            sent = static_cast<std::size_t>(result);
        if (sent == frame.size())
            return false;
    }
    // What the socket did not take now goes through the writer, which also reports a broken socket.
    frame.erase(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(sent));
    _frames.push_back(std::move(frame));
    _writerAwake = true;
    return true;
}

void FrameSendQueue::SetDirectSocket(int nativeHandle)
{
    const std::lock_guard guard(_lock);
    _directHandle = _open.load() ? nativeHandle : -1;
}

void FrameSendQueue::Close()
{
    _open = false;
    const std::lock_guard guard(_lock);
    _directHandle = -1;
}

void FrameSendQueue::Write(
    asio::ip::tcp::socket& socket, std::shared_ptr<void> keepAlive, std::function<void()> onFailure)
{
    if (_writing || !_open.load())
        return; // The write under way looks at the queue again when it completes.
    _inFlight.clear();
    {
        const std::lock_guard guard(_lock);
        _inFlight.swap(_frames);
        // Cleared under the lock a sender tests, so a frame queued from now on starts a new write.
        if (_inFlight.empty()) {
            _writerAwake = false;
            return;
        }
    }
    _buffers.clear();
    for (const auto& frame : _inFlight)
        _buffers.emplace_back(asio::buffer(frame));
    _writing = true;
    asio::async_write(socket, _buffers,
        asio::bind_executor(_strand,
            [this, &socket, keepAlive = std::move(keepAlive), onFailure = std::move(onFailure)](
                std::error_code error, std::size_t) mutable {
                _writing = false;
                if (error) {
                    _open = false;
                    onFailure();
                    return;
                }
                Write(socket, std::move(keepAlive), std::move(onFailure));
            }));
}

} // namespace podium
