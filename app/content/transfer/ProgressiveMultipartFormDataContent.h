#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace podium {

// One file part of a POST body, streamed from disk in chunks of the buffer size. Progress is reported
// once a chunk has been handed on whole, with that chunk's byte count.
class ProgressiveStreamContent {
public:
    using ProgressHandler = std::function<void(int64_t bytes)>;

    ProgressiveStreamContent(std::string filePath, std::string contentType, int32_t bufferSize,
        ProgressHandler onProgress, std::stop_token cancellationToken);

    const std::string& filePath() const { return _filePath; }
    const std::string& contentType() const { return _contentType; }
    // The file's length when the part was made; the body announces it, so a file that changes its
    // length while it is sent fails the upload instead of corrupting the body.
    int64_t Length() const { return _length; }

    // Copies up to size bytes of the file; 0 at the end of the file or after cancellation.
    size_t Read(char* target, size_t size);
    void Rewind();

private:
    void FillChunk();

    std::string _filePath;
    std::string _contentType;
    int32_t _bufferSize;
    ProgressHandler _onProgress;
    std::stop_token _cancellationToken;
    int64_t _length { 0 };
    // --- Read state, owned by the upload thread.
    std::ifstream _file;
    std::vector<char> _chunk;
    size_t _chunkUsed { 0 };
    int64_t _bytesRead { 0 };
};

// The multipart/form-data body of a POST, produced piece by piece for the HTTP stack's read callback:
// text parts first, then file parts, each in the order they were added. Lives on the upload thread.
class ProgressiveMultipartFormDataContent {
public:
    using ProgressHandler = std::function<void(int64_t sent, int64_t total)>;

    ProgressiveMultipartFormDataContent(std::string boundary, int32_t bufferSize, ProgressHandler onProgress,
        std::stop_token cancellationToken);

    void AddField(const std::string& name, const std::string& value);
    void AddFile(const std::string& name, const std::string& filePath, const std::string& fileName,
        const std::string& contentType);

    const std::string& boundary() const { return _boundary; }
    std::string ContentType() const { return "multipart/form-data; boundary=" + _boundary; }
    // The exact byte length of the body (sent as Content-Length).
    int64_t ContentLength() const;
    // The progress estimate: 100 per text field and 200 per file on top of the values and files.
    int64_t TotalBytes() const { return _totalBytes; }
    int64_t BytesSent() const { return _bytesSent; }

    void UpdateProgress(int64_t additionalBytes);

    // Copies the next bytes of the body; 0 at its end. Throws when a file cannot be read or has changed.
    size_t Read(char* target, size_t size);
    // Starts the body again (a redirect that keeps the method resends it).
    void Rewind();

private:
    struct Piece {
        std::string text; // headers, a text value, or the trailing CR LF
        std::unique_ptr<ProgressiveStreamContent> file; // set for a file's bytes
    };

    std::string _boundary;
    int32_t _bufferSize;
    ProgressHandler _onProgress;
    std::stop_token _cancellationToken;
    int64_t _totalBytes { 0 };
    int64_t _bytesSent { 0 };
    std::vector<Piece> _textPieces; // each text part as one piece
    std::vector<Piece> _filePieces; // header, file, CR LF per file part
    std::vector<Piece*> _order; // built on first read: text pieces, file pieces, closing line
    Piece _closing;
    size_t _pieceIndex { 0 };
    size_t _pieceOffset { 0 };
    int64_t _fileBytesRead { 0 };
};

} // namespace podium
