#pragma once

#include <asio/ip/tcp.hpp>
#include <asio/strand.hpp>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace podium {

// The outgoing side of one link connection: whole frames queued from any thread and written on the
// connection's strand, in queue order, one gathered write at a time, so frames never interleave. A
// send to an idle connection starts a write at once; sends that arrive while a write is under way
// join the next one.
class FrameSendQueue {
public:
    using Strand = asio::strand<asio::io_context::executor_type>;

    explicit FrameSendQueue(Strand strand);

    // Any thread. Returns true when nobody is writing: the caller then posts Write to the strand
    // (holding its connection alive in that post). Frames queued after Close are dropped.
    bool Queue(std::vector<uint8_t> frame);

    // On the strand: writes what is queued, and goes on until the queue is empty. keepAlive is held
    // until the write completes; onFailure runs once, on the strand, when a write fails.
    void Write(
        asio::ip::tcp::socket& socket, std::shared_ptr<void> keepAlive, std::function<void()> onFailure);

    // Any thread: stops accepting frames; a write under way finishes, nothing more starts.
    void Close() { _open = false; }

private:
    // --- Set at construction.
    Strand _strand;
    // --- Owned by the strand.
    std::vector<std::vector<uint8_t>> _inFlight;
    std::vector<asio::const_buffer> _buffers;
    bool _writing { false };
    // --- Guarded by _lock.
    std::mutex _lock;
    std::vector<std::vector<uint8_t>> _frames;
    bool _writerAwake { false };
    // --- Shared between threads.
    std::atomic<bool> _open { true };
};

} // namespace podium
