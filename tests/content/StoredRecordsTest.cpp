// The app's stored records ("Events", "User", "Billing", "ServerParams") against every kind of damage:
// what cannot be read is kept aside under "<name>.corrupt" and nothing written afterwards replaces it.

#include "FaultChild.h"
#include "StoreTestFixture.h"
#include "engine/core/Files.h"
#include "engine/prefs/Base64.h"
#include "support/BoundedIo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace podium {
namespace {

class StoredRecordsTest : public testing::StoreTestFixture {
protected:
    struct Record {
        const char* key;
        std::function<void()> read; // as a start-up would
        std::function<void()> write; // the next save of the same record
    };

    static std::vector<Record> Records()
    {
        return {
            { SystemEventDB::KEY, [] { SystemEventDB::Read(); },
                [] {
                    SystemEventDB::Add(std::make_shared<SystemEvent>(SystemEventType::ContentPlay, nullptr));
                } },
            { User::STORAGE_KEY,
                [] {
                    std::shared_ptr<User> user;
                    User::StorageRead(user);
                },
                [] {
                    User account;
                    account.id = 5;
                    account.StorageSave();
                } },
            { Billing::STORAGE_KEY, [] { Billing::StorageRead(); }, [] { Billing::StorageSave(); } },
            { ServerParams::STORAGE_KEY, [] { ServerParams::StorageRead(); },
                [] { ServerParams::StorageSave(); } },
        };
    }

    // The stored (sealed) text of `key` in the plain preferences.
    static std::string Stored(const std::string& key)
    {
        return engine::Prefs::GetString(engine::SecurePrefs::StoredName(key));
    }
    static void SetStored(const std::string& key, const std::string& text)
    {
        const auto name = engine::SecurePrefs::StoredName(key);
        engine::Prefs::SetString(name, text);
        ASSERT_TRUE(engine::Prefs::SaveKey(name));
    }
};

TEST_F(StoredRecordsTest, AnUnreadableRecordIsKeptAsideAndTheNextSaveDoesNotReplaceIt)
{
    // Five queued events: the record a damaged store used to lose.
    for (int event = 0; event < 5; ++event)
        SystemEventDB::Add(std::make_shared<SystemEvent>(SystemEventType::BalanceDecrease, nullptr));
    const std::string queue = engine::SecurePrefs::GetString(SystemEventDB::KEY);

    struct Damage {
        const char* name;
        std::function<std::string(const std::string& sealed)> stored; // what the store then holds
        bool opens; // the damaged text still opens, so what is kept is its plain text
    };
    const auto flip = [](const std::string& sealed) {
        auto bytes = *engine::Base64::Decode(sealed);
        bytes[bytes.size() / 2] ^= 0x04;
        return engine::Base64::Encode(bytes);
    };
    const Damage damages[] = {
        { "flipped byte", flip, false },
        { "truncated", [](const std::string& sealed) { return sealed.substr(0, sealed.size() / 2); }, false },
        { "empty", [](const std::string&) { return std::string(); }, false },
        { "random bytes", [](const std::string&) { return std::string("\x8f\x01q\xfe\x7f garbage", 12); },
            false },
        { "not JSON inside", nullptr, true },
    };
    for (const auto& record : Records()) {
        for (const auto& damage : damages) {
            SCOPED_TRACE(std::string(record.key) + ", " + damage.name);
            const std::string plain = std::string(record.key) == SystemEventDB::KEY ? queue : "{\"id\":";
            engine::SecurePrefs::DeleteKey(std::string(record.key) + ".corrupt");
            ASSERT_TRUE(engine::SecurePrefs::SetString(record.key, damage.opens ? "{not json" : plain));
            const std::string damaged = damage.opens ? Stored(record.key) : damage.stored(Stored(record.key));
            SetStored(record.key, damaged);
            _log.Clear();

            record.read();
            record.write();

            const std::string kept = engine::SecurePrefs::GetString(std::string(record.key) + ".corrupt");
            EXPECT_EQ(kept, damage.opens ? "{not json" : damaged);
            EXPECT_TRUE(_log.Contains(engine::LogKind::Warning,
                std::string(record.key) + " was moved aside to " + record.key + ".corrupt"));
            EXPECT_FALSE(_log.Contains("not json"));
            if (!damaged.empty()) {
                EXPECT_FALSE(_log.Contains(damaged.substr(0, 12)));
            }
            SystemEventDB::Remove(SystemEventDB::list());
        }
    }
}

TEST_F(StoredRecordsTest, TheEventQueueKeepsItsEventsInMemoryWhileItsDamagedRecordCannotBeMoved)
{
    SystemEventDB::Add(std::make_shared<SystemEvent>(SystemEventType::ContentPlay, nullptr));
    SetStored(SystemEventDB::KEY, "damaged");
    // A directory where the aside copy's file would go: the copy cannot be saved.
    const auto blocker = engine::Prefs::PathOf(engine::SecurePrefs::StoredName(SystemEventDB::CORRUPT_KEY));
    std::filesystem::create_directories(blocker / "inside");

    SystemEventDB::Read();
    SystemEventDB::Add(std::make_shared<SystemEvent>(SystemEventType::ContentPlay, nullptr));
    EXPECT_EQ(Stored(SystemEventDB::KEY), "damaged") << "the queue must not overwrite what it could not read";
    EXPECT_EQ(SystemEventDB::count(), 1u);

    std::filesystem::remove_all(blocker);
    SystemEventDB::Save();
    EXPECT_EQ(engine::SecurePrefs::GetString(SystemEventDB::CORRUPT_KEY), "damaged");
    SystemEventDB::ResetForTesting();
    SystemEventDB::Read();
    EXPECT_EQ(SystemEventDB::count(), 1u);
}

} // namespace
} // namespace podium

