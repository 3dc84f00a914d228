#pragma once

// An HTTP server on 127.0.0.1 for the transfer tests: it records every request's bytes and answers with
// whatever the test scripts, including answers cut short, held open, or no answer at all.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace podium::testing {

struct RecordedRequest {
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
    std::string raw; // every byte of the request as it arrived

    std::string Header(const std::string& lowerCaseName) const
    {
        auto found = headers.find(lowerCaseName);
        return found == headers.end() ? std::string() : found->second;
    }
};

struct ScriptedReply {
    std::string bytes; // the whole answer as it goes on the wire
    // Send only this many bytes of it, then close the connection (a body cut short).
    size_t cutAfter = SIZE_MAX;
    // After sending (the cut part of) the answer, keep the connection open until Release() or the end.
    bool hold = false;
    // Send nothing until Release() (or the end), then the answer: a server that is slow to start.
    bool waitForRelease = false;

    // A complete answer with Content-Length and the given extra header lines ("Name: value\r\n").
    static ScriptedReply Make(
        int status, const std::string& reason, const std::string& body, const std::string& extraHeaders = "");
};

class ScriptedHttpServer {
public:
    using Script = std::function<ScriptedReply(const RecordedRequest& request, int index)>;

    explicit ScriptedHttpServer(Script script);
    ~ScriptedHttpServer();

    uint16_t port() const { return _port; }
    std::string Url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(_port) + path;
    }

    std::vector<RecordedRequest> Requests() const;
    // Waits, with a bound, until count requests have arrived.
    bool WaitForRequests(size_t count, std::chrono::milliseconds bound = std::chrono::seconds(10)) const;
    // Lets held answers end (their connections close).
    void Release();

    // A port on 127.0.0.1 where nothing listens.
    static uint16_t UnusedPort();

private:
    void AcceptLoop();
    void Serve(int connection);
    void Exchange(int connection);

    Script _script;
    int _listener { -1 };
    uint16_t _port { 0 };
    std::atomic<bool> _stopping { false };
    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    std::vector<RecordedRequest> _requests;
    std::vector<int> _connections;
    bool _released { false };
    std::vector<std::thread> _workers;
    std::thread _acceptor;
};

} // namespace podium::testing
