/*
 * Checks the account records: users, logins, groups and access entries, mostly as the exact JSON
 * they write and the values derived from their ids. These tests build plain objects and need no
 * engine. The last test runs on the store fixture, because it saves an account to the encrypted
 * preferences, reads it back and then damages it.
 */
#include "content/model/User.h"

#include "StoreTestFixture.h"
#include "content/model/Group.h"
#include "content/accounts/Login.h"
#include "content/accounts/ObjectAccess.h"
#include "content/accounts/Rights.h"
#include "engine/platform/DeviceId.h"

#include <gtest/gtest.h>

#include <fstream>

namespace podium {
namespace {

// The first SerializeToken call fixes the text for that object. Id and token must therefore be set
// before it; the changes made afterwards do not show.
TEST(UserToken, IsBuiltOnceFromIdAndToken)
{
    User user;
    user.id = 12;
    user.token = "t";
    EXPECT_EQ(user.SerializeToken(), R"({"id":12,"token":"t"})");
    user.token = "changed";
    user.id = 13;
    EXPECT_EQ(user.SerializeToken(), R"({"id":12,"token":"t"})");

    const auto guest = User::Guest();
    EXPECT_EQ(guest->SerializeToken(), R"({"id":0,"token":""})");
    EXPECT_EQ(guest->name, "Гость");
    EXPECT_EQ(guest->groupId, Group::ID_ALL);
    EXPECT_TRUE(guest->IsRightSet(Rights::VIEW_PLAYLISTS));
    EXPECT_FALSE(guest->IsRightSet(Rights::EDIT_CONTENT));
    EXPECT_FALSE(guest->login.has_value());
}

TEST(UserRecord, DerivedValuesAndJsonKeys)
{
    struct Case {
        int32_t id;
        int32_t groupId;
        bool isNew, isAdmin, isPublic;
    };
    // Id 0 means new, group 1 admin and group 3 public; group 2 is neither of the last two.
    const Case cases[]
        = { { 0, 2, true, false, false }, { 5, 1, false, true, false }, { 5, 3, false, false, true } };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.groupId);
        User user;
        user.id = test.id;
        user.groupId = test.groupId;
        EXPECT_EQ(user.isNew(), test.isNew);
        EXPECT_EQ(user.isAdmin(), test.isAdmin);
        EXPECT_EQ(user.isPublic(), test.isPublic);
    }
    User user;
    user.id = 7;
    user.login = "7-9990000001";
    // Compares the whole text, so key order counts as well. Unset optional fields are written as
    // null rather than left out.
    EXPECT_EQ(user.Serialize(),
        R"({"id":7,"group_id":0,"group_name":null,"login":"7-9990000001","code":0,"use_totp":false,"name":null,)"
        R"("info":null,"phone":null,"rights":0,"content_access":0,"token":null,"console_connections":0,"date":null})");
    // An unknown key is ignored, and a null name leaves the optional empty.
    const auto read = User::Deserialize(R"({"id":3,"token":"abc","unknown":1,"name":null,"rights":5})");
    EXPECT_EQ(read->id, 3);
    EXPECT_EQ(read->token, "abc");
    EXPECT_EQ(read->rights, 5);
    EXPECT_FALSE(read->name.has_value());
}

TEST(LoginRecord, ReLoginSendsTheStoredTokenAndTheAppSpecificDeviceId)
{
    testsupport::TempDir dir;
    const auto machineId = dir.path() / "machine-id";
    std::ofstream(machineId) << "0123456789abcdef0123456789abcdef\n";
    engine::DeviceId::ResetForTesting();
    engine::DeviceId::SetMachineIdPathForTesting(machineId);
    const Login login("7-9990000001", 0, std::string("stored"), std::nullopt);
    const Json written = Json::parse(login.Serialize());
    // The first 13 characters are the brace and the device_id key, so that key is written first,
    // although "code" would precede it alphabetically.
    EXPECT_EQ(written.dump().substr(0, 13), R"({"device_id":)");
    EXPECT_TRUE(written["install_id"].is_null());
    EXPECT_EQ(written["code"], 0);
    EXPECT_EQ(written["token"], "stored");
    EXPECT_TRUE(written["totp_code"].is_null());
    const std::string deviceId = written["device_id"];
    EXPECT_EQ(deviceId.size(), 32u);
    // The machine id above is this 16-character half twice over, so finding even one half of it
    // would fail the test.
    EXPECT_EQ(deviceId.find("0123456789abcdef"), std::string::npos)
        << "the raw machine id must not leave the device";
    // Clears the device id state, so that tests running later do not inherit the one from this
    // temporary file.
    engine::DeviceId::ResetForTesting();
}

