/*
 * Carries out single FTP uploads, downloads and deletes through libcurl, each on a thread started
 * by HttpRequestThreads. A public call packs its arguments into a ThreadData and a Transfer, and
 * Start gives both to the thread, where a Run function opens a curl handle, attaches callbacks and
 * blocks in Perform. Failures rise as exceptions to the thread body in Start, which logs them and
 * posts the text to onError on the main thread; success has no report of its own. Stopping is
 * cooperative: Abort sets a flag in the shared Transfer, and the libcurl callbacks poll it.
 */
#include "content/transfer/FtpClient.h"

#include "content/transfer/HttpRequestThreads.h"
#include "engine/core/ExceptionText.h"
#include "engine/core/LogSink.h"
#include "foundation/ThreadDispatcher.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <curl/curl.h>
#include <filesystem>
#include <fmt/format.h>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace podium {

// Holds copies of all the connection data, so the thread never reads the FtpClient that started
// it. The request and the thread share one instance; after it is filled in, only `aborted`
// changes, and it is atomic because Abort may run on another thread.
struct FtpClient::Transfer {
    std::string uri; // as the log shows it
    std::string serverPath;
    std::string server;
    std::string user;
    std::string password;
    std::atomic<bool> aborted { false };
};

namespace {

constexpr long ConnectTimeoutSeconds = 30;
// A transfer that moves less than one byte a second for two minutes is taken as a dead link.
constexpr long LowSpeedLimitBytes = 1;
constexpr long LowSpeedTimeSeconds = 120;

// A failure of one operation, carrying the message that onError receives.
class FtpFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Only ASCII ranges count, whatever the locale. The bytes of a non-ASCII UTF-8 character are 0x80
// or higher, so EncodePath escapes each of them.
bool IsUnreserved(unsigned char character)
{
    return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z')
        || (character >= '0' && character <= '9') || character == '-' || character == '.' || character == '_'
        || character == '~';
}

// The path as a URL path: the separators stay, every other byte that a URL gives a meaning to (space,
// '%', '#', '?', ';') is escaped, so libcurl hands the server exactly the name it was given.
std::string EncodePath(const std::string& path)
{
    std::string encoded;
    encoded.reserve(path.size());
    for (const char character : path) {
        // Without the cast, a byte such as 0xC3 would be negative where char is signed and would
        // not format as two hex digits. Example: "a b%.txt" becomes "a%20b%25.txt".
        const auto byte = static_cast<unsigned char>(character);
        if (IsUnreserved(byte) || byte == '/')
            encoded += character;
        else
            encoded += fmt::format("%{:02X}", byte);
    }
    return encoded;
}

// A path with CR or LF would end the command line early and let the rest pass as a command of its own.
bool IsSafeServerPath(const std::string& path)
{
    // The length 3 is needed: built from the literal alone, the view would end at the NUL and a
    // NUL in the path would go unnoticed.
    return path.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

// The URI fit for one log line.
std::string Printable(const std::string& text)
{
    std::string printable;
    printable.reserve(text.size());
    for (const char character : text) {
        if (character == '\r')
            printable += "\\r";
        else if (character == '\n')
            printable += "\\n";
        else if (character == '\0')
            printable += "\\0";
        else
            printable += character;
    }
    return printable;
}

using CurlHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using CurlList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// What the callbacks of one libcurl exchange share.
struct Exchange {
    // Not owned. It must be set before OpenHandle, which reads the login from it, and the thread
    // body in Start keeps the Transfer alive for the whole operation.
    FtpClient::Transfer* transfer { nullptr };
    // libcurl writes its error text here through a stored pointer, so an Exchange must stay in
    // place and outlive its handle. The Run functions declare the exchange before the handle,
    // which therefore is destroyed first. It starts zeroed so that Perform can tell whether any
    // text arrived.
    char errorBuffer[CURL_ERROR_SIZE] {};
    // The server's last refusal (a 4xx or 5xx reply) since the login began, which says best what went
    // wrong. Earlier ones only answer the TLS offer of a server without TLS.
    std::string serverRefusal;
    bool loginStarted { false };
    // A local failure inside a callback (a file that cannot be read or written).
    std::string localError;

    bool IsStopped() const { return transfer->aborted.load() || HttpRequestThreads::IsShuttingDown(); }
};

bool StartsWith(const std::string& line, std::string_view start)
{
    // A line shorter than `start` compares as unequal and does not throw, since position 0 is
    // valid even in an empty string.
    return line.compare(0, start.size(), start) == 0;
}

// Receives the control connection's replies one line at a time, not NUL-terminated, hence the
// explicit length. Example: a "500" reply to the TLS offer comes before loginStarted is set and is
// ignored; a later "530 Login incorrect" sets the flag and is stored by the second check in the
// same call, so the order of the two checks matters.
size_t OnReplyLine(char* buffer, size_t size, size_t count, void* user)
{
    auto& exchange = *static_cast<Exchange*>(user);
    const size_t length = size * count;
    std::string line(buffer, length);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    // The answer to USER: a password request, a login without one, or a refusal of the user.
    if (StartsWith(line, "331") || StartsWith(line, "230") || StartsWith(line, "232")
        || StartsWith(line, "530"))
        exchange.loginStarted = true;
    if (exchange.loginStarted && line.size() >= 3 && (line[0] == '4' || line[0] == '5'))
        exchange.serverRefusal = line;
    // Any other return value would make libcurl fail the exchange.
    return length;
}

// Replies that libcurl passes on as data (the size of a file asked for without its content).
size_t DiscardData(char*, size_t size, size_t count, void*)
{
    // Claiming all bytes keeps the exchange going. With no write function set, libcurl would print
    // the data to standard output.
    return size * count;
}

// A nonzero result makes libcurl end the exchange. It calls this about once a second even while no
// data moves, so an abort is noticed on a silent connection too.
int OnProgressCheck(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<Exchange*>(user)->IsStopped() ? 1 : 0;
}

// Sets what all three operations share; the caller adds its own options afterwards, and
// RunDownload replaces the write function. libcurl copies string options, so `url` may be a
// temporary, but it keeps the bare pointers to `exchange` and its error buffer.
CurlHandle OpenHandle(Exchange& exchange, const std::string& url)
{
    EnsureCurlInitialized();
    CurlHandle handle(curl_easy_init(), &curl_easy_cleanup);
    if (!handle)
        throw FtpFailure("Cannot create an FTP transfer");
    CURL* curl = handle.get();
    const auto& transfer = *exchange.transfer;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_USERNAME, transfer.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, transfer.password.c_str());
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    curl_easy_setopt(curl, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
    // One control connection per operation, closed when it ends.
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
    // The whole path goes with the command, as given, with no change of directory on the way.
    curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    // Binary mode: the bytes arrive unchanged, with no line-end conversion.
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
    // Keeps libcurl from using signals for timeouts, which does not work with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, ConnectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, LowSpeedLimitBytes);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, LowSpeedTimeSeconds);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, exchange.errorBuffer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnReplyLine);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, DiscardData);
    // Progress calls are off by default; without this line OnProgressCheck would never run.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgressCheck);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &exchange);
    return handle;
}

// Blocks until the exchange ends and turns a failure into one FtpFailure, choosing the most
// telling cause first. A transfer that completes before a stop is noticed counts as a success.
void Perform(Exchange& exchange, CURL* curl)
{
    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK)
        return;
    // A stop and a local error both reach libcurl as a callback that gave up, so they are checked
    // before its own text, which would name only the callback.
    if (exchange.IsStopped())
        throw FtpFailure("The transfer was aborted");
    if (!exchange.localError.empty())
        throw FtpFailure(exchange.localError);
    if (!exchange.serverRefusal.empty())
        throw FtpFailure(exchange.serverRefusal);
    // libcurl does not fill the buffer for every error, hence the general text for the code as a
    // fallback.
    throw FtpFailure(exchange.errorBuffer[0] ? exchange.errorBuffer : curl_easy_strerror(code));
}

// Runs on the transfer thread; the posted call holds its own reference to `data`, so the handler
// still exists when the main thread gets to it.
void PostProgress(const std::shared_ptr<FtpClient::ThreadData>& data, int64_t size, int64_t cur)
{
    if (!data->onProgress)
        return;
    // A size of 0 means unknown or empty and gives 0 instead of a division by zero. Example: 50 of
    // 200 bytes gives 0.25.
    const float progress = size > 0 ? static_cast<float>(cur) / static_cast<float>(size) : 0.0f;
    ThreadDispatcher::RunOnMainThread(
        [data, size, cur, progress] { data->onProgress(size, cur, progress); }, /*addIfAppPaused=*/true);
}

// Reads errno, so call it straight after the operation that failed, before another library call
// can change it.
std::string SystemError(const std::string& action, const std::string& path)
{
    return action + " " + path + " [" + std::strerror(errno) + "]";
}

// unique_ptr skips the deleter for a null pointer, so fclose never receives one. The result of
// fclose is lost here, which is why RunDownload closes its finished file itself.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// --- Upload.

struct UploadExchange : Exchange {
    std::shared_ptr<FtpClient::ThreadData> data;
    File source;
    int64_t sourceSize { 0 };
    int64_t position { 0 };
    // Keeps its full size throughout; chunkLength says how many bytes the last read filled and
    // chunkOffset how many of them libcurl has taken. Both start at 0, and their being equal is
    // the signal to read again.
    std::vector<char> chunk;
    size_t chunkLength { 0 };
    size_t chunkOffset { 0 };
};

// Feeds libcurl from the chunk, which may take several calls to empty. Example: with 100000 bytes
// in the chunk and room for 65536, the first call hands over 65536 and the second 34464, and only
// the second posts progress. An empty file ends at the first read, without a progress report.
size_t OnUploadRead(char* buffer, size_t size, size_t count, void* user)
{
    auto& upload = *static_cast<UploadExchange*>(user);
    // Returning 0 here would tell libcurl that the file had ended, so a stop needs the abort code.
    if (upload.IsStopped())
        return CURL_READFUNC_ABORT;
    if (upload.chunkOffset == upload.chunkLength) {
        upload.chunkLength = std::fread(upload.chunk.data(), 1, upload.chunk.size(), upload.source.get());
        upload.chunkOffset = 0;
        // fread gives 0 both at the end of the file and on an error; only ferror tells them apart,
        // and only a true end may return 0.
        if (upload.chunkLength == 0) {
            if (!std::ferror(upload.source.get()))
                return 0;
            upload.localError = SystemError("Cannot read", upload.data->localPath);
            return CURL_READFUNC_ABORT;
        }
    }
    const size_t handed = std::min(size * count, upload.chunkLength - upload.chunkOffset);
    std::memcpy(buffer, upload.chunk.data() + upload.chunkOffset, handed);
    upload.chunkOffset += handed;
    upload.position += static_cast<int64_t>(handed);
    // A chunk counts once all of it is handed to the data connection.
    if (upload.chunkOffset == upload.chunkLength)
        PostProgress(upload.data, upload.sourceSize, upload.position);
    return handed;
}

void RunUpload(FtpClient::Transfer& transfer, const std::shared_ptr<FtpClient::ThreadData>& data)
{
    UploadExchange upload;
    upload.transfer = &transfer;
    upload.data = data;
    upload.chunk.resize(FtpClient::BUFFER_SIZE);
    // Opened before any connection is made, so a missing local file fails without contacting the
    // server.
    upload.source.reset(std::fopen(data->localPath.c_str(), "rb"));
    if (!upload.source)
        throw FtpFailure(SystemError("Cannot open", data->localPath));
    std::error_code sizeError;
    upload.sourceSize = static_cast<int64_t>(std::filesystem::file_size(data->localPath, sizeError));
    if (sizeError)
        throw FtpFailure("Cannot read the size of " + data->localPath + " [" + sizeError.message() + "]");

    // A serverPath that starts with '/' yields a double slash after the host, which libcurl takes
    // as a path from the server's root; otherwise the path is relative to the login directory.
    auto handle = OpenHandle(upload, "ftp://" + transfer.server + "/" + EncodePath(transfer.serverPath));
    CURL* curl = handle.get();
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(upload.sourceSize));
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, OnUploadRead);
    // Passed as UploadExchange*, the type OnUploadRead casts back to. The header and progress
    // callbacks were given an Exchange* and cast to that; each pair must keep matching.
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    Perform(upload, curl);
}

