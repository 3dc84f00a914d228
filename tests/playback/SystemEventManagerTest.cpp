/*
 * Checks how playing paid content becomes queued events, uploads and changes of the balance. A
 * test sets price and free seconds, starts the manager in a scene, and sends session events; the
 * manager reserves the cost, queues events and posts them to a scripted local server whose
 * recorded requests are then read back. In these tests 300 marks a play, 401 its charge and 301
 * its stop. Billing, event queue and server address are shared static state, so they must be set
 * before the manager starts.
 */
#include "playback/SystemEventManager.h"

#include "ScriptedHttpServer.h"
#include "StoreTestFixture.h"
#include "content/model/ExactJson.h"
#include "content/model/PlaylistContentItem.h"
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace podium {
namespace {

using testing::ScriptedReply;

class SystemEventManagerTest : public testing::StoreTestFixture {
protected:
    void SetUp() override
    {
        StoreTestFixture::SetUp();
        SignIn(12);
        _server = std::make_unique<testing::ScriptedHttpServer>(
            [this](const testing::RecordedRequest&, int index) {
                auto reply = ScriptedReply::Make(200, "OK", R"({"status":"SUCCESS","data":""})");
                // The handler reads `_holdFirst` for each request, so a test can still set it
                // after SetUp, as long as it does so before the first upload. Held replies wait
                // until Release.
                reply.waitForRelease = index < _holdFirst;
                return reply;
            });
        Settings::setServerUrl(_server->Url(""));
        ASSERT_TRUE(ContentDB::LoadJson(
            R"([{"id":3,"type":"Image","category":1,"owner_id":900},{"id":4,"type":"Image","category":1,"owner_id":900},)"
            R"({"id":5,"type":"Video","category":1,"owner_id":900}])"));
        // Entries 100, 101 and 102 point to contents 3, 4 and 5. Tests play by entry id, while the
        // uploaded events carry the content id.
        ASSERT_TRUE(PlaylistDB::LoadJson(
            R"([{"id":10,"owner_id":900,"content":[{"id":100,"playlist_id":10,"visual_id":3},)"
            R"({"id":101,"playlist_id":10,"visual_id":4},{"id":102,"playlist_id":10,"visual_id":5}]}])",
            false, false));
        // Defaults for all tests: one play costs 25 out of 100, and with no free seconds it is
        // charged at once.
        UseBilling("100", "25");
        UseThresholds(0);
    }
    void TearDown() override
    {
        // Held replies are let go first, so that nothing is left waiting on them while the fixture
        // shuts down. The server itself goes last.
        _server->Release();
        StoreTestFixture::TearDown();
        _server.reset();
    }

    // Takes text, not numbers, because the digits are spliced into the JSON as they are: "25.00"
    // keeps its two zeros, which a floating-point value would lose.
    void UseBilling(const std::string& balance, const std::string& imagePrice)
    {
        Billing::Deserialize(R"({"balance":)" + balance + R"(,"prices":[{"type":0,"category":1,"price":)"
            + imagePrice + R"(}],"discounts":{"user":{"value":0},"playlists":[]}})");
    }
    void UseThresholds(int32_t imageSeconds)
    {
        ServerParams::Deserialize(
            R"({"content_free_thresholds":[{"type":0,"time":)" + std::to_string(imageSeconds) + "}]}");
    }
    void StartManager()
    {
        Load([this](engine::Scene& scene) {
            scene.CreateObject("DelayedCall").AddComponent<DelayedCall>();
            _manager = &scene.CreateObject("SystemEventManager").AddComponent<SystemEventManager>();
        });
        StepFrame();
    }
    // Moves time on frame by frame: each frame moves the one-second tick and the monotonic clock
    // together.
    void Advance(double seconds)
    {
        // Rounds to the nearest frame, because the division may land just below a whole number and
        // truncating would then lose a frame.
        const int frames = static_cast<int>(std::lround(seconds / engine::FrameLoop::NominalDelta));
        RunFrames(frames);
    }
    void Play(int32_t entryId)
    {
        Events::Session::PlayContent().Send(PlaylistDB::FindPlaylistContentItem(10, entryId));
    }
    void Close() { Events::Session::ContentClosed().Send(); }

    // The event types of every "add-events" upload, in order.
    std::vector<std::vector<int32_t>> Uploads()
    {
        std::vector<std::vector<int32_t>> uploads;
        for (const auto& request : _server->Requests()) {
            // Other requests are skipped, so positions in the result count uploads only.
            if (request.target != "/v1/add-events.php")
                continue;
            std::vector<int32_t> types;
            for (const auto& event : ExactJson::Parse(testing::FormField(request.body, "data")))
                types.push_back(event["type"].get<int32_t>());
            uploads.push_back(types);
        }
        return uploads;
    }
    // Here the index counts every recorded request, not just uploads, so it matches Uploads() only
    // while nothing else is sent. An index past the end throws.
    Json Upload(size_t index)
    {
        return ExactJson::Parse(testing::FormField(_server->Requests().at(index).body, "data"));
    }
    // Waits until `count` uploads have been answered and nothing is in flight.
    bool Uploaded(size_t count)
    {
        // Waits for at least `count`, then demands exactly that many. A surplus upload therefore
        // fails the check instead of going unnoticed.
        return Pump([this, count] { return Uploads().size() >= count && !_manager->isSending(); })
            && Uploads().size() == count;
    }

    std::unique_ptr<testing::ScriptedHttpServer> _server;
    // Points into the current scene, which owns the manager. Each StartManager loads a new scene
    // and replaces the pointer.
    SystemEventManager* _manager { nullptr };
    int _holdFirst { 0 };
};

TEST_F(SystemEventManagerTest, NoFreeTimeChargesAtOnceAndOneUploadCarriesPlayAndCharge)
{
    StartManager();
    Play(100);
    ASSERT_TRUE(Uploaded(1));
    EXPECT_EQ(Uploads()[0], (std::vector<int32_t> { 300, 401 }));
    const Json events = Upload(0);
    EXPECT_EQ(events[0]["data"].dump(), R"({"contentPlay":{"playlist_id":10,"content_id":3,"viewers":1}})");
    // The charge names the play that caused it through the play's uid.
    EXPECT_EQ(events[1]["source_uid"], events[0]["uid"]);
    EXPECT_EQ(ExactJson::Dump(events[1]["data"]), R"({"balanceDecrease":{"amount":25}})");
    EXPECT_EQ(Billing::balance(), Decimal(75));
    EXPECT_EQ(SystemEventDB::count(), 0u) << "accepted events leave the queue";

    // The stop brings only its own event: the charge was already made, so the balance stays at 75.
    Close();
    ASSERT_TRUE(Uploaded(2));
    EXPECT_EQ(Uploads()[1], (std::vector<int32_t> { 301 }));
    EXPECT_EQ(Billing::balance(), Decimal(75));
}

TEST_F(SystemEventManagerTest, AmountsKeepTheirPlacesInTheLogAndTheChargeEvent)
{
    UseBilling("100.00", "25.00");
    StartManager();
    Play(100);
    ASSERT_TRUE(Uploaded(1));
    // Dumped through ExactJson, as the trailing zeros are the point here: 25.00 must not turn into
    // 25 or 25.0.
    EXPECT_EQ(ExactJson::Dump(Upload(0)[1]["data"]), R"({"balanceDecrease":{"amount":25.00}})");
    EXPECT_TRUE(_log.Contains("Price [25.00], Discount [0], Discounted price [25.00], Cost [25.00], "));
    EXPECT_EQ(Billing::balance().ToString(), "75.00");
    EXPECT_EQ(Billing::balanceString(), "75,00 ₽");
}

TEST_F(SystemEventManagerTest, AccountingTable)
{
    struct Case {
        const char* name;
        const char* price;
        int32_t freeSeconds;
        double playSeconds;
        std::vector<int32_t> events; // every uploaded event type, in order
        const char* balance;
    };
    const Case cases[] = {
        { "cost 0: only the play and the stop", "0", 0, 5, { 300, 301 }, "100" },
        { "free 30 s, stopped at 20 s: never charged", "25", 30, 20, { 300, 301 }, "100" },
        { "free 30 s, played 45 s: charged once", "25", 30, 45, { 300, 401, 301 }, "75" },
        { "free 90 s, played 100 s", "12.5", 90, 100, { 300, 401, 301 }, "87.5" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // A new server per case starts with an empty request list, so uploads of earlier cases are
        // not counted. It has its own address, hence the new URL right after.
        _server = std::make_unique<testing::ScriptedHttpServer>([](const testing::RecordedRequest&, int) {
            return ScriptedReply::Make(200, "OK", R"({"status":"SUCCESS","data":""})");
        });
        Settings::setServerUrl(_server->Url(""));
        UseBilling("100", test.price);
        UseThresholds(test.freeSeconds);
        StartManager();
        Play(100);
        ASSERT_TRUE(_manager->playContentData(0));
        // Copied as a string, because the id is needed after Close, when the play data can no
        // longer be relied on.
        const std::string reservation = *_manager->playContentData(0)->billingId;
        Advance(test.playSeconds);
        // Reserved until charged; a zero cost stays reserved (and uncharged) until the stop.
        EXPECT_EQ(Billing::HasLockedCost(reservation), !_manager->playContentData(0)->eventBalanceDecrease);
        Close();
        // Waits for an empty queue and not for a number of uploads, since play, charge and stop
        // may be split over several. The types are joined below for the same reason.
        ASSERT_TRUE(Pump([this] { return SystemEventDB::count() == 0 && !_manager->isSending(); }));
        std::vector<int32_t> all;
        for (const auto& upload : Uploads())
            all.insert(all.end(), upload.begin(), upload.end());
        EXPECT_EQ(all, test.events);
        EXPECT_EQ(Billing::balance(), Decimal::Parse(test.balance));
        EXPECT_FALSE(Billing::HasLockedCost(reservation)) << "the stop releases what was not charged";
    }
}

TEST_F(SystemEventManagerTest, ChargeHappensAtTheFirstTickAfterTheFreeTime)
{
    UseThresholds(30);
    StartManager();
    Play(100);
    // Half a second short of the free time, so nothing may be charged. The next second takes the
    // total to 30.5 and passes the tick that charges.
    Advance(29.5);
    EXPECT_FALSE(_manager->playContentData(0)->paid);
    EXPECT_EQ(Billing::balance(), Decimal(100));
    Advance(1.0);
    EXPECT_TRUE(_manager->playContentData(0)->paid);
    EXPECT_EQ(Billing::balance(), Decimal(75));

    // A wall clock set back does not undo or repeat the charge; free time is measured monotonically.
    auto& clock = app().clock();
    clock.SetUtcNow(clock.UtcNow() - std::chrono::hours(5));
    // Three more ticks give a repeated charge the chance to happen; the balance must stay at 75.
    Advance(3);
    EXPECT_EQ(Billing::balance(), Decimal(75));
}

TEST_F(SystemEventManagerTest, ASecondPlayStopsTheFirstBeforeItIsReserved)
{
    UseBilling("30", "25"); // room for one play only
    UseThresholds(60);
    StartManager();
    Play(100);
    const std::string first = *_manager->playContentData(0)->billingId;
    // Two reservations would need 50 out of 30. The second play can only be accepted if the first
    // one's 25 is released beforehand.
    Play(101);
    ASSERT_TRUE(_manager->playContentData(0));
    EXPECT_NE(*_manager->playContentData(0)->billingId, first) << "the first reservation was released first";
    EXPECT_FALSE(Billing::HasLockedCost(first));
    ASSERT_TRUE(Pump([this] { return SystemEventDB::count() == 0 && !_manager->isSending(); }));
    std::vector<Json> events;
    for (size_t index = 0; index < _server->Requests().size(); ++index) {
        for (const auto& event : Upload(index))
            events.push_back(event);
    }
    // Play, stop and second play. There is no charge, as neither play reaches the 60 free seconds,
    // and no second stop, as entry 101 is still playing.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]["type"], 300);
    EXPECT_EQ(events[1]["type"], 301);
    EXPECT_EQ(events[1]["source_uid"], events[0]["uid"]);
    EXPECT_EQ(events[2]["type"], 300);
    EXPECT_EQ(events[2]["data"]["contentPlay"]["content_id"], 4);
}

TEST_F(SystemEventManagerTest, ARefusedReservationRecordsNothing)
{
    UseBilling("10", "25");
    StartManager();
    Play(100);
    EXPECT_FALSE(_manager->playContentData(0));
    EXPECT_EQ(SystemEventDB::count(), 0u);
    EXPECT_TRUE(_log.Contains("[SystemEventManager] The cost of content is beyond the user balance"));
    // Ticks, a stop and some more frames each get the chance to send something for the refused
    // play; none of them may.
    Advance(2);
    Close();
    RunFrames(5);
    EXPECT_TRUE(_server->Requests().empty());
    EXPECT_EQ(Billing::balance(), Decimal(10));
}

TEST_F(SystemEventManagerTest, EventsQueuedDuringAnUploadGoInOneFollowUpUpload)
{
    _holdFirst = 1;
    StartManager();
    Play(100); // 300 and 401, held in flight
    // The first upload must have reached the server before the second play, otherwise the events
    // could be grouped differently.
    ASSERT_TRUE(_server->WaitForRequests(1));
    Play(101); // stops the first: 301; then 300 and 401 of the second
    // Two events in flight plus three new ones: events stay in the queue until the server has
    // accepted them.
    EXPECT_EQ(SystemEventDB::count(), 5u);
    RunFrames(3);
    EXPECT_EQ(_server->Requests().size(), 1u) << "one upload at a time";
    _server->Release();
    ASSERT_TRUE(Uploaded(2));
    EXPECT_EQ(Uploads()[0], (std::vector<int32_t> { 300, 401 }));
    EXPECT_EQ(Uploads()[1], (std::vector<int32_t> { 301, 300, 401 }));
    EXPECT_EQ(SystemEventDB::count(), 0u);
    // Both plays are charged, the second while the first upload was still held: 100 - 25 - 25.
    EXPECT_EQ(Billing::balance(), Decimal(50));
}

TEST_F(SystemEventManagerTest, EventsLeftFromAnEarlierRunAreSentAtTheNextLogin)
{
    // A failed upload keeps the events queued; they survive a restart in the encrypted store.
    _server = std::make_unique<testing::ScriptedHttpServer>([](const testing::RecordedRequest&, int) {
        return ScriptedReply::Make(500, "Internal Server Error", "down");
    });
    Settings::setServerUrl(_server->Url(""));
    StartManager();
    Play(100);
    // Requires a request as well as an idle manager, because the manager is also idle before it
    // has sent anything.
    ASSERT_TRUE(Pump([this] { return !_server->Requests().empty() && !_manager->isSending(); }));
    EXPECT_EQ(SystemEventDB::count(), 2u);

    SystemEventDB::ResetForTesting(); // the app ends
    // The accepting server starts with no recorded requests, so the single upload expected below
    // belongs to the second run.
    _server = std::make_unique<testing::ScriptedHttpServer>([](const testing::RecordedRequest&, int) {
        return ScriptedReply::Make(200, "OK", R"({"status":"SUCCESS","data":""})");
    });
    Settings::setServerUrl(_server->Url(""));
    StartManager();
    EXPECT_TRUE(_log.Contains("[SystemEventManager] Found [2] events. Age [days: 0, hours: 0, minutes: 0]"));
    // The restarted manager has already found the two stored events; the login is what makes it
    // send them, in their original order.
    Events::LogIn().Send(Globals::user);
    ASSERT_TRUE(Uploaded(1));
    EXPECT_EQ(Uploads()[0], (std::vector<int32_t> { 300, 401 }));
    EXPECT_EQ(SystemEventDB::count(), 0u);
}

} // namespace
} // namespace podium
