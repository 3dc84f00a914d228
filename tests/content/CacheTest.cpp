/*
 * Runs Cache's static functions on real files in a temporary data directory and checks the disk
 * afterwards. The path tests come first because the file operations rely on the same containment:
 * a uri that does not resolve below the content directory gives an empty path and must have no
 * effect. The later tests cover the sweep at start, clearing, sizes and the JSON catalogue files.
 * LogCapture and MessageRecorder collect what Cache logs and what it shows to the user.
 */
#include "content/cache/Cache.h"

#include "../foundation/LogCapture.h"
#include "ContentTestSupport.h"
#include "content/model/ContentFile.h"
#include "content/model/ContentItem.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <unistd.h>

namespace podium {
namespace {

namespace fs = std::filesystem;
using testing::MessageRecorder;
using testing::TempCacheDir;

// A file that cannot be opened reads as an empty string, so a comparison with the expected text
// fails instead of throwing.
std::string ReadText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

TEST(CacheContentFileExists, CountsAFileOnlyAtItsExactSize)
{
    struct Case {
        const char* name;
        std::optional<std::string> uri;
        // The bytes to put on disk, or none for no file. The expected size is 10 in all cases.
        std::optional<int64_t> sizeOnDisk;
        bool exists;
    };
    const Case cases[] = {
        { "exact size", "a/b.mp4", 10, true },
        { "partial", "a/b.mp4", 4, false },
        { "one byte larger", "a/b.mp4", 11, false },
        { "absent", "a/b.mp4", std::nullopt, false },
        { "empty uri", "", std::nullopt, false }, // The content directory itself exists: a classic trap.
        { "null uri", std::nullopt, std::nullopt, false },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        TempCacheDir dir; // A fresh directory per case, so one case can't hide another.
        if (test.sizeOnDisk)
            dir.WriteFile(*test.uri, *test.sizeOnDisk);
        const ContentFile file { test.uri, 10 };
        EXPECT_EQ(Cache::ContentFileExists(file), test.exists);
        EXPECT_EQ(file.existsInCache(), test.exists);
        // Reports what is on disk whatever the expected size: 4 for the partial file, where
        // ContentFileExists says no.
        EXPECT_EQ(Cache::CachedFileSize(file), test.sizeOnDisk.value_or(0));
    }
}

// The uri is judged by where it ends up, not by how it looks: a/./c/../b.jpg stays inside and
// resolves to a/b.jpg, while a/../../x climbs out and is refused. Reserved names are compared
// after the same step, so a/../playlists_order.json is refused too. For ../content2/x a plain
// comparison of text prefixes would wrongly match the content directory.
TEST(CacheContentFilePath, ResolvesStrictlyBelowTheContentDirectory)
{
    TempCacheDir dir;
    const std::string content = dir.content().string();
    struct Case {
        const char* name;
        std::string uri;
        std::string expected; // "" for refused
    };
    // The NUL case passes its length of 10, because a plain literal would end at the NUL and lose
    // the part that climbs out.
    const Case cases[] = {
        { "two segments", "a/b.jpg", content + "/a/b.jpg" },
        { "dot segments that stay inside", "a/./c/../b.jpg", content + "/a/b.jpg" },
        { "percent forms are names, not escapes", "%2e%2e/x", content + "/%2e%2e/x" },
        { "rooted inside", content + "/a/b.jpg", content + "/a/b.jpg" },
        // The cache's own files are no catalogue file's to name, rooted or not.
        { "the content catalogue", "content.json", "" },
        { "the content catalogue, rooted", content + "/content.json", "" },
        { "the playlists", "playlists.json", "" },
        { "the downloaded playlists", "./playlists_downloaded.json", "" },
        { "the playlists order", "a/../playlists_order.json", "" },
        { "the playlists order, as a directory", "playlists_order.json/", "" },
        { "the content catalogue, as a directory", "content.json//", "" },
        { "the scratch directory", "~temp", "" },
        { "the scratch directory, as a directory", "~temp/", "" },
        { "below the scratch directory", "~temp/x/y.bin", "" },
        { "a catalogue name one level down", "a/content.json", content + "/a/content.json" },
        { "trailing separator", "a/", content + "/a" },
        { "empty", "", "" },
        { "parent", "../x", "" },
        { "climbs back out", "a/../../x", "" },
        { "sibling with the same prefix", "../content2/x", "" },
        { "the directory itself", "./", "" },
        { "the directory itself, bare", ".", "" },
        { "the directory itself, via a child", "a/..", "" },
        { "absolute outside", "/etc/passwd", "" },
        { "rooted at the data directory", dir.root().string() + "/x", "" },
        { "NUL", std::string("a\0/../../x", 10), "" },
        { "line break", "a/b\nc", "" },
        { "escape character", "a/\x1b[2J", "" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(Cache::ContentFilePath(test.uri), test.expected);
    }
}

// Tries the operations that create, delete and measure on a path that leads to a real file
// outside, so a missing check would show on disk.
TEST(CacheContentFilePath, ARefusedUriTouchesNothing)
{
    TempCacheDir dir;
    const fs::path outside = dir.root() / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "victim.txt") << "keep";
    const std::string hostile = "../outside/victim.txt";

    Cache::CreateDirs("../outside/new/x.bin");
    EXPECT_FALSE(fs::exists(outside / "new"));
    Cache::DeleteContentFile(hostile);
    EXPECT_TRUE(fs::exists(outside / "victim.txt"));
    // The file holds exactly 4 bytes, so the size matches and the answer can be false only because
    // the uri is refused.
    EXPECT_FALSE(Cache::ContentFileExists({ hostile, 4 }));
    EXPECT_EQ(Cache::CachedFileSize({ hostile, 4 }), 0);

    auto item = std::make_shared<ContentItem>(ContentType::Audio);
    // Clearing an item deletes the directory of its file, which here would be the whole outside
    // directory.
    item->audio()->files = { { "../outside/victim.txt", 4 } };
    Cache::ClearContentItem(*item);
    EXPECT_TRUE(fs::exists(outside / "victim.txt"));
}

// A link inside the content directory is followed: one that leads outside names no file for any
// operation, one that stays inside is an ordinary path.
TEST(CacheContentFilePath, ContainmentHoldsThroughSymbolicLinks)
{
    TempCacheDir dir;
    const fs::path outside = dir.root() / "outside";
    fs::create_directories(outside / "sub");
    std::ofstream(outside / "victim.bin") << "keep";
    fs::create_directories(dir.content() / "real");
    // Three links: a directory and a file that lead outside, and a directory that stays inside.
    fs::create_directory_symlink(outside, dir.content() / "out");
    fs::create_symlink(outside / "victim.bin", dir.content() / "file-out.bin");
    fs::create_directory_symlink(dir.content() / "real", dir.content() / "in");

    for (const char* uri : { "out/victim.bin", "out/sub/new.bin", "file-out.bin", "out" }) {
        SCOPED_TRACE(uri);
        EXPECT_EQ(Cache::ContentFilePath(std::string(uri)), "");
        // Through the link out this would create outside/x, which is checked for after the loop.
        Cache::CreateDirs(std::string(uri) + "/x/y.bin");
        Cache::DeleteContentFile(uri);
        EXPECT_FALSE(Cache::ContentFileExists({ uri, 4 }));
        EXPECT_EQ(Cache::CachedFileSize({ uri, 4 }), 0);
        auto item = std::make_shared<ContentItem>(ContentType::Audio);
        // Puts the link itself in the place of the item's directory, the thing that clearing
        // removes.
        item->audio()->files = { { std::string(uri) + "/a.mp3", 4 } };
        Cache::ClearContentItem(*item);
    }
    EXPECT_TRUE(fs::exists(outside / "victim.bin"));
    EXPECT_TRUE(fs::is_empty(outside / "sub"));
    EXPECT_FALSE(fs::exists(outside / "x"));

    // The result keeps the name of the link, not that of the directory it leads to.
    EXPECT_EQ(Cache::ContentFilePath(std::string("in/a.jpg")), (dir.content() / "in" / "a.jpg").string());
}

// A save writes to a temporary name beside its target, and an interrupted one leaves that file
// behind. Init removes such files unless another holder has them locked. The size leaves them out
// whether or not they have been swept: 10 + 5 + 2 is 17, without the three files of 1000.
TEST(CacheInit, SweepsWhatInterruptedCatalogueSavesLeftAndTheSizeNeverCountsIt)
{
    TempCacheDir dir;
    dir.WriteFile("a/b.jpg", 10);
    dir.WriteFile("a/c.mp4.tmp", 5); // a partial download: kept and counted
    dir.WriteText("content.json", "[]");
    const auto stale = dir.WriteFile("content.json.~0123456789abcdef.tmp", 1000);
    const auto older = dir.WriteFile("playlists.json.~12345678901234", 1000);
    const auto live = dir.WriteFile("playlists.json.~fedcba9876543210.tmp", 1000);
    const int writer = ::open(live.c_str(), O_RDWR | O_CLOEXEC); // a save still running in another process
    ASSERT_GE(writer, 0);
    // flock locks belong to the open file, so a lock taken here also counts against another open
    // in the same process. The descriptor stays open past Init, since closing it would release the
    // lock.
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    EXPECT_EQ(Cache::CalculateContentSize(), 10 + 5 + 2);

    Cache::Init();
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_FALSE(fs::exists(older));
    EXPECT_TRUE(fs::exists(live));
    EXPECT_TRUE(fs::exists(dir.content() / "a" / "c.mp4.tmp"));
    // The locked file is still on disk at this point and still not counted.
    EXPECT_EQ(Cache::CalculateContentSize(), 10 + 5 + 2);
    ::close(writer);
}

TEST(CacheCreateDirs, CreatesTheDirectoryOfTheFile)
{
    TempCacheDir dir;
    Cache::CreateDirs("item7/media/clip.mp4");
    EXPECT_TRUE(fs::is_directory(dir.content() / "item7" / "media"));
    EXPECT_FALSE(fs::exists(dir.content() / "item7" / "media" / "clip.mp4"));
}

// Of the four JSON files, content.json and playlists.json stay, while the two about downloaded
// playlists and their order go with the directories.
TEST(CacheClearContent, RemovesDirectoriesAndDownloadFilesButKeepsTheCatalogue)
{
    TempCacheDir dir;
    MessageRecorder messages;
    dir.WriteFile("a/b.jpg", 3);
    dir.WriteFile("~temp/scratch", 3);
    for (const char* name :
        { "content.json", "playlists.json", "playlists_downloaded.json", "playlists_order.json" })
        dir.WriteText(name, "[]");
    Cache::ClearContent();
    EXPECT_TRUE(fs::exists(dir.content() / "content.json"));
    EXPECT_TRUE(fs::exists(dir.content() / "playlists.json"));
    EXPECT_FALSE(fs::exists(dir.content() / "playlists_downloaded.json"));
    EXPECT_FALSE(fs::exists(dir.content() / "playlists_order.json"));
    EXPECT_FALSE(fs::exists(dir.content() / "a"));
    EXPECT_FALSE(fs::exists(dir.content() / "~temp"));
    // Asking for a scratch path creates the scratch directory again, so callers can write at once
    // even after a clear has removed it.
    EXPECT_EQ(Cache::TempFilePath("x"), (dir.content() / "~temp" / "x").string());
    EXPECT_TRUE(fs::is_directory(dir.content() / "~temp"));
    EXPECT_EQ(Cache::TempFilePath(""), "");
    EXPECT_TRUE(messages.messages.empty());
}

// Clearing an item removes a whole directory, not single files, so items that share a directory
// would lose their files together.
TEST(CacheClearContentItem, DeletesTheDirectoryOfTheFirstFileWithAUri)
{
    TempCacheDir dir;
    testing::TestCatalogue catalogue;
    dir.WriteFile("i1/a.jpg", 4);
    dir.WriteFile("keep/b.jpg", 4);
    // The slideshow below refers to this image by its id 1, so the image must be in the catalogue
    // for its path to be found.
    catalogue.AddImage(1, "i1/a.jpg", 4);
    // A slideshow lists its nested items' files: the first of them names the directory that goes.
    auto slideshow = ContentItem(ContentType::Slideshow);
    slideshow.slideshow()->items = { SlideshowItem { 1, 0 } };
    Cache::ClearContentItem(slideshow);
    EXPECT_FALSE(fs::exists(dir.content() / "i1"));
    EXPECT_TRUE(fs::exists(dir.content() / "keep"));

    dir.WriteFile("v2/clip.mp4", 4);
    auto video = ContentItem(ContentType::Video); // No thumbnail uri: the stream's file decides.
    video.video()->streams.push_back({ VideoQuality::Low, { { "v2/clip.mp4", 4 } } });
    Cache::ClearContentItem(video);
    EXPECT_FALSE(fs::exists(dir.content() / "v2"));
    // The content directory itself must survive the removal of an item's directory.
    EXPECT_TRUE(fs::exists(dir.content()));
}

// The scratch directory goes as well because it is not in the list, while files directly in the
// content directory stay.
TEST(CacheClearExtraContent, KeepsOnlyTheNamedDirectories)
{
    TempCacheDir dir;
    dir.WriteFile("used/a", 1);
    // Differs from the listed used2 in its capital letter alone.
    dir.WriteFile("Used2/a", 1);
    dir.WriteFile("stale/a", 1);
    dir.WriteText("content.json", "[]");
    Cache::ClearExtraContent({ "used", "used2" });
    EXPECT_TRUE(fs::exists(dir.content() / "used"));
    EXPECT_FALSE(fs::exists(dir.content() / "Used2")) << "names compare exactly";
    EXPECT_FALSE(fs::exists(dir.content() / "stale"));
    EXPECT_FALSE(fs::exists(dir.content() / "~temp"));
    EXPECT_TRUE(fs::exists(dir.content() / "content.json"));
}

TEST(CacheSizes, CountEveryFileBelowTheContentDirectory)
{
    TempCacheDir dir;
    EXPECT_EQ(Cache::CalculateContentSize(), 0);
    dir.WriteFile("a/b.mp4", 100);
    dir.WriteFile("a/c.mp4.tmp", 7);
    dir.WriteFile("~temp/x", 3);
    dir.WriteText("content.json", "[]");
    // 100 + 7 + 3 + 2: partial downloads, scratch files and the catalogue all count.
    EXPECT_EQ(Cache::CalculateContentSize(), 112);
    std::error_code ignored;
    // Without a content directory the size is 0, not an error.
    fs::remove_all(dir.content(), ignored);
    EXPECT_EQ(Cache::CalculateContentSize(), 0);
}

TEST(CacheCatalogueFiles, SaveReplacesWholeAndReadGivesEmptyListWhenMissing)
{
    TempCacheDir dir;
    EXPECT_EQ(Cache::ReadPlaylistsCacheFile(), "[]");
    EXPECT_EQ(Cache::ReadContentCacheFile(), "[]");
    Cache::SaveContentCacheFile(R"([{"id":1}])");
    // The second save must leave its own text alone, with nothing of the first before or after it.
    Cache::SaveContentCacheFile(R"([{"id":2}])");
    Cache::SavePlaylistsCacheFile("[1]");
    Cache::SaveDownloadedPlaylistsCacheFile("[2]");
    Cache::SavePlaylistsOrderCacheFile(R"([{"id":1,"index":0}])");
    EXPECT_EQ(Cache::ReadContentCacheFile(), R"([{"id":2}])");
    EXPECT_EQ(Cache::ReadPlaylistsCacheFile(), "[1]");
    EXPECT_EQ(ReadText(Cache::downloadedPlaylistsCachePath()), "[2]");
    EXPECT_EQ(Cache::ReadPlaylistsOrderCacheFile(), R"([{"id":1,"index":0}])");
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.content()))
        ++entries;
    // The four catalogue files and the ~temp directory.
    EXPECT_EQ(entries, 5u) << "no temporary file is left beside the catalogue files";