// --- Download.

struct DownloadExchange : Exchange {
    std::shared_ptr<FtpClient::ThreadData> data;
    std::filesystem::path partPath;
    File target;
    int64_t size { 0 };
    int64_t written { 0 };
    std::vector<char> chunk;

    // Opens the partial file on first need and does nothing on later calls. Mode "wb" empties a
    // leftover from an earlier run.
    bool OpenTarget()
    {
        if (target)
            return true;
        target.reset(std::fopen(partPath.c_str(), "wb"));
        if (!target)
            localError = SystemError("Cannot create", partPath.string());
        return static_cast<bool>(target);
    }

    // Writes the collected bytes and reports progress. On failure it leaves the reason in
    // localError and returns false. The file is opened before the check for an empty chunk, so the
    // final call creates it even when no data came. clear() keeps the capacity for the next round.
    bool FlushChunk()
    {
        if (!OpenTarget())
            return false;
        if (chunk.empty())
            return true;
        if (std::fwrite(chunk.data(), 1, chunk.size(), target.get()) != chunk.size()) {
            localError = SystemError("Cannot write", partPath.string());
            return false;
        }
        written += static_cast<int64_t>(chunk.size());
        chunk.clear();
        PostProgress(data, size, written);
        return true;
    }
};

// Gathers the incoming pieces into chunks of BUFFER_SIZE. Example: with room for 100 bytes and 250
// arriving, the first pass takes 100 and flushes, the second keeps 150 for later. A full chunk is
// flushed at once, so `room` is never 0 and the loop always advances. Returning 0 makes libcurl
// fail the transfer, and Perform then finds the cause.
size_t OnDownloadData(char* buffer, size_t size, size_t count, void* user)
{
    auto& download = *static_cast<DownloadExchange*>(user);
    if (download.IsStopped())
        return 0;
    const size_t length = size * count;
    size_t taken = 0;
    while (taken < length) {
        const size_t room = FtpClient::BUFFER_SIZE - download.chunk.size();
        const size_t part = std::min(room, length - taken);
        download.chunk.insert(download.chunk.end(), buffer + taken, buffer + taken + part);
        taken += part;
        if (download.chunk.size() == FtpClient::BUFFER_SIZE && !download.FlushChunk())
            return 0;
    }
    return length;
}

