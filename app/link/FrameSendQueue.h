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

// The outgoing side of one link connection: whole frames queued from any thread, reaching the stream
// whole and in queue order, never interleaved. A frame for an idle connection is sent at once on the
// sender's own thread when the socket takes it whole without waiting (no hand-off to the link
// thread, which is what a round trip pays for); otherwise, and while a write is under way, frames
// wait in the queue for one gathered write on the connection's strand.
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

    // Lets senders write straight to the connected socket while no write is under way (any thread).
    void SetDirectSocket(int nativeHandle);
    // Any thread, and before the socket is closed: stops accepting frames and stops the direct writes;
    // a write under way finishes, nothing more starts.
    void Close();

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
    // The socket's descriptor while direct writes are allowed, -1 otherwise; cleared before the
    // socket closes, so a direct write never reaches a closed or reused descriptor.
    int _directHandle { -1 };
    // --- Shared between threads.
    std::atomic<bool> _open { true };
};

} // namespace podium
