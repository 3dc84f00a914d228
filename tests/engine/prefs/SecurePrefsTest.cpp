/*
 * Exercises the encrypted store layered on Prefs: a value is sealed under the configured secret,
 * encoded as Base64, kept in Prefs under a disguised name and saved in the same call. The tests
 * write to Prefs directly to damage a stored value, then check that reads treat it as absent and
 * that writes first move it aside. Others cover where the secret comes from and what happens
 * without one. Both stores are static and must be reset between tests, and an open Prefs and a
 * secret are needed before values can be written.
 */
#include "engine/prefs/SecurePrefs.h"

#include "TestSupport.h"
#include "engine/prefs/Base64.h"
#include "engine/prefs/Prefs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace engine {
namespace {

using testsupport::LogCapture;
using testsupport::ScopedEnv;
using testsupport::TempDir;

constexpr const char* Secret = "test secret for the encrypted store";

class SecurePrefsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Prefs::ResetForTesting();
        SecurePrefs::ResetForTesting();
        ASSERT_TRUE(Prefs::Open(_dir.path() / "prefs"));
        SecurePrefs::SetSecret(Secret);
    }
    void TearDown() override
    {
        SecurePrefs::ResetForTesting();
        Prefs::ResetForTesting();
    }

    // Resets Prefs alone, so SecurePrefs keeps its secret and can open the values that were loaded
    // again.
    void Reopen()
    {
        Prefs::ResetForTesting();
        ASSERT_TRUE(Prefs::Open(_dir.path() / "prefs"));
    }

    TempDir _dir;
    LogCapture _log;
};

TEST_F(SecurePrefsTest, RoundTripsValuesThroughARestartWithoutASave)
{
    const std::string large(200000, 'z');
    ASSERT_TRUE(SecurePrefs::SetString("User", R"({"login":"presenter","token":"t0k3n"})"));
    ASSERT_TRUE(SecurePrefs::SetString("Empty", ""));
    ASSERT_TRUE(SecurePrefs::SetString("Large", large));
    Reopen(); // every change is on disk already

    EXPECT_EQ(SecurePrefs::GetString("User"), R"({"login":"presenter","token":"t0k3n"})");
    EXPECT_TRUE(SecurePrefs::HasKey("Empty"));
    EXPECT_EQ(SecurePrefs::TryGetString("Empty"), std::optional<std::string>(""));
    EXPECT_EQ(SecurePrefs::GetString("Large"), large);
    EXPECT_FALSE(SecurePrefs::HasKey("Missing"));
    EXPECT_EQ(SecurePrefs::GetString("Missing", "fallback"), "fallback");
    // Covers the empty and the missing key too: neither counts as damage.
    EXPECT_EQ(_log.Count(LogKind::Warning), 0);
}

TEST_F(SecurePrefsTest, HidesBothNameAndValue)
{
    ASSERT_TRUE(SecurePrefs::SetString("Billing", "balance 100"));
    const auto name = SecurePrefs::StoredName("Billing");
    // The name is the prefix and 64 more characters whatever the key's length, so it does not give
    // that length away.
    ASSERT_EQ(name.size(), std::string("secure.").size() + 64);
    EXPECT_TRUE(name.starts_with("secure."));
    EXPECT_EQ(name.find("Billing"), std::string::npos);
    EXPECT_FALSE(Prefs::HasKey("Billing"));

    const auto stored = Prefs::GetString(name);
    EXPECT_EQ(stored.find("balance"), std::string::npos);
    const auto sealed = Base64::Decode(stored);
    ASSERT_TRUE(sealed.has_value());
    // A 12-byte nonce, the text and a 16-byte tag: 12 + 11 + 16 makes 39 bytes for "balance 100".
    EXPECT_EQ(sealed->size(), 12 + std::string("balance 100").size() + 16);

    // A fresh nonce each time: the same value never looks the same twice.
    ASSERT_TRUE(SecurePrefs::SetString("Billing", "balance 100"));
    EXPECT_NE(Prefs::GetString(name), stored);

    // Reads the entry's file itself, since Prefs also records the name it stores under, and
    // neither that name nor the value may show the original.
    std::ifstream file(Prefs::PathOf(name));
    const std::string onDisk((std::istreambuf_iterator<char>(file)), {});
    EXPECT_EQ(onDisk.find("balance"), std::string::npos);
    EXPECT_EQ(onDisk.find("Billing"), std::string::npos);
}