// Uses two exchanges, one for the size and one for the content. The data goes to localPath +
// ".part", and localPath itself is touched only by the final rename.
void RunDownload(FtpClient::Transfer& transfer, const std::shared_ptr<FtpClient::ThreadData>& data)
{
    const std::string url = "ftp://" + transfer.server + "/" + EncodePath(transfer.serverPath);
    DownloadExchange download;
    download.transfer = &transfer;
    download.data = data;
    download.partPath = data->localPath + ".part";
    {
        // A separate Exchange keeps this step's login state and refusals out of the real download.
        // The block ends the first handle before the second one is opened.
        Exchange sizeExchange;
        sizeExchange.transfer = &transfer;
        auto sizeHandle = OpenHandle(sizeExchange, url);
        curl_easy_setopt(sizeHandle.get(), CURLOPT_NOBODY, 1L);
        Perform(sizeExchange, sizeHandle.get());
        curl_off_t length = -1;
        curl_easy_getinfo(sizeHandle.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        // libcurl reports -1 when the server gives no size; it becomes 0, and progress then stays
        // at 0 while the byte count still grows.
        download.size = length > 0 ? static_cast<int64_t>(length) : 0;
    }

    download.chunk.reserve(FtpClient::BUFFER_SIZE);
    auto handle = OpenHandle(download, url);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, OnDownloadData);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &download);
    try {
        Perform(download, handle.get());
        // An empty file is still a file: it is created even though no data arrived.
        if (!download.FlushChunk())
            throw FtpFailure(download.localError);
        // Closed by hand because buffered bytes may fail to reach the disk only now, and the
        // rename must not follow such a failure. release() stops the deleter from closing the file
        // a second time.
        const bool closed = std::fclose(download.target.release()) == 0;
        if (!closed)
            throw FtpFailure(SystemError("Cannot write", download.partPath.string()));
        std::error_code renameError;
        std::filesystem::rename(download.partPath, data->localPath, renameError);
        if (renameError)
            throw FtpFailure("Cannot replace " + data->localPath + " [" + renameError.message() + "]");
    } catch (...) {
        // The file is closed first because Windows normally refuses to remove an open one. After a
        // failed close or rename the pointer is already empty and this does nothing.
        download.target.reset();
        std::error_code ignored; // the failure being reported matters more than the leftover
        std::filesystem::remove(download.partPath, ignored);
        throw;
    }
}

