#include "engine/prefs/Prefs.h"

#include "TestSupport.h"
#include "engine/prefs/Digest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace engine {
namespace {

using testsupport::LogCapture;
using testsupport::TempDir;

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Prefs::ResetForTesting();
        ASSERT_TRUE(Prefs::Open(_dir.path() / "prefs"));
    }
    void TearDown() override { Prefs::ResetForTesting(); }

    // Forgets the in-memory store and loads it again from disk, as a new run would.
    void Reopen()
    {
        Prefs::ResetForTesting();
        ASSERT_TRUE(Prefs::Open(_dir.path() / "prefs"));
    }

    static ino_t InodeOf(const std::filesystem::path& file)
    {
        struct stat info { };
        EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
        return info.st_ino;
    }

    static void WriteFile(const std::filesystem::path& file, const std::string& content)
    {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
    }

    TempDir _dir;
    LogCapture _log;
};

TEST_F(PrefsTest, AbsentIsDistinctFromEmptyAcrossARestart)
{
    Prefs::SetString("empty", "");
    Prefs::SetString("word", "value");
    ASSERT_TRUE(Prefs::Save());
    Reopen();

    EXPECT_TRUE(Prefs::HasKey("empty"));
    EXPECT_EQ(Prefs::GetString("empty", "fallback"), "");
    EXPECT_EQ(Prefs::TryGetString("empty"), std::optional<std::string>(""));
    EXPECT_EQ(Prefs::GetString("word"), "value");
    EXPECT_FALSE(Prefs::HasKey("missing"));
    EXPECT_EQ(Prefs::GetString("missing", "fallback"), "fallback");
    EXPECT_EQ(Prefs::GetString("missing"), "");
    EXPECT_EQ(Prefs::TryGetString("missing"), std::nullopt);
}

TEST_F(PrefsTest, KeepsKeysAndValuesExactly)
{
    const std::string large(1 << 20, 'x');
    const std::string binaryish("a\0b\"\\\n\t}", 9);
    Prefs::SetString("language", "ru");
    Prefs::SetString("Ключ с пробелами", "значение");
    Prefs::SetString(binaryish, binaryish);
    Prefs::SetString("large", large);
    ASSERT_TRUE(Prefs::Save());
    Reopen();

    EXPECT_EQ(Prefs::GetString("language"), "ru");
    EXPECT_EQ(Prefs::GetString("Ключ с пробелами"), "значение");
    EXPECT_EQ(Prefs::GetString(binaryish), binaryish);
    EXPECT_EQ(Prefs::GetString("large"), large);
    EXPECT_EQ(Prefs::PathOf("language").filename(), Digest::Sha256Hex("language"));
}

TEST_F(PrefsTest, InvalidUtf8IsStoredReplacedWithAWarning)
{
    Prefs::SetString("bytes", "ok\xff");
    ASSERT_TRUE(Prefs::Save());
    EXPECT_EQ(_log.Count(LogKind::Warning), 1);
    Reopen();
    EXPECT_EQ(Prefs::GetString("bytes"), "ok\xef\xbf\xbd");
}

TEST_F(PrefsTest, UnsavedChangesAreNotOnDisk)
{
    Prefs::SetString("kept", "old");
    ASSERT_TRUE(Prefs::Save());
    Prefs::SetString("kept", "new");
    Prefs::SetString("fresh", "1");
    Reopen();

    EXPECT_EQ(Prefs::GetString("kept"), "old");
    EXPECT_FALSE(Prefs::HasKey("fresh"));
}

TEST_F(PrefsTest, SaveRewritesOnlyChangedEntriesAndRemovesDeletedOnes)
{
    Prefs::SetString("a", "1");
    Prefs::SetString("b", "2");
    Prefs::SetString("c", "3");
    ASSERT_TRUE(Prefs::Save());
    const auto untouched = InodeOf(Prefs::PathOf("b"));
    const auto changed = InodeOf(Prefs::PathOf("a"));

    Prefs::SetString("a", "changed");
    Prefs::DeleteKey("c");
    ASSERT_TRUE(Prefs::Save());

    EXPECT_EQ(InodeOf(Prefs::PathOf("b")), untouched);
    EXPECT_NE(InodeOf(Prefs::PathOf("a")), changed); // replaced by a rename, never written in place
    EXPECT_FALSE(std::filesystem::exists(Prefs::PathOf("c")));
    Reopen();
    EXPECT_EQ(Prefs::GetString("a"), "changed");
    EXPECT_EQ(Prefs::GetString("b"), "2");
    EXPECT_FALSE(Prefs::HasKey("c"));
}

TEST_F(PrefsTest, SaveKeyWritesOnlyThatKey)
{
    Prefs::SetString("one", "1");
    Prefs::SetString("two", "2");
    ASSERT_TRUE(Prefs::SaveKey("one"));
    Reopen();
    EXPECT_TRUE(Prefs::HasKey("one"));
    EXPECT_FALSE(Prefs::HasKey("two"));
}

