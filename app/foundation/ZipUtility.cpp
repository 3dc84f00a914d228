/*
 * Builds a zip archive from a folder tree or a list of files. Both CreateZip overloads drive one
 * ArchiveWriter, which opens a temporary file, streams each source into an entry and moves the
 * result over the target in Commit. Failures travel as exceptions: unwinding skips Commit, and the
 * writer's destructor closes the zip handle before the temporary file goes. Commit therefore has
 * to be the last call on a writer, made once after every entry is added.
 */
#include "foundation/ZipUtility.h"

#include "engine/core/Files.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <zip.h>
#include <zlib.h>

namespace podium {

namespace {

constexpr size_t CopyChunkBytes = 256 * 1024;
// General purpose flag bit 11: entry names are UTF-8.
constexpr uLong Utf8NamesFlag = 1u << 11;
// Entries of 4 GiB or more need the zip64 extension; smaller ones stay readable by old tools.
constexpr std::uintmax_t Zip64Threshold = 0xffffffffu;

// Gives an entry the source's modification time, or the current time when that can't be read, so
// an unreadable timestamp doesn't fail the archive. Zip stores local time without a zone, hence
// localtime_r.
zip_fileinfo InfoFor(const std::filesystem::path& source)
{
    zip_fileinfo info {};
    std::error_code error;
    const auto written = std::filesystem::last_write_time(source, error);
    std::time_t seconds = std::time(nullptr);
    if (!error) {
        const auto systemTime = std::chrono::file_clock::to_sys(written);
        seconds = std::chrono::system_clock::to_time_t(systemTime);
    }
    std::tm local {};
    localtime_r(&seconds, &local);
    info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
    info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
    info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
    info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
    info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
    // tm counts years from 1900 while the zip library takes the full year: 124 becomes 2024. The
    // month needs no shift, since both count from 0.
    info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
    return info;
}

// One archive being written into an atomic file's temporary file; Commit syncs and renames it into
// place, anything else removes it.
class ArchiveWriter {
public:
    explicit ArchiveWriter(std::filesystem::path zipPath)
        : _zipPath(std::move(zipPath))
        , _file(_zipPath)
    {
        std::string error;
        if (!_file.Open(error))
            throw std::runtime_error("Cannot create the archive " + _zipPath.string() + " [" + error + "]");
        _tempPath = _file.temporaryPath();
        // The library opens the file by name and writes it from the start.
        _zip = zipOpen64(_tempPath.c_str(), APPEND_STATUS_CREATE);
        if (!_zip)
            throw std::runtime_error("Cannot create the archive " + _tempPath.string());
    }
    // Runs when Commit was not reached. The handle is closed in the body, before the members are
    // destroyed, so the library has finished with the temporary file when _file cleans up.
    ~ArchiveWriter()
    {
        if (_zip)
            zipClose(_zip, nullptr);
    }
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;

    const std::filesystem::path& tempPath() const { return _tempPath; }

    void AddDirectory(const std::string& entryName, const std::filesystem::path& source)
    {
        const auto info = InfoFor(source);
        // Method 0 stores the entry without compression, as a directory has no data. Negative
        // window bits select raw deflate without a zlib header, the form zip uses.
        Check(zipOpenNewFileInZip4_64(_zip, entryName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0,
                  0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0, Utf8NamesFlag, 0),
            "add", entryName);
        Check(zipCloseFileInZip(_zip), "close", entryName);
    }