// --- Delete.

void RunDelete(FtpClient::Transfer& transfer)
{
    Exchange exchange;
    exchange.transfer = &transfer;
    // The path travels in the command itself, after the login, with nothing transferred.
    auto handle = OpenHandle(exchange, "ftp://" + transfer.server + "/");
    // The path goes out as given, not URL-escaped, so the line-break check in Start has to come
    // first. libcurl keeps only a pointer to the list, which must therefore live until Perform
    // returns.
    CurlList commands(
        curl_slist_append(nullptr, ("DELE " + transfer.serverPath).c_str()), &curl_slist_free_all);
    if (!commands)
        throw FtpFailure("Cannot prepare the delete command");
    curl_easy_setopt(handle.get(), CURLOPT_NOBODY, 1L);
    // A refused command fails the exchange: a "550 No such file" reply is stored by OnReplyLine
    // and becomes the message that Perform throws.
    curl_easy_setopt(handle.get(), CURLOPT_QUOTE, commands.get());
    Perform(exchange, handle.get());
}

} // namespace

FtpClient::FtpRequest::FtpRequest(std::shared_ptr<Transfer> request)
    : _request(std::move(request))
{
}

// Returns at once without waiting for the thread, which sees the flag at its next callback. The
// emptied _request marks the operation as aborted, and a second call does nothing.
void FtpClient::FtpRequest::Abort()
{
    std::lock_guard guard(_lock);
    if (!_request)
        return;
    _request->aborted = true;
    _request.reset();
}

