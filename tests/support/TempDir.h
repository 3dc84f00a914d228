#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace testsupport {

// A fresh directory under the system's temporary directory, removed with everything in it. mkdtemp
// picks a name no other test process holds, so parallel runs never share files.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "podium-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        _path = pattern;
    }
    // A test may have taken rights away below the directory; they come back first, so nothing stays.
    ~TempDir()
    {
        std::error_code error;
        std::error_code ignored;
        std::filesystem::permissions(_path, std::filesystem::perms::owner_all, ignored);
        for (auto it = std::filesystem::recursive_directory_iterator(_path, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                    std::filesystem::perm_options::add, ignored);
        }
        std::filesystem::remove_all(_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return _path; }
    // The path of a file below the directory, as text.
    std::string File(const std::filesystem::path& relative) const { return (_path / relative).string(); }

    // Writes bytes to a file below the directory, creating its folders; returns the file's path.
    std::filesystem::path WriteFile(const std::filesystem::path& relative, const std::string& bytes) const
    {
        const auto target = _path / relative;
        std::filesystem::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary) << bytes;
        return target;
    }

    // The whole file, or "" when it cannot be read.
    static std::string Read(const std::filesystem::path& file)
    {
        std::ifstream stream(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path _path;
};

} // namespace testsupport