TEST_F(SecurePrefsTest, StoredFilesArePrivateToTheUser)
{
    ASSERT_TRUE(SecurePrefs::SetString("User", "x"));
    struct stat info { };
    ASSERT_EQ(::stat(Prefs::PathOf(SecurePrefs::StoredName("User")).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SecurePrefsTest, DeleteIsSavedAtOnce)
{
    ASSERT_TRUE(SecurePrefs::SetString("Events", "[]"));
    const auto file = Prefs::PathOf(SecurePrefs::StoredName("Events"));
    ASSERT_TRUE(std::filesystem::exists(file));
    // No save follows: the file must be gone when the call returns.
    ASSERT_TRUE(SecurePrefs::DeleteKey("Events"));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(SecurePrefs::HasKey("Events"));
}

TEST_F(SecurePrefsTest, ADamagedValueReadsAsAbsentWithAWarningThatNamesOnlyTheKey)
{
    const std::string plain = "very-private-content";
    ASSERT_TRUE(SecurePrefs::SetString("Other", "other-private-content"));
    ASSERT_TRUE(SecurePrefs::SetString("User", plain));
    const auto name = SecurePrefs::StoredName("User");
    const auto good = Prefs::GetString(name);
    const auto bytes = *Base64::Decode(good);

    // Flips the lowest bit of one byte in a copy, leaving the good bytes for the next row. Index 0
    // falls in the nonce, 12 is the first byte after it, and the last index falls in the tag.
    auto flipped = [&](size_t index) {
        auto copy = bytes;
        copy[index] ^= 0x01;
        return Base64::Encode(copy);
    };
    struct Case {
        const char* name;
        std::string stored;
    };
    // Twenty bytes are fewer than the 28 that nonce and tag need by themselves, so that row must
    // be turned down by its length. The rows cut or altered by one unit are long enough and have
    // to fail authentication.
    const Case cases[] = {
        { "nonce bit", flipped(0) },
        { "ciphertext bit", flipped(12) },
        { "tag bit", flipped(bytes.size() - 1) },
        { "truncated", Base64::Encode(std::span(bytes.data(), bytes.size() - 1)) },
        { "shorter than nonce and tag", Base64::Encode(std::span(bytes.data(), 20)) },
        { "not base64", "%%%" + good },
        { "empty", "" },
        // Sealed for another name: the name is bound in, so a value cannot be swapped between keys.
        { "value of another key", Prefs::GetString(SecurePrefs::StoredName("Other")) },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        _log.Clear();
        // Goes past SecurePrefs, in memory only, as if the stored text had been altered.
        Prefs::SetString(name, test.stored);
        // HasKey has to open the value to answer, so a key with damaged data does not count as
        // present.
        EXPECT_FALSE(SecurePrefs::HasKey("User"));
        EXPECT_EQ(SecurePrefs::GetString("User", "fallback"), "fallback");
        EXPECT_GE(_log.Count(LogKind::Warning), 1);
        EXPECT_TRUE(_log.Contains(LogKind::Warning, "User"));
        EXPECT_FALSE(_log.Contains("private-content"));
        // An empty value has no text of its own to look for in the log.
        if (!test.stored.empty()) {
            EXPECT_FALSE(_log.Contains(test.stored.substr(0, 16)));
        }
    }
    // The failed reads did not mark the key for good: with the original text back, it opens again.
    Prefs::SetString(name, good);
    EXPECT_EQ(SecurePrefs::GetString("User"), plain);
}

TEST_F(SecurePrefsTest, ADamagedValueIsMovedAsideBeforeTheKeyIsWrittenAgain)
{
    ASSERT_TRUE(SecurePrefs::SetString("Events", "queued-events"));
    const auto name = SecurePrefs::StoredName("Events");
    const auto good = Prefs::GetString(name);
    auto bytes = *Base64::Decode(good);
    // Index 14 lies past the 12-byte nonce, in the third byte of the encrypted text.
    bytes[14] ^= 0x01;
    const auto damaged = Base64::Encode(bytes);

    // Damage found by a read, and damage found only by the next write: both keep the stored text.
    Prefs::SetString(name, damaged);
    EXPECT_FALSE(SecurePrefs::HasKey("Events"));
    ASSERT_TRUE(SecurePrefs::SetString("Events", "new-events"));
    // Goes straight to a write this time, with no read in between to discover the damage.
    Prefs::SetString(name, damaged);
    ASSERT_TRUE(Prefs::SaveKey(name));
    ASSERT_TRUE(SecurePrefs::SetString("Events", "newer-events"));

    // The copy is an ordinary secure value under its own key, so GetString returns the damaged
    // Base64 text exactly as it was stored. The second copy takes the suffix ".2" and leaves the
    // first alone.
    EXPECT_EQ(SecurePrefs::GetString("Events.corrupt"), damaged);
    EXPECT_EQ(SecurePrefs::GetString("Events.corrupt.2"), damaged);
    EXPECT_EQ(SecurePrefs::GetString("Events"), "newer-events");
    EXPECT_TRUE(_log.Contains(LogKind::Warning, "Events was moved aside to Events.corrupt"));
    EXPECT_FALSE(_log.Contains(damaged.substr(0, 16)));

    // A reader that could not make sense of a value that opened asks for it to be kept.
    ASSERT_TRUE(SecurePrefs::MoveAside("Events"));
    EXPECT_EQ(SecurePrefs::GetString("Events.corrupt.3"), "newer-events");
    EXPECT_FALSE(SecurePrefs::HasKey("Events"));
    // The move is on disk already, without a separate save.
    Reopen();
    EXPECT_EQ(SecurePrefs::GetString("Events.corrupt.3"), "newer-events");
}

TEST_F(SecurePrefsTest, AKeyWhoseDamagedValueCannotBeMovedRefusesWritesAndDeletes)
{
    ASSERT_TRUE(SecurePrefs::SetString("User", "account"));
    const auto name = SecurePrefs::StoredName("User");
    // Seven characters are not a multiple of four, so this is not even valid Base64.
    Prefs::SetString(name, "damaged");
    ASSERT_TRUE(Prefs::SaveKey(name));
    // A directory where the aside copy's file would go makes its save fail.
    const auto blocker = Prefs::PathOf(SecurePrefs::StoredName("User.corrupt"));
    std::filesystem::create_directory(blocker);
    // With something inside, the directory cannot be removed or replaced as an empty one could be.
    std::filesystem::create_directory(blocker / "inside");

    EXPECT_FALSE(SecurePrefs::HasKey("User"));
    // Writing or deleting now would destroy the sole copy of the stored text, so both are refused
    // and the text stays as it was.
    EXPECT_FALSE(SecurePrefs::SetString("User", "replacement"));
    EXPECT_FALSE(SecurePrefs::DeleteKey("User"));
    EXPECT_EQ(Prefs::GetString(name), "damaged");
    EXPECT_GE(_log.Count(LogKind::Error), 1);

    std::filesystem::remove_all(blocker);
    // The refusal is not permanent: the next write tries the move again, and writes the new value
    // once the copy has been made.
    EXPECT_TRUE(SecurePrefs::SetString("User", "replacement")) << "the copy is made once it can be";
    EXPECT_EQ(SecurePrefs::GetString("User.corrupt"), "damaged");
    EXPECT_EQ(SecurePrefs::GetString("User"), "replacement");
}

TEST_F(SecurePrefsTest, AnotherSecretSeesNothing)
{
    ASSERT_TRUE(SecurePrefs::SetString("User", "x"));
    // Changing the secret hides the value but does not harm it; the first secret brings it back.
    SecurePrefs::SetSecret("a different secret");
    EXPECT_FALSE(SecurePrefs::HasKey("User"));
    SecurePrefs::SetSecret(Secret);
    EXPECT_EQ(SecurePrefs::GetString("User"), "x");
}

TEST_F(SecurePrefsTest, WithoutASecretReadsAreAbsentAndWritesRefused)
{
    ASSERT_TRUE(SecurePrefs::SetString("User", "x"));
    // Both variables are cleared so that a secret set in the surrounding environment cannot reach
    // Configure.
    ScopedEnv noSecret(SecurePrefs::SecretVariable, nullptr);
    ScopedEnv noFile(SecurePrefs::SecretFileVariable, nullptr);
    EXPECT_FALSE(SecurePrefs::Configure());
    // A failed Configure also drops the secret that SetUp had set.
    EXPECT_FALSE(SecurePrefs::isConfigured());
    _log.Clear();
    const auto filesBefore = std::distance(
        std::filesystem::directory_iterator(Prefs::directory()), std::filesystem::directory_iterator());

    EXPECT_FALSE(SecurePrefs::HasKey("User"));
    EXPECT_EQ(SecurePrefs::GetString("User", "fallback"), "fallback");
    EXPECT_FALSE(SecurePrefs::SetString("User", "y"));
    EXPECT_FALSE(SecurePrefs::DeleteKey("User"));
    // One error each for the refused write and the refused delete; the two reads add none.
    EXPECT_EQ(_log.Count(LogKind::Error), 2);
    // The refused calls must leave no file behind, not even one moved aside.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Prefs::directory()),
                  std::filesystem::directory_iterator()),
        filesBefore);

    SecurePrefs::SetSecret(Secret);
    EXPECT_EQ(SecurePrefs::GetString("User"), "x");
}