// Tells whether Abort has been called, not whether the operation still runs: the thread body
// leaves the request in place when it finishes.
bool FtpClient::FtpRequest::HoldsRequest() const
{
    std::lock_guard guard(_lock);
    return static_cast<bool>(_request);
}

FtpClient::FtpClient(std::string server, std::string user, std::string password)
    : _server(std::move(server))
    , _user(std::move(user))
    , _password(std::move(password))
{
}

// The path is left unescaped here. The thread uses this text for the log, while the Run functions
// build their own escaped URL.
std::string FtpClient::UriFor(const std::string& serverPath) const
{
    return "ftp://" + _server + "/" + serverPath;
}

std::shared_ptr<FtpClient::FtpRequest> FtpClient::Upload(const std::string& localPath,
    const std::string& serverPath, ProgressHandler onProgress, ErrorHandler onError)
{
    auto data
        = CreateThreadData(Method::Upload, serverPath, localPath, std::move(onProgress), std::move(onError));
    Start(Method::Upload, data);
    // Start receives its own copy of the pointer, so `data` is still valid here.
    return data->ftpRequest;
}

std::shared_ptr<FtpClient::FtpRequest> FtpClient::Download(const std::string& serverPath,
    const std::string& localPath, ProgressHandler onProgress, ErrorHandler onError)
{
    auto data = CreateThreadData(
        Method::Download, serverPath, localPath, std::move(onProgress), std::move(onError));
    Start(Method::Download, data);
    return data->ftpRequest;
}