namespace podium {
namespace {

// A child process queues usage events and saves the account over and over, telling the parent after each
// save has returned; the parent kills it with SIGKILL at a random moment and starts again on the same
// directory. Every save that returned is there, the queue is never mixed or lost, and no temporary file
// outlives the restart.
TEST_F(StoredRecordsTest, KillingTheProcessDuringSavesLosesNoCommittedRecord)
{
    constexpr int Trials = 20;
    std::mt19937 random(1227);
    const auto prefsDir = engine::Prefs::directory();
    int committedTotal = 0;
    for (int trial = 0; trial < Trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        SystemEventDB::ResetForTesting();
        SystemEventDB::Read();
        const size_t before = SystemEventDB::count();
        const auto beforeEvents = SystemEventDB::list();
        const int killAfter = std::uniform_int_distribution<int>(1, 20)(random);
        const auto child = testing::FaultChild::Start(
            { "records", prefsDir.string(), Secret, "t" + std::to_string(trial) });
        ASSERT_GT(child.pid, 0);
        int lastRound = -1;
        for (int read = 0; read < killAfter; ++read) {
            int32_t line = -1;
            if (!::testsupport::ReadableWithin(child.report, "the child's next saved round")) {
                ::kill(child.pid, SIGKILL);
                ::waitpid(child.pid, nullptr, 0);
                FAIL();
            }
            ASSERT_EQ(::read(child.report, &line, sizeof(line)), static_cast<ssize_t>(sizeof(line)));
            ASSERT_GE(line, 0) << "a save failed in the child";
            lastRound = line;
        }
        ::kill(child.pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child.pid, &status, 0), child.pid);
        ::close(child.report);
        committedTotal += lastRound + 1;

        // The next run on the same directory.
        engine::Prefs::ResetForTesting();
        ASSERT_TRUE(engine::Prefs::Open(prefsDir));
        SystemEventDB::ResetForTesting();
        SystemEventDB::Read();
        const auto events = SystemEventDB::list();
        // Every committed event, in order, after the earlier ones; at most one more that was being saved.
        ASSERT_GE(events.size(), before + static_cast<size_t>(lastRound + 1));
        ASSERT_LE(events.size(), before + static_cast<size_t>(lastRound + 2));
        for (size_t index = 0; index < before; ++index)
            EXPECT_EQ(events[index]->uid, beforeEvents[index]->uid);
        for (int round = 0; round <= lastRound; ++round)
            EXPECT_EQ(events[before + static_cast<size_t>(round)]->uid,
                "t" + std::to_string(trial) + "-" + std::to_string(round));
        std::shared_ptr<User> user;
        ASSERT_TRUE(User::StorageRead(user));
        EXPECT_GE(user->id, lastRound);
        EXPECT_EQ(user->token, std::string(static_cast<size_t>(1000 + user->id), 't'));
        EXPECT_FALSE(engine::SecurePrefs::HasKey(std::string(SystemEventDB::KEY) + ".corrupt"));
        for (const auto& item : std::filesystem::directory_iterator(prefsDir))
            EXPECT_FALSE(engine::Files::IsAtomicTemporary(item.path().filename().string())) << item.path();
    }
    std::printf("kill -9 during record saves: %d trials, %d committed saves, none lost or mixed\n", Trials,
        committedTotal);
}

} // namespace
} // namespace podium
