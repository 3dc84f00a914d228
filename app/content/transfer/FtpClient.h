#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace podium {

// Uploads, downloads and deletes single files on an FTP server, each operation on a transfer thread of
// its own, with its progress and error reports handed to the main thread. There is no completion call:
// an operation's end shows as its last progress report, or as an error.
//
// The credentials go to the server only in the login exchange (never in a URL or a log line); TLS is
// used whenever the server offers it, and then its certificate must check out. A server path that
// holds CR, LF or NUL is refused, since it would end the FTP command early.
//
// Threads: the operations may be called from any thread; onProgress and onError run on the main thread
// (at the earliest in the next frame when called elsewhere). A running transfer is not waited for:
// the transfer layer's thread list joins it at exit.
class FtpClient {
public:
    // The chunk of an upload or download between two progress reports.
    static constexpr int32_t BUFFER_SIZE = 1048576;

    using ProgressHandler = std::function<void(int64_t size, int64_t cur, float progress)>;
    using ErrorHandler = std::function<void(const std::string& message)>;

    // The state one operation's thread works on: its command, address and credentials and the abort flag.
    struct Transfer;

    // The caller's handle on one operation.
    class FtpRequest {
    public:
        explicit FtpRequest(std::shared_ptr<Transfer> request);
        // Stops the transfer and forgets it; the operation then reports no error. Idempotent, any thread.
        void Abort();
        // False once aborted.
        bool HoldsRequest() const;

    private:
        friend class FtpClient;
        mutable std::mutex _lock;
        std::shared_ptr<Transfer> _request; // empty once aborted
    };

    struct ThreadData {
        std::shared_ptr<FtpRequest> ftpRequest;
        std::string localPath;
        ProgressHandler onProgress;
        ErrorHandler onError;
    };

    // server is the host, with ":port" when needed. Nothing is contacted until an operation starts.
    FtpClient(std::string server, std::string user, std::string password);

    // Stores the local file under serverPath (STOR).
    std::shared_ptr<FtpRequest> Upload(const std::string& localPath, const std::string& serverPath,
        ProgressHandler onProgress, ErrorHandler onError);
    // Fetches serverPath (SIZE, then RETR) into localPath, which appears, or is replaced, only once the
    // whole file has arrived.
    std::shared_ptr<FtpRequest> Download(const std::string& serverPath, const std::string& localPath,
        ProgressHandler onProgress, ErrorHandler onError);
    // Deletes serverPath (DELE).
    std::shared_ptr<FtpRequest> Delete(const std::string& serverPath, ErrorHandler onError);

    // The address an operation on serverPath names: "ftp://" + server + "/" + serverPath.
    std::string UriFor(const std::string& serverPath) const;

private:
    enum class Method : int32_t { Upload, Download, Delete };

    std::shared_ptr<ThreadData> CreateThreadData(Method method, const std::string& serverPath,
        const std::string& localPath, ProgressHandler onProgress, ErrorHandler onError);
    void Start(Method method, std::shared_ptr<ThreadData> data);

    // --- Set by the constructor, read-only afterwards.
    std::string _server;
    std::string _user;
    std::string _password;
};

} // namespace podium
