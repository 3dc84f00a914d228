/*
 * Answers HTTP requests on a loopback port with whatever bytes a callback script returns. The
 * constructor binds and starts an accepting thread; each connection then gets a thread of its own,
 * which reads one request, records it, asks the script, sends the reply and closes. One mutex
 * guards the requests, the open connections and the release flag, and one condition variable wakes
 * both tests waiting for requests and replies held back until Release.
 */
#include "ScriptedHttpServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace podium::testing {

namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
        [](unsigned char character) { return static_cast<char>(std::tolower(character)); });
    return text;
}

std::string Trim(const std::string& text)
{
    size_t start = text.find_first_not_of(" \t\r\n");
    size_t end = text.find_last_not_of(" \t\r\n");
    return start == std::string::npos ? std::string() : text.substr(start, end - start + 1);
}

// send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a client that has
// already closed into an error return instead of a signal that would end the test process.
bool SendAll(int connection, const char* bytes, size_t count)
{
    while (count > 0) {
        const ssize_t sent = ::send(connection, bytes, count, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        bytes += sent;
        count -= static_cast<size_t>(sent);
    }
    return true;
}

} // namespace

// extraHeaders must be empty or end in a line break of its own, since the Connection header
// follows it directly.
ScriptedReply ScriptedReply::Make(
    int status, const std::string& reason, const std::string& body, const std::string& extraHeaders)
{
    ScriptedReply reply;
    reply.bytes = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: "
        + std::to_string(body.size()) + "\r\n" + extraHeaders + "Connection: close\r\n\r\n" + body;
    return reply;
}

ScriptedHttpServer::ScriptedHttpServer(Script script)
    : _script(std::move(script))
{
    _listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (_listener < 0)
        throw std::runtime_error("socket");
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(_listener, 64) != 0)
        throw std::runtime_error("bind");
    // The address asked for port 0, so the kernel chose one; getsockname reads which.
    socklen_t length = sizeof address;
    ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length);
    _port = ntohs(address.sin_port);
    _acceptor = std::thread([this] { AcceptLoop(); });
}

ScriptedHttpServer::~ScriptedHttpServer()
{
    // Set before the listener is shut down, so the accept loop, woken by the failing accept, sees
    // it and returns instead of trying again.
    _stopping = true;
    Release();
    ::shutdown(_listener, SHUT_RDWR);
    // Once the acceptor is joined, no worker can be added to the list walked below.
    _acceptor.join();
    {
        std::lock_guard lock(_mutex);
        for (int connection : _connections)
            ::shutdown(connection, SHUT_RDWR);
    }
    // Joined without the lock, because each worker takes it in Serve to remove its connection and
    // would otherwise block for good.
    for (auto& worker : _workers)
        worker.join();
    ::close(_listener);
}

uint16_t ScriptedHttpServer::UnusedPort()
{
    int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

std::vector<RecordedRequest> ScriptedHttpServer::Requests() const
{
    std::lock_guard lock(_mutex);
    return _requests;
}

// Requests are recorded before they are answered, so true does not mean that a reply has gone out.
// Those already there count; false means the bound passed.
bool ScriptedHttpServer::WaitForRequests(size_t count, std::chrono::milliseconds bound) const
{
    std::unique_lock lock(_mutex);
    return _changed.wait_for(lock, bound, [&] { return _requests.size() >= count; });
}

// Stays in force: replies that would wait later go straight through.
void ScriptedHttpServer::Release()
{
    std::lock_guard lock(_mutex);
    _released = true;
    _changed.notify_all();
}

void ScriptedHttpServer::AcceptLoop()
{
    for (;;) {
        const int connection = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            if (_stopping)
                return;
            continue;
        }
        std::lock_guard lock(_mutex);
        _connections.push_back(connection);
        _workers.emplace_back([this, connection] { Serve(connection); });
    }
}

void ScriptedHttpServer::Serve(int connection)
{
    Exchange(connection);
    {
        // Taken off the list before the close, as the kernel may reuse the number and the
        // destructor would then shut down a different socket.
        std::lock_guard lock(_mutex);
        _connections.erase(
            std::remove(_connections.begin(), _connections.end(), connection), _connections.end());
    }
    ::shutdown(connection, SHUT_RDWR);
    ::close(connection);
}

void ScriptedHttpServer::Exchange(int connection)
{
    std::string received;
    char buffer[65536];
    auto readMore = [&] {
        const ssize_t count = ::recv(connection, buffer, sizeof buffer, 0);
        if (count <= 0)
            return false;
        received.append(buffer, static_cast<size_t>(count));
        return true;
    };

    {
        size_t headerEnd;
        while ((headerEnd = received.find("\r\n\r\n")) == std::string::npos) {
            if (!readMore())
                return;
        }
        RecordedRequest request;
        const std::string head = received.substr(0, headerEnd);
        size_t lineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineEnd);
        const size_t firstSpace = requestLine.find(' ');
        const size_t secondSpace = requestLine.find(' ', firstSpace + 1);
        request.method = requestLine.substr(0, firstSpace);
        // In "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 2 characters from
        // 4.
        request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
        while (lineEnd != std::string::npos) {
            const size_t next = head.find("\r\n", lineEnd + 2);
            const std::string line = head.substr(
                lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
            const size_t colon = line.find(':');
            // Names are stored in lower case and a repeated header replaces the earlier one; a
            // line without a colon is skipped.
            if (colon != std::string::npos)
                request.headers[Lower(Trim(line.substr(0, colon)))] = Trim(line.substr(colon + 1));
            lineEnd = next;
        }
        const size_t bodyLength
            = request.headers.count("content-length") ? std::stoull(request.headers["content-length"]) : 0;
        while (received.size() < headerEnd + 4 + bodyLength) {
            if (!readMore())
                return;
        }
        request.body = received.substr(headerEnd + 4, bodyLength);
        request.raw = received.substr(0, headerEnd + 4 + bodyLength);
        received.erase(0, headerEnd + 4 + bodyLength);

        int index;
        {
            std::lock_guard lock(_mutex);
            index = static_cast<int>(_requests.size());
            _requests.push_back(request);
            _changed.notify_all();
        }
        // Called without the lock, so scripts for several connections may run at once and must
        // guard their own state. The index counts from 0 in order of recording.
        const ScriptedReply reply = _script(request, index);
        if (reply.waitForRelease) {
            std::unique_lock lock(_mutex);
            _changed.wait(lock, [this] { return _released || _stopping.load(); });
        }
        // A cutAfter below the reply's size sends a truncated reply, and the connection then
        // closes unless hold keeps it open.
        const size_t count = std::min(reply.cutAfter, reply.bytes.size());
        SendAll(connection, reply.bytes.data(), count);
        if (reply.hold) {
            std::unique_lock lock(_mutex);
            _changed.wait(lock, [this] { return _released || _stopping.load(); });
        }
        return;
    }
}

} // namespace podium::testing