std::shared_ptr<FtpClient::FtpRequest> FtpClient::Delete(const std::string& serverPath, ErrorHandler onError)
{
    auto data = CreateThreadData(Method::Delete, serverPath, {}, nullptr, std::move(onError));
    Start(Method::Delete, data);
    return data->ftpRequest;
}

// Copies the login and the paths, so the operation does not depend on the client or the caller's
// strings afterwards. The request and the thread will share the one Transfer made here.
std::shared_ptr<FtpClient::ThreadData> FtpClient::CreateThreadData(Method, const std::string& serverPath,
    const std::string& localPath, ProgressHandler onProgress, ErrorHandler onError)
{
    auto transfer = std::make_shared<Transfer>();
    transfer->uri = UriFor(serverPath);
    transfer->serverPath = serverPath;
    transfer->server = _server;
    transfer->user = _user;
    transfer->password = _password;
    auto data = std::make_shared<ThreadData>();
    data->ftpRequest = std::make_shared<FtpRequest>(transfer);
    data->localPath = localPath;
    data->onProgress = std::move(onProgress);
    data->onError = std::move(onError);
    return data;
}

void FtpClient::Start(Method method, std::shared_ptr<ThreadData> data)
{
    // The thread keeps its own hold on the transfer: an abort makes the request forget it, not free it.
    std::shared_ptr<Transfer> transfer;
    {
        std::lock_guard guard(data->ftpRequest->_lock);
        transfer = data->ftpRequest->_request;
    }
    HttpRequestThreads::Start("FtpClient", [method, data = std::move(data), transfer = std::move(transfer)] {
        std::string message;
        try {
            // Checked on the thread, not in the public calls, so that a bad path is logged and
            // reported to onError like any other failure.
            if (!IsSafeServerPath(transfer->serverPath))
                throw FtpFailure("The server path contains a line break or a NUL character");
            switch (method) {
            case Method::Upload:
                RunUpload(*transfer, data);
                // Success leaves the thread body here; the code after the try block is reached
                // only through the catch.
                return;
            case Method::Download:
                RunDownload(*transfer, data);
                return;
            case Method::Delete:
                RunDelete(*transfer);
                return;
            }
            return;
        } catch (...) {
            message = engine::ExceptionText();
        }
        // An aborted operation (or one stopped because the process ends) fails by design: not reported.
        if (!data->ftpRequest->HoldsRequest() || HttpRequestThreads::IsShuttingDown())
            return;
        const std::string uri = Printable(transfer->uri);
        switch (method) {
        case Method::Upload:
            // An upload is logged by its local path, the other two operations by their server URI.
            engine::LogSink::Error(
                "[FtpClient] Error uploading file [" + Printable(data->localPath) + "] [" + message + "]");
            break;
        case Method::Download:
            engine::LogSink::Error(
                fmt::format("[FtpClient] Error downloading file [{0}] [{1}]", uri, message));
            break;
        case Method::Delete:
            engine::LogSink::Error(fmt::format("[FtpClient] Error deleting file [{0}] [{1}]", uri, message));
            break;
        }
        if (data->onError)
            ThreadDispatcher::RunOnMainThread(
                [data, message] { data->onError(message); }, /*addIfAppPaused=*/true);
    });
}

} // namespace podium