// Groups 1 and 2 show a fixed name whatever their name field holds. The field itself survives a
// round trip; the extra "Name" key is output only. The second half follows ownerGroup links
// downwards (GetOwningGroups) and upwards (GetOwnerGroups).
TEST(GroupRecord, FixedNamesAndOwnedGroupsWalk)
{
    Group all;
    all.id = 2;
    all.name = "Something";
    EXPECT_EQ(all.Name(), "<Все>");
    Group other;
    other.id = 7;
    other.name = "Seven";
    EXPECT_EQ(other.Name(), "Seven");
    Group admins;
    admins.id = 1;
    admins.name = "x";
    const std::string written = admins.Serialize();
    EXPECT_NE(written.find(R"("Name":"<Администраторы>")"), std::string::npos);
    EXPECT_EQ(Group::Deserialize(written)->name, "x") << "\"Name\" is not read back";
    EXPECT_EQ(Group().rights, 5);
    EXPECT_EQ(Group().contentAccess, 2147483647);

    auto make = [](int32_t id, int32_t owner) {
        auto group = std::make_shared<Group>();
        group->id = id;
        group->ownerGroup = owner;
        return group;
    };
    // Group 1 owns 2 and 4, and 2 owns 3. Group 3 is thus below 1 only through 2, yet the walk
    // down from 1 finds it.
    std::vector<std::shared_ptr<Group>> groups { make(1, 0), make(2, 1), make(3, 2), make(4, 1) };
    std::vector<int32_t> ids;
    for (const auto& group : groups[0]->GetOwningGroups(&groups))
        ids.push_back(group->id);
    EXPECT_EQ(ids, (std::vector<int32_t> { 2, 3, 4 }));
    // A default group gets nothing, even though group 1 carries owner 0.
    EXPECT_TRUE(Group().GetOwningGroups(&groups).empty());
    EXPECT_TRUE(groups[0]->GetOwningGroups(nullptr).empty());
    ids.clear();
    for (const auto& group : groups[2]->GetOwnerGroups(&groups))
        ids.push_back(group->id);
    // From 3 upwards the nearest owner comes first, and owner 0 of group 1 ends the chain.
    EXPECT_EQ(ids, (std::vector<int32_t> { 2, 1 }));

    // Owners in a cycle end both walks.
    std::vector<std::shared_ptr<Group>> cycle { make(10, 11), make(11, 10), make(12, 11) };
    ids.clear();
    for (const auto& group : cycle[0]->GetOwningGroups(&cycle))
        ids.push_back(group->id);
    // 10 and 11 own each other and 12 hangs below 11. The walk from 10 does not list 10 itself,
    // though 11 owns it.
    EXPECT_EQ(ids, (std::vector<int32_t> { 11, 12 }));
    // 12 leads to 11, then 10, then back to 11, where the walk stops with two owners.
    EXPECT_EQ(cycle[2]->GetOwnerGroups(&cycle).size(), 2u);
    // An owner id without a group ends the chain.
    EXPECT_TRUE(make(20, 99)->GetOwnerGroups(&cycle).empty());
}

TEST(AccessRecords, WriteTheirKeysInOrder)
{
    EXPECT_EQ(UserGroupId(3, 4).Serialize(), R"({"user_id":3,"group_id":4})");
    EXPECT_EQ(
        ObjectAccessSet(7, 2, 0, true).Serialize(), R"({"object_id":7,"group_id":2,"user_id":0,"set":true})");
    GroupContentInfo info;
    // A fresh record starts with a quota_max of -1, not 0.
    EXPECT_NE(info.Serialize().find(R"("quota_max":-1)"), std::string::npos);
    // 2^30 bytes make exactly 1.0, so a gigabyte is counted as 1024^3 here.
    info.contentSize = int64_t(1) << 30;
    EXPECT_FLOAT_EQ(info.contentSizeGb(), 1.0f);
    const auto access = ObjectAccessGet::Deserialize(R"({"group":{"id":2},"user":{"id":9},"set":true})");
    ASSERT_TRUE(access.group && access.user);
    // The JSON gives no name for the group; the fixed one follows from id 2 alone.
    EXPECT_EQ(access.group->Name(), "<Все>");
    EXPECT_EQ(access.user->id, 9);
    EXPECT_TRUE(access.set);
}

class UserStorageTest : public testing::StoreTestFixture { };

// StorageRead reports through both its result and its argument: on failure it returns false and
// leaves the pointer null.
TEST_F(UserStorageTest, StoredAccountSurvivesAndUnreadableTextIsNoAccount)
{
    std::shared_ptr<User> user;
    EXPECT_FALSE(User::StorageRead(user));
    EXPECT_FALSE(user);

    User account;
    account.id = 12;
    account.token = "secret-token";
    ASSERT_TRUE(account.StorageSave());
    // Only the encrypted store holds it: the plain preferences never see the token.
    EXPECT_FALSE(engine::Prefs::HasKey(User::STORAGE_KEY));
    ASSERT_TRUE(User::StorageRead(user));
    EXPECT_EQ(user->id, 12);
    EXPECT_EQ(user->token, "secret-token");

    // user still holds the account read above, so the checks below show that a failed read clears
    // it instead of leaving the old account in place. The unreadable text must not reach the log
    // either.
    engine::SecurePrefs::SetString(User::STORAGE_KEY, "{broken");
    EXPECT_FALSE(User::StorageRead(user));
    EXPECT_FALSE(user);
    EXPECT_FALSE(_log.Contains("{broken"));

    User::StorageDelete();
    EXPECT_FALSE(engine::SecurePrefs::HasKey(User::STORAGE_KEY));

    const std::string installId = Login::GetInstallId();
    EXPECT_EQ(installId.size(), 36u);
    // The id is kept between calls, not made anew each time.
    EXPECT_EQ(Login::GetInstallId(), installId);
}

} // namespace
} // namespace podium
