/*
 * Checks three file helpers: whether a path lies below a root, with links followed or not; whether
 * a write replaces its target in one step; and whether a name has the form of a temporary file.
 * The first two tests work on real files inside their own TempDir, while the name test touches no
 * files.
 */
#include "engine/core/Files.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

TEST(FilesIsBelowRoot, ChecksNamesAndLinksAsAsked)
{
    testsupport::TempDir dir;
    const auto root = dir.path() / "root";
    fs::create_directories(root / "real" / "deep");
    fs::create_directories(dir.path() / "outside");
    fs::create_directory_symlink(dir.path() / "outside", root / "out");
    fs::create_directory_symlink(root / "real", root / "in");
    // The target of this link is never created, so the link dangles, and the check must still see
    // that it leads outside.
    fs::create_symlink(dir.path() / "outside" / "f", root / "file-out");

    struct Case {
        const char* name;
        fs::path path;
        bool followed; // with FollowLinks::Yes
        // Here a path that passes through a link is refused even when it stays inside: in/deep/x
        // resolves to real/deep/x, so followed is true and unfollowed is false.
        bool unfollowed; // with FollowLinks::No
    };
    const Case cases[] = {
        { "a file below", root / "real" / "a.bin", true, true },
        { "a missing path below", root / "new" / "dir" / "a.bin", true, true },
        { "the root itself", root, false, false },
        { "the root with a trailing separator", root / "", false, false },
        { "dot segments that climb out", root / "real" / ".." / ".." / "x", false, false },
        { "dot segments that stay in", root / "real" / ".." / "real" / "a", true, true },
        { "a sibling sharing the prefix", dir.path() / "root2" / "x", false, false },
        { "through a link that leads out", root / "out" / "x", false, false },
        { "a link that leads out, itself", root / "file-out", false, false },
        { "through a link that stays in", root / "in" / "deep" / "x", true, false },
        { "relative to the working directory", fs::path("relative/x"), false, false },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(Files::IsBelowRoot(root, test.path, Files::FollowLinks::Yes), test.followed);
        EXPECT_EQ(Files::IsBelowRoot(root, test.path, Files::FollowLinks::No), test.unfollowed);
    }
}

TEST(FilesWriteAtomically, ReplacesWholeWithItsModeAndLeavesNoTemporaryFile)
{
    testsupport::TempDir dir;
    const auto target = dir.path() / "state.json";
    ASSERT_TRUE(Files::WriteAtomically(target, "old"));
    std::string seenBeforeRename;
    // The last argument is called before the rename, so reading the target there must still give
    // the old contents, however large the new data is.
    ASSERT_TRUE(Files::WriteAtomically(
        target, std::string(100000, 'n'), nullptr, 0600, [&] { seenBeforeRename = Read(target); }));
    EXPECT_EQ(seenBeforeRename, "old") << "the target changes only by the rename";
    EXPECT_EQ(Read(target), std::string(100000, 'n'));
    struct stat status { };
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // A leftover temporary file would be listed here as a second entry beside the target.
    for (const auto& item : fs::directory_iterator(dir.path()))
        EXPECT_EQ(item.path(), target);

    std::string error;
    EXPECT_FALSE(Files::WriteAtomically(dir.path() / "missing" / "x", "data", &error));
    EXPECT_FALSE(error.empty());
}

TEST(FilesIsAtomicTemporary, KnowsOnlyItsOwnNames)
{
    EXPECT_TRUE(Files::IsAtomicTemporary("content.json.~0123456789abcdef.tmp"));
    EXPECT_FALSE(Files::IsAtomicTemporary("clip.mp4.tmp")) << "a partial download is not one";
    EXPECT_FALSE(Files::IsAtomicTemporary("content.json.~0123456789ABCDEF.tmp"));
    EXPECT_FALSE(Files::IsAtomicTemporary(".~0123456789abcdef.tmp"));
    // Fifteen hex digits, where the accepted name has sixteen.
    EXPECT_FALSE(Files::IsAtomicTemporary("a.~0123456789abcde.tmp"));
}

} // namespace
} // namespace engine