    Cache::DeleteServiceFiles();
    EXPECT_EQ(Cache::ReadContentCacheFile(), "[]");
    EXPECT_FALSE(fs::exists(Cache::playlistsOrderCachePath()));
}

// Covers a save that fails at its last step. The user gets one message, the log gets the reason,
// and what was there before stays untouched.
TEST(CacheCatalogueFiles, AFailedSaveIsLoggedShownAndLeavesNothingBehind)
{
    TempCacheDir dir;
    // A directory in the file's place cannot be replaced by a file.
    dir.WriteText("playlists.json/keep", "x");
    MessageRecorder messages;
    testing::LogCapture log;
    Cache::SavePlaylistsCacheFile("[new]");
    ASSERT_EQ(messages.messages.size(), 1u);
    // Finding the text at position 0 means that the message starts with it; the reason after it
    // depends on the system and is not compared.
    EXPECT_EQ(
        messages.messages[0].rfind("Ошибка сохранения файла!\n\n" + Cache::playlistsCachePath() + "\n\n", 0),
        0u);
    EXPECT_TRUE(log.Contains("[ERROR] [Cache] File [" + Cache::playlistsCachePath() + "] saving error ["));
    EXPECT_TRUE(fs::exists(dir.content() / "playlists.json" / "keep"));
    EXPECT_EQ(Cache::ReadPlaylistsCacheFile(), "[]") << "what cannot be read reads as an empty list";
    EXPECT_TRUE(log.Contains("[ERROR] [Cache] Cannot read [" + Cache::playlistsCachePath() + "]"));
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.content()))
        ++entries;
    EXPECT_EQ(entries, 2u) << "only ~temp and the directory: the temporary file is gone";
}

