/*
 * Checks both forms of ZipUtility::CreateZip, one packing a folder and one packing a list of
 * files, by reading the archives back with minizip. The folder form keeps paths relative to the
 * folder, while the list form keeps bare file names. Further tests cover missing input, an archive
 * that lies in the folder being packed, and a target that cannot be written.
 */
#include "foundation/ZipUtility.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <unzip.h>
#include <utility>
#include <vector>

namespace podium {
namespace {

// Every entry of an archive in order, name and content, read back with minizip's reader.
std::vector<std::pair<std::string, std::string>> ReadArchive(const std::filesystem::path& zipPath)
{
    std::vector<std::pair<std::string, std::string>> entries;
    unzFile zip = unzOpen64(zipPath.c_str());
    // Reports the failure without ending the test; the caller then gets an empty list, which its
    // own comparison rejects.
    if (!zip) {
        ADD_FAILURE() << "not a readable archive: " << zipPath;
        return entries;
    }
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        unz_file_info64 info {};
        char name[512] {};
        EXPECT_EQ(unzGetCurrentFileInfo64(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0), UNZ_OK);
        EXPECT_EQ(unzOpenCurrentFile(zip), UNZ_OK);
        std::string content(info.uncompressed_size, '\0');
        // Empty files and folder entries have no bytes to read, but they are still opened and
        // closed like the rest.
        if (!content.empty()) {
            EXPECT_EQ(unzReadCurrentFile(zip, content.data(), static_cast<unsigned>(content.size())),
                static_cast<int>(content.size()));
        }
        // Closing checks the entry's CRC.
        EXPECT_EQ(unzCloseCurrentFile(zip), UNZ_OK) << name;
        entries.emplace_back(name, content);
    }
    unzClose(zip);
    return entries;
}

TEST(ZipUtilityCreateZip, AFolderIsPackedRelativeToItselfWithSubFoldersAndEmptyOnes)
{
    testsupport::TempDir folder;
    const std::string big(300000, 'a'); // compressible, so deflate really runs
    folder.WriteFile("content/top.txt", "top");
    folder.WriteFile("content/sub/inner.bin", big);
    folder.WriteFile("content/sub/deeper/leaf.txt", "leaf");
    std::filesystem::create_directories(folder.path() / "content" / "empty");
    const auto zipPath = folder.path() / "out.zip";
    // The target already exists with content that is no archive, so appending to it or keeping it
    // would show.
    folder.WriteFile("out.zip", "an old archive, replaced");

    ZipUtility::CreateZip(folder.path() / "content", zipPath);

    auto entries = ReadArchive(zipPath);
    // Sorted by name because the order in which a folder is walked is not fixed.
    std::map<std::string, std::string> byName(entries.begin(), entries.end());
    // The "content" folder itself does not appear in the names. Folders with files in them show up
    // through those files' paths, and the empty one needs its own entry, marked by the trailing
    // slash.
    const std::map<std::string, std::string> expected {
        { "top.txt", "top" },
        { "sub/inner.bin", big },
        { "sub/deeper/leaf.txt", "leaf" },
        { "empty/", "" },
    };
    EXPECT_EQ(byName, expected);
    // 300000 equal bytes must shrink below 30000, which an archive that merely stores them could
    // not do.
    EXPECT_LT(std::filesystem::file_size(zipPath), big.size() / 10);
    EXPECT_FALSE(std::filesystem::exists(zipPath.string() + ".tmp"));
}

TEST(ZipUtilityCreateZip, AMissingFolderLeavesAnExistingArchiveUntouched)
{
    testsupport::TempDir folder;
    const auto zipPath = folder.WriteFile("keep.zip", "not touched");
    ZipUtility::CreateZip(folder.path() / "absent", zipPath);
    // A plain file given as the folder counts as a missing folder: no exception, and the archive
    // stays as it was.
    ZipUtility::CreateZip(folder.WriteFile("a-file.txt", "a file is not a folder"), zipPath);
    std::ifstream file(zipPath, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "not touched");
}

TEST(ZipUtilityCreateZip, AnArchiveInsideItsFolderDoesNotPackItself)
{
    testsupport::TempDir folder;
    folder.WriteFile("a.txt", "a");
    const auto zipPath = folder.WriteFile("self.zip", "the previous archive");
    ZipUtility::CreateZip(folder.path(), zipPath);
    const auto entries = ReadArchive(zipPath);
    // Neither the previous self.zip nor the file being written may be packed, which leaves a.txt
    // alone.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, "a.txt");
}

TEST(ZipUtilityCreateZip, ListedFilesGoInByNameAloneWithDuplicatesAndWithoutMissingOnes)
{
    testsupport::TempDir folder;
    // The photo's bytes include a zero, so the string is built with an explicit length of 4;
    // without it the content would stop after two bytes.
    const std::vector<std::filesystem::path> files {
        folder.WriteFile("one/report.txt", "first"),
        folder.path() / "missing.txt",
        folder.WriteFile("two/deep/report.txt", "second"),
        folder.path() / "one", // a folder is not a file
        folder.WriteFile("photo.jpg", std::string("\xff\xd8\x00\x01", 4)),
    };
    const auto zipPath = folder.path() / "list.zip";
    ZipUtility::CreateZip(files, zipPath);
    // Compared as an ordered list, since a map would merge the two report.txt entries and hide a
    // lost duplicate.
    const std::vector<std::pair<std::string, std::string>> expected {
        { "report.txt", "first" },
        { "report.txt", "second" },
        { "photo.jpg", std::string("\xff\xd8\x00\x01", 4) },
    };
    EXPECT_EQ(ReadArchive(zipPath), expected);
}

TEST(ZipUtilityCreateZip, AnArchiveThatCannotBeWrittenThrowsAndLeavesNothingBehind)
{
    testsupport::TempDir folder;
    const auto source = folder.WriteFile("a.txt", "a");
    // The parent folder is missing and CreateZip must not create it, so opening the target fails.
    const auto zipPath = folder.path() / "no-such-folder" / "out.zip";
    EXPECT_ANY_THROW(ZipUtility::CreateZip(std::vector<std::filesystem::path> { source }, zipPath));
    // The source folder exists here, so the folder form gets as far as the target and has to throw
    // too.
    EXPECT_ANY_THROW(ZipUtility::CreateZip(folder.path(), zipPath));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "no-such-folder"));
}

} // namespace
} // namespace podium
