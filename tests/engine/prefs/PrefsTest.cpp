/*
 * Exercises the preference store through real files: values are set in memory, Save or SaveKey
 * writes them, and a reset followed by Open reads them back as a new run would. An entry is a file
 * named by the SHA-256 of its key, with key and value inside. The later tests damage that
 * directory, crash in the middle of a save or run several processes on it, and check that values
 * stay whole and bad files are reported without their content. Prefs is static, so tests must
 * reset it between uses.
 */
#include "engine/prefs/Prefs.h"

#include "TestSupport.h"
#include "engine/core/Files.h"
#include "engine/prefs/Digest.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace engine {
namespace {

using testsupport::LogCapture;
using testsupport::TempDir;

// Gives a test an open store in a temporary directory and captures the log, so that warnings and
// errors can be counted. Closing the store in TearDown comes before the directory member is
// destroyed.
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

    // Replacing a file by rename gives its path another inode, while a file left alone keeps its
    // own. Comparing inodes therefore shows whether a save touched an entry even when the content
    // is the same.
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
    // An empty value is a present optional, a missing key is nullopt. GetString alone cannot tell
    // them apart unless the fallback differs from the empty string.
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
    // The explicit length carries the text past the embedded NUL, where a plain C string would end
    // after "a". The nine bytes are the eight written characters and the literal's closing NUL.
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
    // Hashing gives a fixed-length hex name, so keys with spaces, NULs or other characters awkward
    // in a path need no escaping.
    EXPECT_EQ(Prefs::PathOf("language").filename(), Digest::Sha256Hex("language"));
}

TEST_F(PrefsTest, InvalidUtf8IsStoredReplacedWithAWarning)
{
    // The byte ff cannot occur in UTF-8. It comes back as ef bf bd, the encoding of the
    // replacement character U+FFFD, while the valid "ok" before it survives.
    Prefs::SetString("bytes", "ok\xff");
    ASSERT_TRUE(Prefs::Save());
    // One warning for setting and saving together, not one for each step.
    EXPECT_EQ(_log.Count(LogKind::Warning), 1);
    Reopen();
    EXPECT_EQ(Prefs::GetString("bytes"), "ok\xef\xbf\xbd");
}

