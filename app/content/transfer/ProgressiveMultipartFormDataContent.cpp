/*
 * Produces a multipart/form-data body on demand, as the reader asks for bytes. AddField and
 * AddFile store pieces, and Read walks them in order, copying text directly and leaving file bytes
 * to ProgressiveStreamContent, which loads one chunk at a time. Each chunk taken whole comes back
 * through UpdateProgress. Add all parts before the first Read, which fixes the order by pointers
 * into the piece lists, and keep the object at one address, because the file callbacks hold its
 * this pointer.
 */
#include "content/transfer/ProgressiveMultipartFormDataContent.h"

#include "content/transfer/MultipartFormDataStream.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace podium {

ProgressiveStreamContent::ProgressiveStreamContent(std::string filePath, std::string contentType,
    int32_t bufferSize, ProgressHandler onProgress, std::stop_token cancellationToken)
    : _filePath(std::move(filePath))
    , _contentType(std::move(contentType))
    , _bufferSize(std::max(bufferSize, 1))
    , _onProgress(std::move(onProgress))
    , _cancellationToken(std::move(cancellationToken))
{
    // Only the length is taken here; the file is opened by the first Read. Any error in getting
    // the length is reported as FileNotFound.
    std::error_code error;
    const auto length = std::filesystem::file_size(_filePath, error);
    if (error)
        throw FileNotFound("File not found: " + _filePath);
    _length = static_cast<int64_t>(length);
}

void ProgressiveStreamContent::Rewind()
{
    // Closing makes the next FillChunk open the file again from its start, and a successful open
    // also clears the end-of-file state left by the last read.
    _file.close();
    _chunk.clear();
    _chunkUsed = 0;
    _bytesRead = 0;
}

void ProgressiveStreamContent::FillChunk()
{
    if (!_file.is_open()) {
        _file.open(_filePath, std::ios::binary);
        if (!_file)
            throw FileNotFound("File not found: " + _filePath);
    }
    _chunk.resize(static_cast<size_t>(_bufferSize));
    _file.read(_chunk.data(), static_cast<std::streamsize>(_chunk.size()));
    const auto count = static_cast<size_t>(_file.gcount());
    if (count == 0 && _file.bad())
        throw std::runtime_error("Cannot read " + _filePath);
    _chunk.resize(count);
    _chunkUsed = 0;
    _bytesRead += static_cast<int64_t>(count);
    // Stops a file that no longer fits the announced length. With length 10 and 4-byte chunks the
    // total goes 4, 8, 10; if the file has grown to 12, the third read makes it 12 and throws. A
    // file that ends early gives a count of 0 below the length and throws too.
    if (_bytesRead > _length || (count == 0 && _bytesRead < _length))
        throw std::runtime_error("File changed while it was sent: " + _filePath);
}

size_t ProgressiveStreamContent::Read(char* target, size_t size)
{
    if (_cancellationToken.stop_requested())
        return 0;
    if (_chunkUsed == _chunk.size()) {
        // An empty file has both numbers at 0 from the start, so the open check lets it through to
        // FillChunk once, which still notices a file that has gone missing.
        if (_bytesRead == _length && _file.is_open())
            return 0;
        FillChunk();
        if (_chunk.empty())
            return 0;
    }
    // Hands out at most the rest of the current chunk. A 10-byte chunk read 4 bytes at a time
    // gives 4, 4 and 2, and progress fires once, with 10, on the third call.
    const size_t count = std::min(size, _chunk.size() - _chunkUsed);
    std::memcpy(target, _chunk.data() + _chunkUsed, count);
    _chunkUsed += count;
    // The chunk counts as written once the stack has taken all of it.
    if (_chunkUsed == _chunk.size() && _onProgress)
        _onProgress(static_cast<int64_t>(_chunk.size()));
    return count;
}

ProgressiveMultipartFormDataContent::ProgressiveMultipartFormDataContent(
    std::string boundary, int32_t bufferSize, ProgressHandler onProgress, std::stop_token cancellationToken)
    : _boundary(std::move(boundary))
    , _bufferSize(bufferSize)
    , _onProgress(std::move(onProgress))
    , _cancellationToken(std::move(cancellationToken))
{
    _closing.text = MultipartFormDataStream::ClosingLine(_boundary);
}