TEST_F(PrefsTest, EntryFilesArePrivateToTheUser)
{
    Prefs::SetString("a", "1");
    ASSERT_TRUE(Prefs::Save());
    struct stat info { };
    ASSERT_EQ(::stat(Prefs::PathOf("a").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(Prefs::directory().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

using PrefsCrashTest = PrefsTest;

// A child process saves and dies at a chosen point of the save; the parent then loads the store as the
// next run would.
TEST_F(PrefsCrashTest, ACrashDuringSaveLeavesEachEntryWhole)
{
    struct Case {
        const char* name;
        Prefs::SaveStage crashAt;
        const char* expected;
    };
    const Case cases[] = {
        { "between write and rename", Prefs::SaveStage::TempWritten, "old" },
        { "after the rename", Prefs::SaveStage::Renamed, "new" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Prefs::SetString("key", "old");
        ASSERT_TRUE(Prefs::Save());
        Prefs::SetString("key", "new");
        const auto crashAt = test.crashAt;
        EXPECT_EXIT(
            {
                Prefs::SetSaveHookForTesting([crashAt](Prefs::SaveStage stage, const std::filesystem::path&) {
                    if (stage == crashAt)
                        ::_exit(7);
                });
                Prefs::Save();
                ::_exit(0);
            },
            ::testing::ExitedWithCode(7), "");

        Reopen();
        EXPECT_EQ(Prefs::GetString("key"), test.expected);
        for (const auto& item : std::filesystem::directory_iterator(Prefs::directory()))
            EXPECT_FALSE(item.path().string().ends_with(".tmp")) << "leftover " << item.path();
    }
}

TEST_F(PrefsTest, UnreadableEntriesAreSkippedWithAWarningThatShowsNoContent)
{
    Prefs::SetString("good", "fine");
    Prefs::SetString("moved", "secret-moved");
    ASSERT_TRUE(Prefs::Save());
    const auto dir = Prefs::directory();
    WriteFile(dir / Digest::Sha256Hex("garbled"), "{\"key\": \"garbled\", \"value\": \"secret-garbled");
    WriteFile(dir / Digest::Sha256Hex("number"), R"({"key": "number", "value": 12})");
    // An entry copied under another key's name must not answer for that key.
    std::filesystem::copy_file(dir / Digest::Sha256Hex("moved"), dir / Digest::Sha256Hex("impostor"));
    WriteFile(dir / "notes.txt", "not ours");
    _log.Clear();
    Reopen();

    EXPECT_EQ(Prefs::GetString("good"), "fine");
    EXPECT_EQ(Prefs::GetString("moved"), "secret-moved");
    EXPECT_FALSE(Prefs::HasKey("garbled"));
    EXPECT_FALSE(Prefs::HasKey("number"));
    EXPECT_FALSE(Prefs::HasKey("impostor"));
    EXPECT_EQ(_log.Count(LogKind::Warning), 3);
    EXPECT_TRUE(_log.Contains(LogKind::Warning, Digest::Sha256Hex("garbled")));
    EXPECT_FALSE(_log.Contains("secret"));
    EXPECT_FALSE(_log.Contains("not ours"));
}

TEST_F(PrefsTest, CallsOffTheMainThreadAreRefused)
{
    Prefs::SetString("kept", "1");
    std::thread([] {
        Prefs::SetString("kept", "2");
        Prefs::SetString("other", "3");
        Prefs::DeleteKey("kept");
    }).join();
    EXPECT_EQ(Prefs::GetString("kept"), "1");
    EXPECT_FALSE(Prefs::HasKey("other"));
    EXPECT_EQ(_log.Count(LogKind::Error), 3);
}

TEST(PrefsWithoutDirectory, KeepsValuesInMemoryButRefusesToSave)
{
    LogCapture log;
    Prefs::ResetForTesting();
    Prefs::SetString("a", "1");
    EXPECT_EQ(Prefs::GetString("a"), "1");
    EXPECT_FALSE(Prefs::Save());
    EXPECT_EQ(log.Count(LogKind::Error), 1);
    Prefs::ResetForTesting();
}

TEST(PrefsOpen, FailsClearlyWhenTheDirectoryCannotBeMade)
{
    TempDir dir;
    LogCapture log;
    const auto blocker = dir.path() / "file";
    std::ofstream(blocker) << "x";
    Prefs::ResetForTesting();
    EXPECT_FALSE(Prefs::Open(blocker / "prefs"));
    EXPECT_FALSE(Prefs::isOpen());
    EXPECT_EQ(log.Count(LogKind::Error), 1);
    Prefs::ResetForTesting();
}

} // namespace
} // namespace engine
