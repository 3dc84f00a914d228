#pragma once

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace podium {

// A small fixed set of threads running one Asio context, shared by every socket of a link end (all
// peers of a server, all clients of a viewer), so the thread count does not grow with the peers.
//
// Owned by one owner (a server, a controller, a test), which calls Stop() on its own thread, never on
// one of the pool's threads. Objects that hold sockets keep context() alive through a shared pointer,
// so a socket may outlive the threads but never the context.
class IoThreadPool {
public:
    explicit IoThreadPool(int32_t threadCount, std::string name = "link");
    ~IoThreadPool();

    IoThreadPool(const IoThreadPool&) = delete;
    IoThreadPool& operator=(const IoThreadPool&) = delete;

    const std::shared_ptr<asio::io_context>& context() const { return _context; }
    asio::io_context::executor_type executor() const { return _context->get_executor(); }

    // Lets the threads end once every socket, timer and posted action of the context is finished, and
    // joins them. Callers close their sockets first; the pool does not cut pending work short, so a
    // closed socket's handlers still run and release what they hold.
    void Stop();
    bool isStopped() const { return _stopped.load(); }
    bool IsPoolThread() const;

private:
    void Run();

    // --- Set at construction, read-only afterwards.
    std::string _name;
    std::shared_ptr<asio::io_context> _context;
    // --- Owned by the owner's thread.
    std::unique_ptr<asio::executor_work_guard<asio::io_context::executor_type>> _workGuard;
    std::vector<std::jthread> _threads;
    // --- Set at construction, read-only afterwards (so any thread may ask IsPoolThread).
    std::vector<std::thread::id> _threadIds;
    // --- Shared between threads.
    std::atomic<bool> _stopped { false };
};

} // namespace podium