void ProgressiveMultipartFormDataContent::AddField(const std::string& name, const std::string& value)
{
    Piece piece;
    piece.text = "--" + _boundary + "\r\nContent-Type: text/plain; charset=utf-8\r\n"
        + "Content-Disposition: form-data; name=\"" + EscapeFormDataName(name) + "\"\r\n\r\n" + value
        + "\r\n";
    _textPieces.push_back(std::move(piece));
    // A rough allowance for the part's headers, used for progress alone: a 5-byte value adds 105.
    // ContentLength measures the stored text instead.
    _totalBytes += static_cast<int64_t>(value.size()) + 100;
}

void ProgressiveMultipartFormDataContent::AddFile(const std::string& name, const std::string& filePath,
    const std::string& fileName, const std::string& contentType)
{
    // Made first, so a missing file throws before the totals or the piece list change.
    auto file = std::make_unique<ProgressiveStreamContent>(
        filePath, contentType, _bufferSize, [this](int64_t bytes) { UpdateProgress(bytes); },
        _cancellationToken);
    _totalBytes += file->Length() + 200;
    MultipartFormDataStream::FileField field { name, filePath, fileName, contentType };
    _filePieces.push_back({ MultipartFormDataStream::FileHeader(_boundary, field), nullptr });
    _filePieces.push_back({ {}, std::move(file) });
    _filePieces.push_back({ "\r\n", nullptr });
}

int64_t ProgressiveMultipartFormDataContent::ContentLength() const
{
    int64_t length = static_cast<int64_t>(_closing.text.size());
    for (const auto& piece : _textPieces)
        length += static_cast<int64_t>(piece.text.size());
    for (const auto& piece : _filePieces)
        length += piece.file ? piece.file->Length() : static_cast<int64_t>(piece.text.size());
    return length;
}

void ProgressiveMultipartFormDataContent::UpdateProgress(int64_t additionalBytes)
{
    // After a stop request the bytes are neither counted nor reported.
    if (_cancellationToken.stop_requested())
        return;
    _bytesSent += additionalBytes;
    if (_onProgress)
        _onProgress(_bytesSent, _totalBytes);
}

void ProgressiveMultipartFormDataContent::Rewind()
{
    // Text pieces need no reset of their own, because _pieceOffset is the one position within the
    // current text piece. _order is kept, as the pieces have not moved.
    for (auto& piece : _filePieces) {
        if (piece.file)
            piece.file->Rewind();
    }
    _pieceIndex = 0;
    _pieceOffset = 0;
    _bytesSent = 0;
}

size_t ProgressiveMultipartFormDataContent::Read(char* target, size_t size)
{
    // Built once all parts are in, because adding a piece can reallocate the vectors and leave
    // earlier pointers dangling.
    if (_order.empty()) {
        for (auto& piece : _textPieces)
            _order.push_back(&piece);
        for (auto& piece : _filePieces)
            _order.push_back(&piece);
        _order.push_back(&_closing);
    }
    size_t copied = 0;
    while (copied < size && _pieceIndex < _order.size()) {
        // This check also catches a stop during a file: the file's Read then gives 0, which looks
        // like its end, and without the check the walk would go on to the remaining pieces and the
        // closing line.
        if (_cancellationToken.stop_requested())
            return copied;
        Piece& piece = *_order[_pieceIndex];
        if (piece.file) {
            const size_t count = piece.file->Read(target + copied, size - copied);
            if (count == 0) {
                ++_pieceIndex;
                continue;
            }
            copied += count;
            // Hand over a finished chunk at once, so each progress call follows its bytes closely.
            return copied;
        }
        // A text piece larger than the space left is continued from _pieceOffset on the next call,
        // while small ones are packed together into one call.
        const size_t count = std::min(size - copied, piece.text.size() - _pieceOffset);
        std::memcpy(target + copied, piece.text.data() + _pieceOffset, count);
        copied += count;
        _pieceOffset += count;
        if (_pieceOffset == piece.text.size()) {
            ++_pieceIndex;
            _pieceOffset = 0;
        }
    }
    return copied;
}

} // namespace podium
