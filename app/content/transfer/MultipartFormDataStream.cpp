/*
 * Collects text fields and files for a multipart/form-data body and writes that body to a stream.
 * CalculateContentLength and CopyToAsync build the part headers with the same helpers, so the
 * announced length and the written bytes follow one format. Despite its name, CopyToAsync works on
 * the calling thread: fields first, then files in chunks, then the closing line, reporting
 * progress and checking for a stop request along the way.
 */
#include "content/transfer/MultipartFormDataStream.h"

#include <filesystem>
#include <fstream>

namespace podium {

// Replaces three characters by their percent codes, so a"b becomes a%22b. Everything else, a
// percent sign and UTF-8 bytes included, passes through unchanged.
std::string EscapeFormDataName(std::string_view name)
{
    std::string escaped;
    escaped.reserve(name.size());
    for (char character : name) {
        switch (character) {
        case '"':
            escaped += "%22";
            break;
        case '\r':
            escaped += "%0D";
            break;
        case '\n':
            escaped += "%0A";
            break;
        default:
            escaped += character;
        }
    }
    return escaped;
}

void MultipartFormDataStream::AddField(std::string name, std::string value)
{
    _fields.emplace_back(std::move(name), std::move(value));
}

void MultipartFormDataStream::AddFile(
    std::string name, std::string filePath, std::optional<std::string> fileName, std::string contentType)
{
    if (filePath.empty())
        throw std::invalid_argument("File path cannot be null or empty");
    // With an error code the check answers false instead of throwing, so a directory or a path
    // that cannot be examined also ends in FileNotFound.
    std::error_code error;
    if (!std::filesystem::is_regular_file(filePath, error))
        throw FileNotFound("File not found: " + filePath);
    // Worked out before filePath is moved into the list below. Without a fileName,
    // "/tmp/a/photo.png" is sent as "photo.png"; a fileName that is given but empty is sent empty.
    std::string sentName
        = fileName ? std::move(*fileName) : std::filesystem::path(filePath).filename().string();
    _fileFields.push_back(
        { std::move(name), std::move(filePath), std::move(sentName), std::move(contentType) });
}

// The blank line at the end separates the headers from the value. Boundary "X" and name "id" give
// 50 bytes.
std::string MultipartFormDataStream::FieldHeader(std::string_view boundary, std::string_view name)
{
    std::string header = "--";
    header += boundary;
    header += "\r\nContent-Disposition: form-data; name=\"";
    header += EscapeFormDataName(name);
    header += "\"\r\n\r\n";
    return header;
}

std::string MultipartFormDataStream::FileHeader(std::string_view boundary, const FileField& field)
{
    std::string header = "--";
    header += boundary;
    header += "\r\nContent-Disposition: form-data; name=\"";
    header += EscapeFormDataName(field.name);
    header += "\"; filename=\"";
    header += EscapeFormDataName(field.fileName);
    header += "\"\r\nContent-Type: ";
    header += field.contentType;
    header += "\r\n\r\n";
    return header;
}

// The two dashes after the boundary tell the end of the body from the start of another part.
std::string MultipartFormDataStream::ClosingLine(std::string_view boundary)
{
    std::string line = "--";
    line += boundary;
    line += "--\r\n";
    return line;
}

int64_t MultipartFormDataStream::CalculateContentLength(std::string_view boundary) const
{
    int64_t length = 0;
    // The 2 is the CR LF that CopyToAsync writes after each value. With boundary "X", a field "id"
    // of value "7" takes 50 + 1 + 2 = 53 bytes, and the closing line adds 7.
    for (const auto& [name, value] : _fields)
        length += static_cast<int64_t>(FieldHeader(boundary, name).size() + value.size() + 2);
    for (const auto& field : _fileFields) {
        std::error_code error;
        const auto fileLength = std::filesystem::file_size(field.filePath, error);
        if (error)
            throw std::filesystem::filesystem_error("Cannot read the file's length", field.filePath, error);
        length += static_cast<int64_t>(FileHeader(boundary, field).size() + fileLength + 2);
    }
    return length + static_cast<int64_t>(ClosingLine(boundary).size());
}

int64_t MultipartFormDataStream::CopyToAsync(std::ostream& target, std::string_view boundary,
    const ProgressHandler& onProgress, std::stop_token token, int32_t bufferSize) const
{
    // Computed before the first write, so a file whose length cannot be read throws while target
    // is still untouched.
    const int64_t totalBytes = CalculateContentLength(boundary);
    int64_t bytesSent = 0;
    auto write = [&](const char* bytes, size_t count) {
        target.write(bytes, static_cast<std::streamsize>(count));
        if (!target)
            throw std::runtime_error("Cannot write the form body");
        bytesSent += static_cast<int64_t>(count);
    };
    // Stays silent once a stop is requested, and an empty handler is allowed.
    auto report = [&] {
        if (!token.stop_requested() && onProgress)
            onProgress(bytesSent, totalBytes);
    };

    for (const auto& [name, value] : _fields) {
        if (token.stop_requested())
            return totalBytes;
        const std::string header = FieldHeader(boundary, name);
        write(header.data(), header.size());
        write(value.data(), value.size());
        write("\r\n", 2);
        report();
    }

    // At least one byte: a buffer of size 0 would read nothing, and the loop below would take that
    // for the end of the file.
    std::vector<char> buffer(static_cast<size_t>(std::max(bufferSize, 1)));
    for (const auto& field : _fileFields) {
        if (token.stop_requested())
            return totalBytes;
        const std::string header = FileHeader(boundary, field);
        write(header.data(), header.size());
        report();
        std::ifstream file(field.filePath, std::ios::binary);
        if (!file)
            throw FileNotFound("File not found: " + field.filePath);
        for (;;) {
            file.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            // A short last read sets the stream's fail state but still delivers its bytes, so the
            // count decides. A 10-byte file with a 4-byte buffer gives 4, 4, 2 and then 0.
            const auto count = static_cast<size_t>(file.gcount());
            // Checked after the read, so a chunk fetched while the stop arrived is dropped rather
            // than written.
            if (token.stop_requested())
                return totalBytes;
            if (count == 0) {
                if (file.bad())
                    throw std::runtime_error("Cannot read " + field.filePath);
                break;
            }
            write(buffer.data(), count);
            report();
        }
        write("\r\n", 2);
        report();
    }

    if (token.stop_requested())
        return totalBytes;
    const std::string closing = ClosingLine(boundary);
    write(closing.data(), closing.size());
    report();
    return totalBytes;
}

void MultipartFormDataStream::Dispose()
{
    if (_disposed)
        return;
    // The lists are emptied in place, so references from GetFields and GetFileFields stay valid
    // but then see no entries.
    _fields.clear();
    _fileFields.clear();
    _disposed = true;
}

} // namespace podium
