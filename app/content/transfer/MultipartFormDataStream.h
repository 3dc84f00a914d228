#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace podium {

// A file named as a form part does not exist.
class FileNotFound : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Makes a field or file name safe inside a quoted Content-Disposition parameter: a quotation mark or a
// line break in a name could otherwise end the parameter or the header and forge parts of the body.
std::string EscapeFormDataName(std::string_view name);

// The form a content server command carries: ordered text fields, then ordered file fields.
// The lists are filled on the caller's thread and read by the upload thread afterwards; the form is not
// shared while it is being filled.
class MultipartFormDataStream {
public:
    struct FileField {
        std::string name;
        std::string filePath; // the local file
        std::string fileName; // the name sent for it
        std::string contentType;
    };

    using ProgressHandler = std::function<void(int64_t bytesSent, int64_t totalBytes)>;

    MultipartFormDataStream() = default;

    void AddField(std::string name, std::string value);
    // Throws std::invalid_argument for an empty path and FileNotFound for a missing file; the form is
    // left unchanged then. Without a fileName the path's last component is sent.
    void AddFile(
        std::string name, std::string filePath, std::optional<std::string> fileName, std::string contentType);

    const std::vector<std::pair<std::string, std::string>>& GetFields() const { return _fields; }
    const std::vector<FileField>& GetFileFields() const { return _fileFields; }

    // The exact length of the body CopyToAsync writes, with the files' current lengths on disk.
    int64_t CalculateContentLength(std::string_view boundary) const;
    // Writes the whole body to target. Cancellation stops between pieces and after the current chunk and
    // leaves out the closing line; the result is the length computed at the start either way.
    int64_t CopyToAsync(std::ostream& target, std::string_view boundary, const ProgressHandler& onProgress,
        std::stop_token token, int32_t bufferSize) const;

    void Dispose();
    bool isDisposed() const { return _disposed; }

    static std::string FieldHeader(std::string_view boundary, std::string_view name);
    static std::string FileHeader(std::string_view boundary, const FileField& field);
    static std::string ClosingLine(std::string_view boundary);

private:
    std::vector<std::pair<std::string, std::string>> _fields;
    std::vector<FileField> _fileFields;
    bool _disposed { false };
};

} // namespace podium
