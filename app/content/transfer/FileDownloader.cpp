#include "content/transfer/FileDownloader.h"

#include "content/transfer/HttpRequest.h"
#include "content/transfer/HttpRequestSession.h"
#include "engine/core/Files.h"
#include "foundation/Events.h"
#include "foundation/Log.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string_view>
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
    void Truncate() { TruncateTo(0); }
    void TruncateTo(int64_t length)
    {
        if (::ftruncate(_descriptor, length) != 0)
            throw std::runtime_error(SystemError("Cannot cut the partial file back", _path));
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

std::optional<int64_t> ParseLength(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    int64_t value = 0;
    for (char character : text) {
        if (character < '0' || character > '9')
            return std::nullopt;
        if (value > (INT64_MAX - 9) / 10)
            return std::nullopt;
        value = value * 10 + (character - '0');
    }
    return value;
}

std::optional<int64_t> ParseLength(const std::optional<std::string>& text)
{
    return text ? ParseLength(std::string_view(*text)) : std::nullopt;
}

struct ContentRange {
    int64_t first { 0 };
    int64_t last { 0 }; // first - 1 for an empty range
    int64_t total { 0 };
};

// "bytes first-last/total" with a known total; anything else is no range this downloader accepts.
std::optional<ContentRange> ParseContentRange(const std::optional<std::string>& header)
{
    constexpr std::string_view unit = "bytes ";
    if (!header || !std::string_view(*header).starts_with(unit))
        return std::nullopt;
    const std::string_view text = std::string_view(*header).substr(unit.size());
    const auto dash = text.find('-');
    const auto slash = text.find('/');
    if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash)
        return std::nullopt;
    const auto first = ParseLength(text.substr(0, dash));
    const auto last = ParseLength(text.substr(dash + 1, slash - dash - 1));
    const auto total = ParseLength(text.substr(slash + 1));
    if (!first || !last || !total || *last + 1 < *first)
        return std::nullopt;
    return ContentRange { *first, *last, *total };
}

// True when a 206 continues the partial file of `offset` bytes exactly to the file's end.
bool ContinuesPartialFile(
    const HttpRequestSession::Answer& answer, int64_t offset, std::optional<int64_t> expectedSize)
{
    const auto range = ParseContentRange(answer.Header("content-range"));
    const auto length = ParseLength(answer.Header("content-length"));
    if (answer.statusCode != 206 || !range || !length)
        return false;
    return range->first == offset && range->last + 1 == range->total && *length == range->total - offset
        && (!expectedSize || range->total == *expectedSize);
}

// The version an answer names, fit for If-Range: a strong ETag, else its Last-Modified date.
std::optional<std::string> ValidatorOf(const HttpRequestSession::Answer& answer)
{
    if (const auto etag = answer.Header("etag"); etag && etag->size() > 2 && etag->front() == '"')
        return etag;
    return answer.Header("last-modified");
}

std::optional<std::string> ReadValidator(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::string line;
    if (!stream || !std::getline(stream, line) || line.empty())
        return std::nullopt;
    // Only printable text goes into a request header.
    if (std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
        return std::nullopt;
    return line;
}

} // namespace

bool FileDownloader::isDownloading() const
{
    std::lock_guard lock(_mutex);
    return _isDownloading;
}

