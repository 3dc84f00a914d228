#pragma once

#include <filesystem>
#include <vector>

namespace podium {

// Packs a folder or a list of files into a zip archive (deflate at zlib's default level, the usual
// balance of size and speed). The archive is written beside zipPath under a temporary name and renamed
// over it only when complete, so a failure never leaves half an archive and keeps the old one.
//
// Failures other than a missing source throw std::runtime_error (or std::filesystem::filesystem_error)
// at the caller. Any thread; calls on different archives are independent.
class ZipUtility {
public:
    // Archives the folder's content, entries relative to the folder (sub-folders as "a/b.txt", empty
    // ones as "a/"). When the folder does not exist nothing happens, and an existing archive stays.
    static void CreateZip(const std::filesystem::path& sourceFolder, const std::filesystem::path& zipPath);
    // Archives every listed file that exists under its file name alone; missing ones are skipped. Two
    // files of the same name in different folders make two entries of that name.
    static void CreateZip(
        const std::vector<std::filesystem::path>& files, const std::filesystem::path& zipPath);
};

} // namespace podium
