/*
 * Ties a uniquely named directory under the system's temporary path to the lifetime of one object,
 * and reads and writes whole files as raw bytes.
 */
#pragma once

// A fresh directory per test, removed at the end, with a helper that writes files into it.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace podium::testing {

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "podium-test-XXXXXX").string();
        // mkdtemp creates the directory and replaces the XXXXXX in this buffer, so the final name
        // is known only after the call.
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp");
        _path = pattern;
    }
    ~TempDir()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code error;
        std::filesystem::remove_all(_path, error);
    }
    // A copy would remove the same directory a second time, or while the other object still uses
    // it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return _path; }
    std::string File(const std::string& relative) const { return (_path / relative).string(); }

    std::string WriteFile(const std::string& relative, const std::string& bytes) const
    {
        // An absolute path here would replace _path in the join and land outside the directory.
        const auto target = _path / relative;
        std::filesystem::create_directories(target.parent_path());
        // The temporary stream is closed at the end of this statement, so the bytes are written
        // out before the path is returned.
        std::ofstream(target, std::ios::binary) << bytes;
        return target.string();
    }

    // A file that cannot be opened reads as an empty string, the same as an empty file.
    static std::string Read(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path _path;
};

} // namespace podium::testing