    void AddFile(const std::string& entryName, const std::filesystem::path& source)
    {
        std::ifstream input(source, std::ios::binary);
        if (!input)
            throw std::runtime_error("Cannot read " + source.string());
        // The size is needed before any data is written, because the zip64 choice is fixed when
        // the entry is opened.
        const auto size = std::filesystem::file_size(source);
        const auto info = InfoFor(source);
        Check(zipOpenNewFileInZip4_64(_zip, entryName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                  Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                  nullptr, 0, 0, Utf8NamesFlag, size >= Zip64Threshold ? 1 : 0),
            "add", entryName);
        auto buffer = std::make_unique<char[]>(CopyChunkBytes);
        while (input) {
            // The last read usually comes up short and sets the end-of-file state, yet gcount
            // still holds its bytes. A file of 614400 bytes is written as 262144, 262144 and
            // 90112; an empty file leaves at once with an entry of no data.
            input.read(buffer.get(), CopyChunkBytes);
            const auto count = input.gcount();
            if (count <= 0)
                break;
            Check(zipWriteInFileInZip(_zip, buffer.get(), static_cast<unsigned>(count)), "write", entryName);
        }
        // End of file also stops the loop, so only bad() tells a real read error from a normal
        // finish.
        if (input.bad())
            throw std::runtime_error("Cannot read " + source.string());
        Check(zipCloseFileInZip(_zip), "close", entryName);
    }

    void Commit()
    {
        zipFile zip = _zip;
        // zipClose releases the handle even when it fails, so the member is cleared first to keep
        // the destructor from closing it twice. Closing also writes the central directory, which
        // must be in the file before it is renamed.
        _zip = nullptr;
        if (zipClose(zip, nullptr) != ZIP_OK)
            throw std::runtime_error("Cannot finish the archive " + _tempPath.string());
        std::string error;
        if (!_file.Commit(error))
            throw std::runtime_error(
                "Cannot put the archive " + _zipPath.string() + " in place [" + error + "]");
    }

private:
    void Check(int result, const char* step, const std::string& entryName)
    {
        if (result != ZIP_OK)
            throw std::runtime_error(std::string("Cannot ") + step + " the entry " + entryName + " of "
                + _zipPath.string() + " [" + std::to_string(result) + "]");
    }

    std::filesystem::path _zipPath;
    engine::AtomicFile _file;
    std::filesystem::path _tempPath;
    zipFile _zip { nullptr };
};

// Compares file identity rather than spelling, so a relative path or a link still matches. An
// error, such as a path that does not exist, counts as different.
bool IsSameFile(const std::filesystem::path& one, const std::filesystem::path& other)
{
    std::error_code error;
    return std::filesystem::equivalent(one, other, error);
}

} // namespace

void ZipUtility::CreateZip(const std::filesystem::path& sourceFolder, const std::filesystem::path& zipPath)
{
    if (!std::filesystem::is_directory(sourceFolder))
        return;
    ArchiveWriter writer(zipPath);
    const bool hadArchive = std::filesystem::exists(zipPath);
    for (auto entry = std::filesystem::recursive_directory_iterator(sourceFolder);
         entry != std::filesystem::recursive_directory_iterator(); ++entry) {
        const auto& path = entry->path();
        // An archive kept inside the folder it packs must not swallow itself (old or half-written).
        if (IsSameFile(path, writer.tempPath()) || (hadArchive && IsSameFile(path, zipPath)))
            continue;
        const std::string name = path.lexically_relative(sourceFolder).generic_string();
        if (entry->is_directory()) {
            // Only empty folders need an entry of their own; the others are implied by the names
            // of the files inside them.
            if (std::filesystem::is_empty(path))
                writer.AddDirectory(name + "/", path);
            continue;
        }
        if (entry->is_regular_file())
            writer.AddFile(name, path);
    }
    writer.Commit();
}

void ZipUtility::CreateZip(
    const std::vector<std::filesystem::path>& files, const std::filesystem::path& zipPath)
{
    ArchiveWriter writer(zipPath);
    for (const auto& file : files) {
        if (!std::filesystem::is_regular_file(file))
            continue;
        writer.AddFile(file.filename().string(), file);
    }
    // Reached even when the list is empty or every file was skipped: zipPath is then replaced by
    // an archive without entries.
    writer.Commit();
}

} // namespace podium
