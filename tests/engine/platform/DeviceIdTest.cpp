/*
 * Checks where the device id comes from. If the machine id file is usable, the id is a keyed hash
 * of it and nothing is stored; otherwise a random id is made and kept in the preferences. Restart
 * plays the part of a new process, so calling Get before and after it shows whether an id lasts.
 */
#include "engine/platform/DeviceId.h"

#include "../prefs/TestSupport.h"
#include "engine/platform/App.h"
#include "engine/prefs/Prefs.h"

#include <gtest/gtest.h>

#include <fstream>

namespace engine {
namespace {

using testsupport::LogCapture;
using testsupport::TempDir;

// It has the same shape as a device id, 32 lowercase hex digits, so only a direct comparison can
// show that it was not passed through unchanged.
constexpr const char* MachineId = "4f2a9c1e7b3d4e5f8a6b0c1d2e3f4a5b";

// An empty string passes too, which is why the callers also check the length.
bool IsLowerHex(const std::string& text)
{
    return text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

class DeviceIdTest : public ::testing::Test {
protected:
    // The preferences must be open before Get runs, as a fallback id is written there.
    void SetUp() override
    {
        DeviceId::ResetForTesting();
        Prefs::ResetForTesting();
        ASSERT_TRUE(Prefs::Open(_dir.path() / "prefs"));
    }
    void TearDown() override
    {
        DeviceId::ResetForTesting();
        Prefs::ResetForTesting();
    }
    std::filesystem::path WriteMachineId(const std::string& content)
    {
        const auto path = _dir.path() / "machine-id";
        // Truncating means each call replaces the earlier content, so there is one machine id file
        // at a time.
        std::ofstream(path, std::ios::trunc) << content;
        return path;
    }
    // A new run: nothing cached, the preferences loaded from disk again.
    void Restart(const std::filesystem::path& machineIdPath)
    {
        DeviceId::ResetForTesting();
        Prefs::ResetForTesting();
        ASSERT_TRUE(Prefs::Open(_dir.path() / "prefs"));
        DeviceId::SetMachineIdPathForTesting(machineIdPath);
    }

    TempDir _dir;
    LogCapture _log;
};

// The machine id is the message and the identifier is the key. The 16 bytes kept are written as 32
// hex digits.
TEST(DeviceIdFormula, IsTheHmacOfTheMachineIdKeyedWithTheAppIdentifier)
{
    // RFC 4231 test case 2, cut to 16 bytes: proves which input is the key.
    EXPECT_EQ(
        DeviceId::FromMachineId("what do ya want for nothing?", "Jefe"), "5bdcc146bf60754e6a042426089575c7");
}

TEST_F(DeviceIdTest, IsStableAndAppSpecificAndHidesTheMachineId)
{
    // The newline must be stripped before hashing, since the expected id below is computed without
    // it.
    const auto path = WriteMachineId(std::string(MachineId) + "\n");
    DeviceId::SetMachineIdPathForTesting(path);
    const auto id = DeviceId::Get();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_TRUE(IsLowerHex(id));
    EXPECT_EQ(id, DeviceId::FromMachineId(MachineId, App::identifier()));
    EXPECT_NE(id, MachineId);
    EXPECT_NE(id, DeviceId::FromMachineId(MachineId, "org.example.other"));
    EXPECT_FALSE(Prefs::HasKey(DeviceId::PrefsKey)); // nothing stored when the machine gives an id

    Restart(path);
    EXPECT_EQ(DeviceId::Get(), id);
}

TEST_F(DeviceIdTest, WithoutAMachineIdKeepsARandomIdInThePreferences)
{
    struct Case {
        const char* name;
        // Unset means that there is no file at all, as opposed to a file that is empty.
        std::optional<std::string> machineIdFile;
    };
    const Case cases[] = {
        { "no file", std::nullopt },
        { "empty file", "" },
        { "image not yet booted", "uninitialized\n" },
    };
    // Collects the ids of all rows, so that a fixed fallback value would show up as a duplicate.
    std::set<std::string> ids;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Removes the id stored by the row before. This has to come before Restart, which loads
        // the preferences from disk again.
        std::filesystem::remove_all(_dir.path() / "prefs");
        const auto path = test.machineIdFile ? WriteMachineId(*test.machineIdFile) : _dir.path() / "absent";
        Restart(path);
        const auto id = DeviceId::Get();
        EXPECT_EQ(id.size(), 32u);
        EXPECT_TRUE(IsLowerHex(id));
        EXPECT_EQ(Prefs::GetString(DeviceId::PrefsKey), id);
        ids.insert(id);

        Restart(path); // the id was saved at once, not at the next Save
        EXPECT_EQ(DeviceId::Get(), id);
    }
    EXPECT_EQ(ids.size(), 3u); // random, not derived from anything shared
}

TEST_F(DeviceIdTest, ReplacesADamagedStoredId)
{
    // A stored value is checked before use: this one has neither the length nor the digits of an
    // id, so a new id must overwrite it.
    Prefs::SetString(DeviceId::PrefsKey, "not an id");
    DeviceId::SetMachineIdPathForTesting(_dir.path() / "absent");
    const auto id = DeviceId::Get();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(Prefs::GetString(DeviceId::PrefsKey), id);
}

} // namespace
} // namespace engine