TEST_F(SecurePrefsTest, TakesTheSecretFromConfigurationThenEnvironmentThenFile)
{
    const auto secretFile = _dir.path() / "secret.txt";
    // The closing newline is not part of the secret: the value stored under "file secret" has to
    // open with what is read from here.
    std::ofstream(secretFile) << "file secret\n";
    // Store one value under each secret, then check which one Configure picks.
    for (const char* secret : { "configured secret", "environment secret", "file secret" }) {
        SecurePrefs::SetSecret(secret);
        // The same key is written under three secrets, and the values must not overwrite one
        // another, or the cases below could not read each of them back.
        ASSERT_TRUE(SecurePrefs::SetString("Which", secret));
    }
    // In configured, nullopt means that none was given; a null environment or file leaves that
    // variable unset. The value read back from "Which" names the source that was used.
    struct Case {
        const char* name;
        std::optional<std::string_view> configured;
        const char* environment;
        const char* file;
        const char* expected;
    };
    const std::string filePath = secretFile.string();
    const Case cases[] = {
        { "configuration wins", "configured secret", "environment secret", filePath.c_str(),
            "configured secret" },
        { "then the environment", std::nullopt, "environment secret", filePath.c_str(),
            "environment secret" },
        { "an empty configuration is none", "", "environment secret", nullptr, "environment secret" },
        { "then the file", std::nullopt, nullptr, filePath.c_str(), "file secret" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ScopedEnv environment(SecurePrefs::SecretVariable, test.environment);
        ScopedEnv file(SecurePrefs::SecretFileVariable, test.file);
        ASSERT_TRUE(SecurePrefs::Configure(test.configured));
        EXPECT_EQ(SecurePrefs::GetString("Which"), test.expected);
    }
    ScopedEnv environment(SecurePrefs::SecretVariable, nullptr);
    ScopedEnv missingFile(SecurePrefs::SecretFileVariable, (_dir.path() / "absent").c_str());
    _log.Clear();
    // A file that was named but cannot be read makes Configure fail, and the error names the
    // variable to correct.
    EXPECT_FALSE(SecurePrefs::Configure());
    EXPECT_TRUE(_log.Contains(LogKind::Error, SecurePrefs::SecretFileVariable));
}

} // namespace
} // namespace engine
