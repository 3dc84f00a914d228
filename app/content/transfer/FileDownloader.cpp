#include "content/transfer/FileDownloader.h"

#include "content/transfer/HttpRequest.h"
#include "content/transfer/HttpRequestSession.h"
#include "foundation/Events.h"
#include "foundation/Log.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace podium {

namespace {

constexpr double SpeedUnitBytes = 1048576.0;
constexpr auto SpeedReportInterval = std::chrono::milliseconds(1000);
constexpr auto LockWait = std::chrono::milliseconds(2000);

std::string SystemError(const std::string& what, const std::string& path)
{
    return what + " [" + path + "]: " + std::strerror(errno);
}

// The partial file, locked exclusively for as long as this download writes it, so that a second
// download of the same file fails instead of interleaving its bytes.
class PartialFile {
public:
    PartialFile(std::string path, const std::stop_token& token)
        : _path(std::move(path))
    {
        _descriptor = ::open(_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (_descriptor < 0)
            throw std::runtime_error(SystemError("Cannot open the partial file", _path));
        // An aborted download of the same file may still be closing it: give it a moment.
        const auto deadline = std::chrono::steady_clock::now() + LockWait;
        while (::flock(_descriptor, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline
                || token.stop_requested()) {
                ::close(_descriptor);
                _descriptor = -1;
                throw std::runtime_error(
                    "The partial file [" + _path + "] is being written by another download");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~PartialFile() { Close(); }

    // Unlocks and closes the file, first removing it when it is empty and was not moved. Called before a
    // completion is reported, so the caller finds the files as they will stay.
    void Close()
    {
        if (_descriptor < 0)
            return;
        // An empty partial file holds nothing worth resuming: leave no trace of a failed attempt.
        struct stat status { };
        if (!_renamed && ::fstat(_descriptor, &status) == 0 && status.st_size == 0)
            ::unlink(_path.c_str());
        ::close(_descriptor);
        _descriptor = -1;
    }
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    int64_t Length() const
    {
        struct stat status { };
        if (::fstat(_descriptor, &status) != 0)
            throw std::runtime_error(SystemError("Cannot read the partial file's length", _path));
        return status.st_size;
    }
    void Truncate()
    {
        if (::ftruncate(_descriptor, 0) != 0)
            throw std::runtime_error(SystemError("Cannot empty the partial file", _path));
    }
    void Write(const char* bytes, size_t count)
    {
        while (count > 0) {
            const ssize_t written = ::write(_descriptor, bytes, count);
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                throw std::runtime_error(SystemError("Cannot write the partial file", _path));
            }
            bytes += written;
            count -= static_cast<size_t>(written);
        }
    }
    // Replaces target in one step, so readers see either the old file or the complete new one.
    void MoveTo(const std::string& target)
    {
        if (::rename(_path.c_str(), target.c_str()) != 0)
            throw std::runtime_error(SystemError("Cannot move the downloaded file to", target));
        _renamed = true;
    }

private:
    std::string _path;
    int _descriptor { -1 };
    bool _renamed { false };
};

bool ContentRangeStartsAt(const std::optional<std::string>& contentRange, int64_t offset)
{
    if (!contentRange)
        return false;
    const std::string expected = "bytes " + std::to_string(offset) + "-";
    return contentRange->rfind(expected, 0) == 0;
}

std::optional<int64_t> ParseLength(const std::optional<std::string>& text)
{
    if (!text || text->empty())
        return std::nullopt;
    int64_t value = 0;
    for (char character : *text) {
        if (character < '0' || character > '9')
            return std::nullopt;
        if (value > (INT64_MAX - 9) / 10)
            return std::nullopt;
        value = value * 10 + (character - '0');
    }
    return value;
}

} // namespace

bool FileDownloader::isDownloading() const
{
    std::lock_guard lock(_mutex);
    return _isDownloading;
}

void FileDownloader::Download(const std::string& url, const std::string& savePath, bool canResume)
{
    std::lock_guard lock(_mutex);
    if (_isDownloading)
        return;
    _isDownloading = true;
    _cancellationToken.emplace();
    auto token = _cancellationToken->get_token();
    auto self = shared_from_this();
    _downloadThread = HttpRequestThreads::Start("FileDownloader",
        [self, url, savePath, canResume, token] { self->DownloadThread(url, savePath, canResume, token); },
        // Whatever escapes the download (a handler that throws) still ends it and reports the failure.
        [self, token](const std::string& failure) {
            if (!token.stop_requested() && self->onComplete)
                self->onComplete(HttpRequestCompleteStatus::Error, failure);
            self->EndDownload(token);
        });
}

void FileDownloader::Abort()
{
    if (Log::canInfo)
        Log::Info("[FileDownloader] Abort");
    std::shared_ptr<HttpRequestThreads::Handle> thread;
    {
        std::lock_guard lock(_mutex);
        if (_cancellationToken) {
            _cancellationToken->request_stop();
            _cancellationToken.reset();
        }
        _isDownloading = false;
        thread = _downloadThread;
    }
    // A handler that aborts its own download must not wait for the thread it runs on.
    if (thread && !thread->IsCurrentThread())
        thread->WaitFor(std::chrono::milliseconds(AbortWaitMilliseconds));
}

void FileDownloader::EndDownload(const std::stop_token& token)
{
    std::lock_guard lock(_mutex);
    // Only this download's own signal is cleared: a newer download of this object keeps its own.
    if (_cancellationToken && _cancellationToken->get_token() == token) {
        _cancellationToken->request_stop();
        _cancellationToken.reset();
        _isDownloading = false;
    }
}

void FileDownloader::DownloadThread(
    const std::string& url, const std::string& savePath, bool canResume, std::stop_token token)
{
    auto complete = [&](HttpRequestCompleteStatus status, const std::string& text) {
        if (!token.stop_requested() && onComplete)
            onComplete(status, text);
    };
    auto finish = [&] { EndDownload(token); };

    if (!token.stop_requested() && onStart)
        onStart();

    try {
        const std::string tempFile = savePath + ".tmp";
        PartialFile partial(tempFile, token);
        int64_t offset = 0;
        if (partial.Length() > 0) {
            if (canResume)
                offset = partial.Length();
            else
                partial.Truncate();
        }

        int64_t fileSize = 0;
        int64_t totalRead = 0;
        int64_t totalReadPrev = 0;
        int64_t unreported = 0; // bytes written since the last progress report
        auto stopwatch = std::chrono::steady_clock::now();

        // Progress once per chunk of the read buffer's size, the speed about once a second.
        auto report = [&] {
            unreported = 0;
            if (token.stop_requested())
                return;
            if (onProgress)
                onProgress(fileSize, totalRead);
            const auto now = std::chrono::steady_clock::now();
            if (now - stopwatch >= SpeedReportInterval) {
                Events::DownloadSpeed().Send(
                    static_cast<float>((totalRead - totalReadPrev) / SpeedUnitBytes));
                totalReadPrev = totalRead;
                stopwatch = now;
            }
        };

        for (int attempt = 0;; ++attempt) {
            enum class Refusal { None, Resume, Status, NoLength } refusal = Refusal::None;
            HttpRequestSession session(url, token);
            session.SetReceiveBufferSize(ReceiveBufferSize);
            session.SetRangeFrom(offset);
            session.SetHeaderCheck([&](const HttpRequestSession::Answer& answer) {
                // A 206 counts only when it continues exactly where the partial file ends.
                if (offset > 0
                    && (answer.statusCode != 206
                        || !ContentRangeStartsAt(answer.Header("content-range"), offset))) {
                    refusal = Refusal::Resume;
                    return false;
                }
                if (answer.statusCode < 200 || answer.statusCode > 299) {
                    refusal = Refusal::Status;
                    return false;
                }
                const auto length = ParseLength(answer.Header("content-length"));
                if (!length) {
                    refusal = Refusal::NoLength;
                    return false;
                }
                fileSize = offset + *length;
                totalRead = offset;
                totalReadPrev = totalRead;
                if (*length > 0 && Log::canInfo)
                    Log::Info("[FileDownloader] Download file [" + url + "], size ["
                        + std::to_string(fileSize) + "], offset [" + std::to_string(offset) + "]");
                stopwatch = std::chrono::steady_clock::now();
                return true;
            });
            // Each piece goes to the file as the stack hands it over, with no copy of our own.
            session.SetBodySink([&](const char* bytes, size_t count, std::string& error) {
                try {
                    partial.Write(bytes, count);
                    totalRead += static_cast<int64_t>(count);
                    unreported += static_cast<int64_t>(count);
                    if (unreported >= ReadBufferSize)
                        report();
                    return !token.stop_requested();
                } catch (const std::exception& failure) {
                    error = failure.what();
                    return false;
                }
            });

            const HttpRequestSession::Result result = session.Perform();
            if (result.outcome == HttpRequestSession::Outcome::Cancelled || token.stop_requested()) {
                if (Log::canDebug)
                    Log::Debug("[FileDownloader] Abort exception [The operation was canceled.]");
                // What arrived before the abort stays in the partial file for a later resume.
                finish();
                return;
            }
            if (result.outcome == HttpRequestSession::Outcome::StoppedByHeaderCheck
                && refusal == Refusal::Resume && attempt == 0) {
                // The server would not continue the partial file: start again from the first byte.
                offset = 0;
                partial.Truncate();
                continue;
            }
            if (result.outcome == HttpRequestSession::Outcome::StoppedByHeaderCheck) {
                if (refusal == Refusal::NoLength)
                    throw std::runtime_error("The answer for [" + url + "] has no Content-Length");
                // An answer outside 2xx, also the second answer after a refused resume: no third request.
                const std::string statusName = HttpStatusName(session.answer().statusCode);
                if (Log::canError)
                    Log::Error("[HttpRequest] File [" + url + "] download error [" + statusName + "]");
                partial.Close();
                complete(HttpRequestCompleteStatus::Error, statusName);
                finish();
                return;
            }

            if (unreported > 0)
                report();
            if (result.outcome == HttpRequestSession::Outcome::Failed && !result.bodyCut)
                throw std::runtime_error(result.errorText);
            if (totalRead != fileSize) {
                if (Log::canInfo)
                    Log::Info("[FileDownloader] File [" + url + "] download error [Connection reset]");
                partial.Close();
                complete(HttpRequestCompleteStatus::Error, "Connection reset");
                finish();
                return;
            }
            const bool wasComplete = fileSize == offset && offset > 0; // the partial file held it all
            if (Log::canInfo)
                Log::Info("[FileDownloader] File [" + url
                    + (wasComplete ? "] already downloaded" : "] downloaded"));
            partial.MoveTo(savePath);
            if (wasComplete && onProgress && !token.stop_requested())
                onProgress(fileSize, fileSize);
            partial.Close();
            complete(HttpRequestCompleteStatus::Success, "");
            finish();
            return;
        }
    } catch (const std::exception& error) {
        if (token.stop_requested()) {
            if (Log::canDebug)
                Log::Debug(std::string("[FileDownloader] Abort exception [") + error.what() + "]");
        } else {
            if (Log::canError)
                Log::Error(std::string("[FileDownloader] Exception [") + error.what() + "]");
            complete(HttpRequestCompleteStatus::Error, error.what());
        }
    }
    finish();
}

} // namespace podium
