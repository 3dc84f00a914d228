#pragma once

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace podium {

// The outgoing side of one link connection: whole frames queued from any thread and written by one
// write loop on the connection's strand, in queue order, never interleaved. Several sends before the
// writer wakes cost one wake-up, and the writer then sends everything queued in one gathered write.
class FrameSendQueue {
public:
    using Strand = asio::strand<asio::io_context::executor_type>;

    explicit FrameSendQueue(Strand strand);

    // Any thread. Frames queued after Close are dropped. Returns true when the caller must post Wake
    // to the strand (holding its connection alive in that post).
    bool Queue(std::vector<uint8_t> frame);
    // On the strand: lets a waiting writer look at the queue again.
    void Wake() { _signal.cancel(); }

    // The write loop: runs on the strand until Close or a write failure.
    asio::awaitable<void> WriteLoop(asio::ip::tcp::socket& socket);

    // Any thread: stops accepting frames; the writer ends at its next Wake or write.
    void Close() { _open = false; }

private:
    // --- Set at construction.
    Strand _strand;
    // --- Owned by the strand.
    asio::steady_timer _signal;
    // --- Guarded by _lock.
    std::mutex _lock;
    std::vector<std::vector<uint8_t>> _frames;
    bool _wakePending { false };
    // --- Shared between threads.
    std::atomic<bool> _open { true };
};

} // namespace podium
