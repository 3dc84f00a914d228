// The cache's path resolver on arbitrary uris: whatever it accepts lies strictly below the content
// directory, is none of the cache's own files, and resolves the same way twice.

#include "FuzzSupport.h"
#include "content/cache/Cache.h"
#include "engine/core/Files.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace {

std::filesystem::path Root()
{
    static const std::filesystem::path root = [] {
        const auto path = std::filesystem::temp_directory_path() / "podium-fuzz-cache";
        podium::Cache::SetDataPath(path);
        podium::Cache::Init();
        // A link that leads out and one that stays in, so the resolver meets both.
        std::error_code error;
        std::filesystem::create_directories(path / "content" / "real", error);
        std::filesystem::create_directory_symlink("/tmp", path / "content" / "out", error);
        std::filesystem::create_directory_symlink(path / "content" / "real", path / "content" / "in", error);
        return std::filesystem::path(podium::Cache::contentPath());
    }();
    return root;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    podium::fuzz::Quiet();
    Root();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string uri(reinterpret_cast<const char*>(data), size);
    const std::string path = podium::Cache::ContentFilePath(uri);
    if (path.empty())
        return 0;
    const auto root = Root();
    if (!engine::Files::IsBelowRoot(root, path, engine::Files::FollowLinks::Yes))
        podium::fuzz::Fail("an accepted uri resolves outside the content directory");
    const auto relative = std::filesystem::path(path).lexically_relative(root);
    if (relative.empty() || *relative.begin() == podium::Cache::TEMP_DIR || relative == "content.json"
        || relative == "playlists.json")
        podium::fuzz::Fail("an accepted uri names one of the cache's own files");
    if (podium::Cache::ContentFilePath(path) != path)
        podium::fuzz::Fail("a resolved path does not resolve to itself");
    return 0;
}