TEST(CacheDelete, DeletesFilesAndIgnoresWhatIsNotThere)
{
    TempCacheDir dir;
    testing::LogCapture log;
    const auto file = dir.WriteFile("a/b", 1);
    Cache::Delete("");
    Cache::Delete((dir.content() / "missing").string());
    // Must come before the real deletion below, which writes this very text to the log.
    EXPECT_FALSE(log.Contains("[Cache] Delete file"));
    Cache::Delete(file.string());
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(log.Contains("[INFO] [Cache] Delete file [" + file.string() + "]"));
}

TEST(CacheLayout, NamesTheFilesUnderTheDataDirectory)
{
    TempCacheDir dir;
    EXPECT_EQ(Cache::contentPath(), dir.content().string());
    EXPECT_EQ(Cache::tempPath(), (dir.content() / "~temp").string());
    EXPECT_EQ(Cache::contentCachePath(), (dir.content() / "content.json").string());
    EXPECT_EQ(Cache::playlistsCachePath(), (dir.content() / "playlists.json").string());
    // This path is resolved from the data directory, so the uri has to carry the content directory
    // in front of the file name.
    EXPECT_EQ(Cache::DataFilePath(Cache::contentFileUri), (dir.root() / "content" / "content.json").string());
}

} // namespace
} // namespace podium
