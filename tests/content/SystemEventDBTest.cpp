/*
 * Checks how usage events are written as JSON and how the queue of them lives in the encrypted
 * preferences. The tests queue events with Add, read back the stored text, drop the in-memory
 * queue with ResetForTesting and rebuild it with Read, as a restart would. The engine's fake clock
 * is stepped by hand, so the age of a batch comes out as an exact number. The last two tests write
 * the stored record directly, to cover extreme dates and text that cannot be read.
 */
#include "content/accounts/SystemEventDB.h"

#include "StoreTestFixture.h"
#include "content/accounts/DateTimeText.h"
#include "content/model/ExactJson.h"
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <regex>

namespace podium {
namespace {

class SystemEventDBTest : public testing::StoreTestFixture {
protected:
    engine::FakeClock& Clock() { return app().clock(); }
    // Parses what the encrypted store holds now, not the queue in memory, so a test sees what the
    // last Add really saved.
    Json Stored() { return ExactJson::Parse(engine::SecurePrefs::GetString(SystemEventDB::KEY)); }
};

TEST_F(SystemEventDBTest, EventsSerialiseWithTheirTypedDataOnly)
{
    // The events take their user_id from Globals::user, which this sets; with no user it is
    // written as 0, as the end of the test checks.
    SignIn(12);
    SystemEvent play(SystemEventType::ContentPlay, nullptr);
    play.dataContentPlay()->playlistId = 1;
    play.dataContentPlay()->contentId = 6;
    play.dataContentPlay()->viewers = 1;
    const Json playJson = Json::parse(play.Serialize());
    EXPECT_EQ(playJson["version"], 1);
    EXPECT_EQ(playJson["type"], 300);
    EXPECT_EQ(playJson["user_id"], 12);
    EXPECT_FALSE(playJson.contains("source_uid"));
    EXPECT_EQ(playJson["data"].dump(), R"({"contentPlay":{"playlist_id":1,"content_id":6,"viewers":1}})");
    // The uid has the form of a version 4 UUID: the third group starts with 4 and the fourth with
    // 8, 9, a or b.
    EXPECT_TRUE(std::regex_match(playJson["uid"].get<std::string>(),
        std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    // Seven fractional digits give steps of 100 ns, and the UTC offset is written out.
    EXPECT_TRUE(std::regex_match(playJson["time"].get<std::string>(),
        std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{7}[+-]\d\d:\d\d)")));

    // The second argument is the event that led to this one: its uid is written as source_uid, a
    // key left out entirely when the pointer is null.
    SystemEvent stop(SystemEventType::ContentStop, &play);
    EXPECT_EQ(Json::parse(stop.Serialize())["source_uid"], playJson["uid"]);
    EXPECT_EQ(Json::parse(stop.Serialize())["data"].dump(), R"({"contentStop":{}})");

    SystemEvent charge(SystemEventType::BalanceDecrease, &play);
    charge.dataBalanceDecrease()->amount = Decimal::Parse("12.345");
    // Looks in the raw text, because the point is the digits as written: parsing the amount back
    // could hide a rounded or quoted 12.345.
    EXPECT_NE(charge.Serialize().find(R"("data":{"balanceDecrease":{"amount":12.345}})"), std::string::npos);
    EXPECT_EQ(
        Json::parse(SystemEvent(SystemEventType::BalanceIncrease, nullptr).Serialize())["data"].dump(), "{}");

    Globals::user.reset();
    EXPECT_EQ(Json::parse(SystemEvent(SystemEventType::ContentPlay, nullptr).Serialize())["user_id"], 0);
}

// The batch clock is the stored initTime: the first Add into an empty queue starts it, and further
// ones leave it alone. The age is 0 before any event, 90 s after the step below, and still 90 s
// after the simulated restart.
TEST_F(SystemEventDBTest, QueueKeepsItsBatchClockAndSurvivesARestart)
{
    auto first = std::make_shared<SystemEvent>(SystemEventType::ContentPlay, nullptr);
    auto second = std::make_shared<SystemEvent>(SystemEventType::BalanceDecrease, first.get());
    second->dataBalanceDecrease()->amount = Decimal::Parse("0.1");
    EXPECT_EQ(SystemEventDB::GetTimeSinceInit().count(), 0);

    SystemEventDB::Add(first);
    const std::string batchStart = Stored()["initTime"];
    Clock().AdvanceReal(90);
    SystemEventDB::Add(second);
    EXPECT_EQ(Stored()["initTime"], batchStart) << "adding to a non-empty queue keeps the batch clock";
    EXPECT_EQ(
        std::chrono::duration_cast<std::chrono::seconds>(SystemEventDB::GetTimeSinceInit()).count(), 90);

    // A restart reads the same events back, amounts exact.
    SystemEventDB::ResetForTesting();
    // The memory was just cleared, so the two events and the 90 s can come only from the stored
    // record.
    SystemEventDB::Read();
    ASSERT_EQ(SystemEventDB::count(), 2u);
    const auto events = SystemEventDB::list();
    EXPECT_EQ(events[0]->uid, first->uid);
    EXPECT_EQ(events[1]->sourceUid, first->uid);
    EXPECT_EQ(events[1]->dataBalanceDecrease()->amount, Decimal::Parse("0.1"));
    EXPECT_EQ(
        std::chrono::duration_cast<std::chrono::seconds>(SystemEventDB::GetTimeSinceInit()).count(), 90);

    // Removing some restarts the clock; removing the rest deletes the stored key.
    Clock().AdvanceReal(30);
    // The batch is 120 s old by now (90 + 30); removing one event while another stays sets the age
    // back to 0.
    SystemEventDB::Remove({ events[0] });
    EXPECT_EQ(SystemEventDB::count(), 1u);
    EXPECT_EQ(SystemEventDB::GetTimeSinceInit().count(), 0);
    SystemEventDB::Remove({ std::make_shared<SystemEvent>() });
    EXPECT_EQ(SystemEventDB::count(), 1u) << "an event not in the queue changes nothing";
    SystemEventDB::Remove({ events[1] });
    EXPECT_EQ(SystemEventDB::count(), 0u);
    EXPECT_FALSE(engine::SecurePrefs::HasKey(SystemEventDB::KEY));
    EXPECT_EQ(SystemEventDB::GetTimeSinceInit().count(), 0);
    EXPECT_EQ(SystemEventDB::Serialize(), R"({"initTime":"0001-01-01T00:00:00","events":[]})");
}

// A signed 64-bit count of nanoseconds reaches about 292 years either side of 1970, roughly
// 1677-09 to 2262-04. Both dates lie outside that range, so an age computed that way would
// overflow.
TEST_F(SystemEventDBTest, BatchAgeHoldsForDatesOutsideTheNanosecondClock)
{
    using Days = std::chrono::duration<int64_t, std::ratio<86400>>;
    // Whole days from 1970 to today, the base for both expected ages.
    const auto now = std::chrono::duration_cast<Days>(DateTimeText::UtcNowTicks()).count();
    struct Case {
        const char* initTime;
        int64_t days; // expected age in whole days
    };
    const Case cases[] = {
        { "1677-01-01T00:00:00+00:00", now + 107015 }, // 1677-01-01 is 107015 days before 1970
        { "9999-12-31T23:59:59Z", now - 2932896 - 1 }, // the batch starts in the future: a negative age
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.initTime);
        engine::SecurePrefs::SetString(SystemEventDB::KEY,
            std::string(R"({"initTime":")") + test.initTime + R"(","events":[{"type":300,"data":{"contentPlay":{}}}]})");
        // Read replaces the queue in memory: the count is 1 in the second case too, not 2.
        SystemEventDB::Read();
        ASSERT_EQ(SystemEventDB::count(), 1u);
        // Floor, not duration_cast, which rounds toward zero. The second batch starts one second
        // before the end of day 2932896, so at noon today the age is about now - 2932896 - 0.5
        // days, and floor gives the expected extra -1.
        EXPECT_EQ(std::chrono::floor<Days>(SystemEventDB::GetTimeSinceInit()).count(), test.days);
    }
}

TEST_F(SystemEventDBTest, UnreadableStoredQueueIsKeptAsideAndAnEmptyQueueStarts)
{
    // Valid JSON whose amount is no number: one bad field makes the whole record unreadable, just
    // as broken syntax does.
    const std::string damaged
        = R"({"initTime":"2026-01-01T00:00:00+00:00","events":[{"type":401,"data":{"balanceDecrease":{"amount":"x"}}}]})";
    for (const std::string& text : { std::string("{not json"), damaged }) {
        SCOPED_TRACE(text);
        // Clears the copy kept by the previous case, so that the text found below belongs to this
        // one.
        engine::SecurePrefs::DeleteKey(SystemEventDB::CORRUPT_KEY);
        engine::SecurePrefs::SetString(SystemEventDB::KEY, text);
        SystemEventDB::Read();
        EXPECT_EQ(SystemEventDB::count(), 0u);
        EXPECT_EQ(engine::SecurePrefs::GetString(SystemEventDB::CORRUPT_KEY), text);
        // Later events are stored normally and do not overwrite the kept text.
        SystemEventDB::Add(std::make_shared<SystemEvent>(SystemEventType::ContentPlay, nullptr));
        EXPECT_EQ(engine::SecurePrefs::GetString(SystemEventDB::CORRUPT_KEY), text);
        SystemEventDB::Remove(SystemEventDB::list());
    }
}

} // namespace
} // namespace podium