TEST_F(PrefsTest, UnsavedChangesAreNotOnDisk)
{
    Prefs::SetString("kept", "old");
    ASSERT_TRUE(Prefs::Save());
    // Both changes stay in memory: one overwrites a saved entry, the other adds a new one, and the
    // reopen drops them both.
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
    // The replacement is written as a separate file while the old one still exists, so the two
    // cannot share an inode and the comparison below is reliable.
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
    // The change to "two" stays pending in memory, so the reopen loses it.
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
    // The mask removes the file type bits that st_mode also holds. The result must be exact: read
    // and write for the owner, nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(Prefs::directory().c_str(), &info), 0);
    // A directory also needs the execute bit to be entered, hence 0700.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

using PrefsCrashTest = PrefsTest;

// A child process saves and dies at a chosen point of the save; the parent then loads the store as the
// next run would.
TEST_F(PrefsCrashTest, ACrashDuringSaveLeavesEachEntryWhole)
{
    // The rename is the point of commit: a crash before it must leave the old value, a crash after
    // it the new one.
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
        // The statement runs in a child process, so neither the hook nor the exit touches the
        // parent. Code 7 proves that the save reached the chosen stage; a save that ran to its end
        // would exit with 0 and fail the test.
        EXPECT_EXIT(
            {
                Prefs::SetSaveHookForTesting([crashAt](Prefs::SaveStage stage, const std::filesystem::path&) {
                    // Leaving by _exit skips exit handlers and stream flushing, which is close to
                    // a real crash.
                    if (stage == crashAt)
                        ::_exit(7);
                });
                Prefs::Save();
                ::_exit(0);
            },
            ::testing::ExitedWithCode(7), "");

        // The parent still holds the unsaved "new" in memory, so it has to reload to see what the
        // child left on disk.
        Reopen();
        EXPECT_EQ(Prefs::GetString("key"), test.expected);
        // The crash before the rename leaves a temporary file behind; the reopen above must have
        // swept it.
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
    // The JSON breaks off inside the value, whereas the next entry is well formed but holds a
    // number where a string is needed.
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
    // One each for "garbled", "number" and "impostor". The name notes.txt is not that of an entry,
    // so that file is passed over without a warning.
    EXPECT_EQ(_log.Count(LogKind::Warning), 3);
    // The warning identifies the entry by its file name, the digest; the damaged text must not
    // reach the log.
    EXPECT_TRUE(_log.Contains(LogKind::Warning, Digest::Sha256Hex("garbled")));
    EXPECT_FALSE(_log.Contains("secret"));
    EXPECT_FALSE(_log.Contains("not ours"));
}

TEST_F(PrefsTest, UnreadableEntryIsMovedAsideAndNoSaveOfItsKeyReplacesIt)
{
    const auto dir = Prefs::directory();
    const auto file = dir / Digest::Sha256Hex("record");
    const std::string damaged[] = { "{\"key\": \"record\", \"value\": \"first", "second damage" };
    // Each round damages the same entry file, reopens and saves a fresh value. The second round
    // finds the name ".corrupt" already taken, so its bytes must go to ".2.corrupt".
    for (const auto& bytes : damaged) {
        WriteFile(file, bytes);
        Reopen();
        EXPECT_FALSE(Prefs::HasKey("record"));
        Prefs::SetString("record", "fresh");
        // The fresh value is saved under the entry's usual name, which must not cost the damaged
        // bytes.
        ASSERT_TRUE(Prefs::Save());
    }
    auto read = [](const std::filesystem::path& path) {
        std::ifstream stream(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(stream), {});
    };
    const auto name = file.filename().string();
    EXPECT_EQ(read(dir / (name + ".corrupt")), damaged[0]);
    EXPECT_EQ(read(dir / (name + ".2.corrupt")), damaged[1]) << "an earlier copy is never replaced";
    Reopen();
    EXPECT_EQ(Prefs::GetString("record"), "fresh");
    EXPECT_TRUE(_log.Contains(LogKind::Warning, name + " moved aside to " + name + ".2.corrupt"));
    EXPECT_FALSE(_log.Contains("first"));
}

TEST_F(PrefsTest, AFifoUnderAnEntryNameIsSkippedWithAWarning)
{
    Prefs::SetString("good", "fine");
    ASSERT_TRUE(Prefs::Save());
    const auto fifo = Prefs::directory() / Digest::Sha256Hex("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    _log.Clear();
    Reopen(); // Opening the FIFO for reading would wait for a writer that never comes.
    EXPECT_EQ(Prefs::GetString("good"), "fine");
    EXPECT_FALSE(Prefs::HasKey("pipe"));
    // The name is a proper digest, so it would pass for an entry; the file's type is what rules it
    // out.
    EXPECT_TRUE(_log.Contains(LogKind::Warning, fifo.filename().string() + ": not a regular file"));
}

TEST_F(PrefsTest, OpenSweepsOnlyTemporaryFilesNoWriterHolds)
{
    const auto dir = Prefs::directory();
    const auto entry = dir / Digest::Sha256Hex("key");
    // The three names cover a temporary without a lock, one that will be locked, and the plain
    // ".tmp" form. They hold the same content, so the lock alone decides which survives.
    const auto stale = entry.string() + ".~0123456789abcdef.tmp";
    const auto live = entry.string() + ".~fedcba9876543210.tmp";
    const auto legacy = entry.string() + ".tmp";
    for (const auto& path : { stale, live, legacy })
        WriteFile(path, "partial");
    // Another writer is still writing this one: it holds the lock until its rename.
    const int writer = ::open(live.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    // An flock belongs to the open file description, not to the process. The store opens the file
    // separately, so it finds the lock held even though the test runs in the same process.
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    Reopen();
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_FALSE(std::filesystem::exists(legacy));
    EXPECT_TRUE(std::filesystem::exists(live));
    ::close(writer);
    // Closing the descriptor released the lock, so the same file may now be swept.
    Reopen();
    EXPECT_FALSE(std::filesystem::exists(live)) << "once its writer is gone it is stale";
}

// Two processes on one directory save the same keys over and over while a third opens the store again
// and again: every save succeeds, and each entry ends as one whole value that one of them wrote.
TEST_F(PrefsTest, TwoProcessesSavingTheSameKeysLeaveWholeValues)
{
    constexpr int Rounds = 150;
    const auto dir = Prefs::directory();
    // In the parent this returns the child's pid; the child does its rounds and leaves by _exit,
    // so it never returns into the test framework.
    auto run = [&dir](char writer) -> pid_t {
        const pid_t child = ::fork();
        if (child != 0)
            return child;
        // The child inherits a copy of the parent's open store and starts over with its own.
        Prefs::ResetForTesting();
        // The count becomes the exit status, which keeps just eight bits: 256 failures would read
        // as 0, so the value is capped at 100.
        int failures = Prefs::Open(dir) ? 0 : 1;
        for (int round = 0; round < Rounds; ++round) {
            // This child writes nothing. Its repeated opens sweep temporaries while the other two
            // are saving, and must not remove one still in use.
            if (writer == 'O') {
                failures += Prefs::Open(dir) ? 0 : 1;
                continue;
            }
            // Values large enough that a write takes several system calls.
            const std::string value = std::string(1, writer) + std::to_string(round) + ":"
                + std::string(static_cast<size_t>(20000 + round), writer);
            for (const char* key : { "shared", "other" })
                Prefs::SetString(key, value);
            // A key of its own for each writer and round, so that an entry lost to the other
            // process's save would show up at the end.
            Prefs::SetString(std::string("own.") + writer + std::to_string(round), value);
            failures += Prefs::Save() ? 0 : 1;
        }
        ::_exit(failures > 100 ? 100 : failures);
    };
    const pid_t children[] = { run('A'), run('B'), run('O') };
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child killed by a signal has no exit status to read.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "failed saves or opens in child " << child;
    }
    Reopen();
    for (const char* key : { "shared", "other" }) {
        SCOPED_TRACE(key);
        // "<writer><round>:" and then exactly 20000 + round copies of the writer's letter.
        const auto value = Prefs::GetString(key);
        const auto colon = value.find(':');
        ASSERT_NE(colon, std::string::npos) << value.substr(0, 40);
        ASSERT_TRUE(value[0] == 'A' || value[0] == 'B') << value.substr(0, 40);
        const auto body = value.substr(colon + 1);
        // The number between the letter and the colon gives the expected length: for "A149:" it is
        // 20149. A cut-off value fails here, and one with foreign bytes fails in the next check.
        EXPECT_EQ(body.size(), 20000u + std::stoul(value.substr(1, colon - 1)));
        EXPECT_EQ(body.find_first_not_of(value[0]), std::string::npos) << "a value mixed from two writers";
    }
    for (char writer : { 'A', 'B' }) {
        for (int round = 0; round < Rounds; ++round)
            EXPECT_TRUE(Prefs::HasKey(std::string("own.") + writer + std::to_string(round)));
    }
    // With the writers finished, no temporary may remain.
    for (const auto& item : std::filesystem::directory_iterator(dir))
        EXPECT_FALSE(Files::IsAtomicTemporary(item.path().filename().string())) << item.path();
}

TEST_F(PrefsTest, CallsOffTheMainThreadAreRefused)
{
    Prefs::SetString("kept", "1");
    // The join makes the checks run after the three calls have returned. Each of them is refused
    // with an error of its own, hence the count of three.
    std::thread([] {
        Prefs::SetString("kept", "2");
        Prefs::SetString("other", "3");
        Prefs::DeleteKey("kept");
    }).join();
    EXPECT_EQ(Prefs::GetString("kept"), "1");
    EXPECT_FALSE(Prefs::HasKey("other"));
    EXPECT_EQ(_log.Count(LogKind::Error), 3);
}

// Uses no fixture, so no directory is open. Reads and writes in memory still work; just the save
// fails, with one error.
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
    // A regular file stands where a parent directory is needed, so the directory cannot be created
    // even by a user whom permissions would not stop.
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