void FileDownloader::Download(
    const std::string& url, const std::string& savePath, bool canResume, std::optional<int64_t> expectedSize)
{
    std::lock_guard lock(_mutex);
    if (_isDownloading)
        return;
    _isDownloading = true;
    _cancellationToken.emplace();
    auto token = _cancellationToken->get_token();
    auto self = shared_from_this();
    _downloadThread = HttpRequestThreads::Start(
        "FileDownloader",
        [self, url, savePath, canResume, expectedSize, token] {
            self->DownloadThread(url, savePath, canResume, expectedSize, token);
        },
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

void FileDownloader::DownloadThread(const std::string& url, const std::string& savePath, bool canResume,
    std::optional<int64_t> expectedSize, std::stop_token token)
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
        const std::string validatorFile = tempFile + ".validator";
        PartialFile partial(tempFile, token);
        int64_t offset = 0;
        if (partial.Length() > 0) {
            if (canResume)
                offset = partial.Length();
            else
                partial.Truncate();
        }
        std::optional<std::string> validator = offset > 0 ? ReadValidator(validatorFile) : std::nullopt;
        std::error_code ignored;
        if (offset == 0)
            std::filesystem::remove(validatorFile, ignored);

        int64_t fileSize = 0;
        int64_t totalRead = 0;
        int64_t totalReadPrev = 0;
        bool unreported = false;
        auto stopwatch = std::chrono::steady_clock::now();
        // The first read of an answer is reported at once.
        auto lastReport = stopwatch - ProgressInterval;

        auto report = [&](std::chrono::steady_clock::time_point now) {
            unreported = false;
            lastReport = now;
            if (token.stop_requested())
                return;
            if (onProgress)
                onProgress(fileSize, totalRead);
            if (now - stopwatch >= SpeedReportInterval) {
                Events::DownloadSpeed().Send(
                    static_cast<float>((totalRead - totalReadPrev) / SpeedUnitBytes));
                totalReadPrev = totalRead;
                stopwatch = now;
            }
        };

        for (int attempt = 0;; ++attempt) {
            enum class Refusal {
                None,
                Resume,
                Status,
                NoLength,
                Unrequested,
                WrongSize
            } refusal
                = Refusal::None;
            int64_t answerStart = offset; // the partial file's length before this answer's body
            HttpRequestSession session(url, token);
            session.SetReceiveBufferSize(ReceiveBufferSize);
            session.SetLowSpeedLimit(
                stallRule.minBytesPerSecond, static_cast<long>(stallRule.window.count()));
            session.SetRangeFrom(offset);
            if (offset > 0 && validator)
                session.AddHeader("If-Range: " + *validator);
            session.SetHeaderCheck([&](const HttpRequestSession::Answer& answer) {
                if (offset > 0 && !ContinuesPartialFile(answer, offset, expectedSize)) {
                    refusal = Refusal::Resume;
                    return false;
                }
                if (answer.statusCode < 200 || answer.statusCode > 299) {
                    refusal = Refusal::Status;
                    return false;
                }
                if (offset == 0 && answer.statusCode == 206) {
                    refusal = Refusal::Unrequested;
                    return false;
                }
                const auto length = ParseLength(answer.Header("content-length"));
                if (!length) {
                    refusal = Refusal::NoLength;
                    return false;
                }
                fileSize = offset + *length;
                if (expectedSize && fileSize != *expectedSize) {
                    refusal = Refusal::WrongSize;
                    return false;
                }
                totalRead = offset;
                totalReadPrev = totalRead;
                if (offset == 0) {
                    // The version this partial file belongs to, for a later resume's If-Range.
                    if (const auto named = ValidatorOf(answer))
                        // Unsynced: the partial file itself is not synced either, and a lost hint costs
                        // only a restart from byte 0.
                        engine::Files::WriteAtomically(validatorFile, *named + "\n", nullptr, 0644, {},
                            engine::AtomicFile::Durability::Unsynced);
                }
                if (*length > 0 && Log::canInfo)
                    Log::Info("[FileDownloader] Download file [" + url + "], size ["
                        + std::to_string(fileSize) + "], offset [" + std::to_string(offset) + "]");
                stopwatch = std::chrono::steady_clock::now();
                lastReport = stopwatch - ProgressInterval;
                return true;
            });
            // Bytes that arrived in a burst before the link went quiet are reported within about a second.
            session.SetTick([&] {
                const auto now = std::chrono::steady_clock::now();
                if (unreported && now - lastReport >= ProgressInterval)
                    report(now);
            });
            // Each piece goes to the file as the stack hands it over, with no copy of our own.
            bool overflow = false;
            session.SetBodySink([&](const char* bytes, size_t count, std::string& error) {
                try {
                    if (static_cast<int64_t>(count) > fileSize - totalRead) {
                        overflow = true;
                        error = "The server sent more than the file's " + std::to_string(fileSize) + " bytes";
                        return false;
                    }
                    partial.Write(bytes, count);
                    totalRead += static_cast<int64_t>(count);
                    unreported = true;
                    const auto now = std::chrono::steady_clock::now();
                    if (now - lastReport >= ProgressInterval)
                        report(now);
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
                // The server would not continue the partial file (or it changed): start again from byte 0.
                offset = 0;
                validator.reset();
                partial.Truncate();
                std::filesystem::remove(validatorFile, ignored);
                continue;
            }
            if (result.outcome == HttpRequestSession::Outcome::StoppedByHeaderCheck) {
                if (refusal == Refusal::NoLength)
                    throw std::runtime_error("The answer for [" + url + "] has no Content-Length");
                if (refusal == Refusal::Unrequested)
                    throw std::runtime_error("The server answered [" + url + "] with a part of the file");
                if (refusal == Refusal::WrongSize)
                    throw std::runtime_error("The server's file [" + url + "] has " + std::to_string(fileSize)
                        + " bytes, not the expected " + std::to_string(*expectedSize));
                // An answer outside 2xx, also the second answer after a refused resume: no third request.
                const std::string statusName = HttpStatusName(session.answer().statusCode);
                if (Log::canError)
                    Log::Error("[HttpRequest] File [" + url + "] download error [" + statusName + "]");
                partial.Close();
                complete(HttpRequestCompleteStatus::Error, statusName);
                finish();
                return;
            }
            if (overflow) {
                // Nothing of an answer that ran past its own length is trusted.
                partial.TruncateTo(answerStart);
                throw std::runtime_error(result.errorText);
            }

            if (unreported)
                report(std::chrono::steady_clock::now());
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
            std::filesystem::remove(validatorFile, ignored);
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
