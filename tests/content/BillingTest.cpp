/*
 * Checks how Billing formats amounts, works out costs, reserves and charges them, and loads and
 * stores its data. Billing is used through static functions, so its state is shared and a test
 * sets it up first, mostly with Prices and SignIn. A cost runs from an Entry to its visual item in
 * the test catalogue, then to the matching price row, and last through the discount. Reservations
 * live beside the billing data: a new Deserialize leaves them in place, while a failed server load
 * drops them.
 */
#include "content/accounts/Billing.h"

#include "ContentTestSupport.h"
#include "ScriptedHttpServer.h"
#include "StoreTestFixture.h"
#include "content/model/PlaylistContentItem.h"

#include <gtest/gtest.h>

namespace podium {
namespace {

using testing::ScriptedReply;

// Digits past the second place are dropped, not rounded: 12.999 gives 12,99. The minus belongs to
// the text that is left, so -0.5 gives -0,50 but -0.001 gives 0,00 without a minus.
TEST(BillingPriceString, CutsKopecksAndWritesNegativeAmountsWithALeadingMinus)
{
    struct Case {
        const char* amount;
        // Asks for the rouble sign after the amount; it has nothing to do with the minus.
        bool sign;
        const char* text;
    };
    const Case cases[] = {
        { "12.5", true, "12,50 ₽" },
        { "7", false, "7,00" },
        { "12.345", false, "12,34" },
        { "12.999", true, "12,99 ₽" },
        { "0", true, "0,00 ₽" },
        { "0.05", false, "0,05" },
        { "-12.34", true, "-12,34 ₽" },
        { "-0.5", false, "-0,50" },
        { "-0.001", false, "0,00" },
        { "5000000000.10", false, "5000000000,10" }, // beyond 32 bits
        { "-9223372036854775807.99", false, "-9223372036854775807,99" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.amount);
        EXPECT_EQ(Billing::GetPriceString(Decimal::Parse(test.amount), test.sign), test.text);
    }
}

// The text splits before the comma, and the caller's six-digit colour gets a different alpha on
// either side: 3.05 gives a bold 3 with ff and then ,05 with 66. The rouble sign goes into the
// fainter part.
TEST(BillingPriceString, UiFormPutsWholeRoublesInTheBoldOpaquePart)
{
    EXPECT_EQ(Billing::GetPriceStringUi(Decimal::Parse("3.05"), false, "00ff00"),
        "<color=#00ff00ff><b>3</b></color><color=#00ff0066>,05</color>");
    EXPECT_EQ(Billing::GetPriceStringUi(Decimal::Parse("1500.5"), true, "ffffff"),
        "<color=#ffffffff><b>1500</b></color><color=#ffffff66>,50 ₽</color>");
}

// Gives the tests a catalogue with video 20, image 21 and playlist 5. The video and the playlist
// carry user 900 and the image user 12, so the user a test signs in decides whether an item is
// free.
class BillingTest : public testing::StoreTestFixture {
protected:
    void SetUp() override
    {
        StoreTestFixture::SetUp();
        _catalogue = std::make_unique<testing::TestCatalogue>();
        auto video = std::make_shared<ContentItem>(ContentType::Video);
        video->id = 20;
        video->category = 2;
        video->ownerId = 900;
        _catalogue->Add(video);
        auto image = std::make_shared<ContentItem>(ContentType::Image);
        image->id = 21;
        image->ownerId = 12;
        _catalogue->Add(image);
        _playlist = std::make_shared<Playlist>(900);
        _playlist->id = 5;
        _catalogue->playlists.push_back(_playlist);
        _catalogue->BumpPlaylists();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the catalogue goes while the base fixture is still up.
        _catalogue.reset();
        StoreTestFixture::TearDown();
    }

    // Ties a visual item to a playlist, by default playlist 5, so that both the price of the item
    // and the discount of the playlist can apply.
    PlaylistContentItem Entry(int32_t visualId, int32_t playlistId = 5)
    {
        PlaylistContentItem entry;
        entry.id = 1;
        entry.playlistId = playlistId;
        entry.visualId = visualId;
        return entry;
    }
    // Replaces the billing data. Both arguments are pasted into the JSON as they are, so balance
    // must be a JSON number and discounts a whole JSON object. Video 20 matches the first price
    // row and costs 200 before discounts.
    void Prices(const std::string& balance, const std::string& discounts)
    {
        Billing::Deserialize(R"({"balance":)" + balance
            + R"(,"prices":[{"type":1,"category":2,"price":200},{"type":0,"category":1,"price":12.5}],"discounts":)"
            + discounts + "}");
    }

    std::unique_ptr<testing::TestCatalogue> _catalogue;
    std::shared_ptr<Playlist> _playlist;
};

// The larger valid discount applies and the two are not added: 25 for the user and 10 for the
// playlist take 25 percent off 200, which leaves 150. Once the user's 25 has expired, the
// playlist's 10 remains and the cost is 180. An expiry that cannot be read voids its discount
// instead of making it endless.
TEST_F(BillingTest, PricesAndDiscountsGiveExactCosts)
{
    // User 12 owns image 21 but not video 20 or playlist 5. An owner would pay 0, which would hide
    // the discounts.
    SignIn(12);
    struct Case {
        const char* name;
        const char* discounts;
        int32_t discount;
        const char* cost;
    };
    const Case cases[] = {
        { "no discounts", R"({"user":{"value":0},"playlists":[]})", 0, "200" },
        { "user 15", R"({"user":{"value":15},"playlists":[]})", 15, "170" },
        { "larger of playlist 10 and user 25",
            R"({"user":{"value":25},"playlists":[{"id":5,"discount":{"value":10}}]})", 25, "150" },
        { "user discount expired",
            R"({"user":{"value":25,"expired":"2020-01-01 00:00:00"},"playlists":[{"id":5,"discount":{"value":10}}]})",
            10, "180" },
        { "future expiry with a zone",
            R"({"user":{"value":33,"expired":"2099-01-01T00:00:00+03:00"},"playlists":[]})", 33, "134" },
        { "unreadable expiry counts as none", R"({"user":{"value":40,"expired":"soon"},"playlists":[]})", 0,
            "200" },
        // Dates beyond the nanosecond clock's years 1677 to 2262 still compare as dates.
        { "expiry at the end of year 9999",
            R"({"user":{"value":30,"expired":"9999-12-31 23:59:59"},"playlists":[]})", 30, "140" },
        { "expiry in 1677", R"({"user":{"value":30,"expired":"1677-01-01 00:00:00"},"playlists":[]})", 0,
            "200" },
        { "expiry in year 1", R"({"user":{"value":30,"expired":"0001-01-01T00:00:00Z"},"playlists":[]})", 0,
            "200" },
        { "another playlist's discount",
            R"({"user":{"value":0},"playlists":[{"id":6,"discount":{"value":50}}]})", 0, "200" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Prices("100", test.discounts);
        const auto entry = Entry(20);
        // The price stays 200 in all cases; discounts show in the cost alone.
        EXPECT_EQ(Billing::GetContentPrice(entry), Decimal(200));
        EXPECT_EQ(Billing::GetPlaylistDiscount(entry), test.discount);
        EXPECT_EQ(Billing::GetContentCost(entry), Decimal::Parse(test.cost));
    }
    // No matching price costs 0.
    auto audio = std::make_shared<ContentItem>(ContentType::Audio);
    audio->id = 22;
    _catalogue->Add(audio);
    EXPECT_TRUE(Billing::GetContentCost(Entry(22)).IsZero());
}

TEST_F(BillingTest, AdministratorsAndOwnersPayNothingAndReserveWithZeroBalance)
{
    // With a balance of 0 a cost of 200 cannot be reserved, so a successful lock shows that the
    // cost was zero.
    Prices("0", R"({"user":{"value":0},"playlists":[]})");
    struct Case {
        const char* name;
        int32_t userId;
        int32_t groupId;
        int32_t visualId;
        bool free;
    };
    const Case cases[] = {
        { "administrator", 1, 1, 20, true },
        { "owner of the playlist", 900, 2, 20, true },
        { "owner of the visual item", 12, 2, 21, true },
        { "anyone else", 13, 2, 20, false },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        SignIn(test.userId, test.groupId);
        std::optional<std::string> id;
        EXPECT_EQ(Billing::GetContentCost(Entry(test.visualId)).IsZero(), test.free);
        EXPECT_EQ(Billing::LockContentCost(Entry(test.visualId), id), test.free);
        // A free item still gets a reservation id, so callers can charge or release it like a paid
        // one.
        EXPECT_EQ(id.has_value(), test.free);
        // Released here so that no reservation outlives its row of the table.
        if (id) {
            EXPECT_EQ(id->size(), 36u);
            Billing::FreeContentCost(id);
        }
    }
    // A zero cost therefore does not prove that the user may have the item for free; it is also
    // the answer without a user.
    Globals::user.reset();
    EXPECT_TRUE(Billing::GetContentCost(Entry(20)).IsZero()) << "nobody signed in";
}

// Follows one balance of 100 through two reservations. The first holds 60, which leaves 40 free,
// so a cost of 50 is refused until the first is released.
TEST_F(BillingTest, ReservationsCountAgainstTheBalanceUntilChargedOrReleased)
{
    SignIn(13);
    // Balance 100; an entry of 60 and one of 50 (12.5 x 4 would be images; use discounts to shape costs).
    Prices("100", R"({"user":{"value":70},"playlists":[]})"); // 200 -> 60
    std::optional<std::string> first;
    ASSERT_TRUE(Billing::LockContentCost(Entry(20), first));
    Prices("100", R"({"user":{"value":75},"playlists":[]})"); // 200 -> 50; the reservation of 60 stays
    EXPECT_FALSE(Billing::CheckContentCost(Entry(20)));
    // Starts with a value to show that a refused lock clears the id, so a caller cannot go on to
    // charge an old one.
    std::optional<std::string> second = "stale";
    EXPECT_FALSE(Billing::LockContentCost(Entry(20), second));
    EXPECT_FALSE(second.has_value());
    Billing::FreeContentCost(first);
    EXPECT_EQ(Billing::balance(), Decimal(100)) << "a release charges nothing";
    // With the 60 released the whole 100 is free again and 50 fits.
    ASSERT_TRUE(Billing::LockContentCost(Entry(20), second));

    int balanceChanges = 0;
    Billing::OnBalanceChanged().Listen(_handler, [&balanceChanges] { ++balanceChanges; });
    // The first charge takes 100 to 50 and uses up the reservation; the second finds nothing to
    // charge and raises no event.
    Billing::DebitContentCost(second);
    Billing::DebitContentCost(second);
    EXPECT_EQ(Billing::balance(), Decimal(50));
    EXPECT_EQ(balanceChanges, 1) << "charging an id twice lowers the balance once";
    EXPECT_EQ(Billing::balanceString(), "50,00 ₽");
    // The charge stored billing.
    EXPECT_NE(engine::SecurePrefs::GetString(Billing::STORAGE_KEY).find("\"balance\":50"), std::string::npos);
}

// Runs a good load and two failed ones in turn. OnLoaded fires after failures too, so the counter
// tells when a load has ended, not whether it worked.
TEST_F(BillingTest, LoadFromServerReplacesBillingAndAFailureEmptiesIt)
{
    SignIn(13);
    std::string answer
        = R"({"status":"SUCCESS","data":{"balance":1500.55,"prices":[{"type":1,"category":2,"price":0.1}],"discounts":{"user":{"value":5},"playlists":[]}}})";
    // Captures answer by reference, so assigning to it later changes what the next request gets.
    testing::ScriptedHttpServer server([&answer](const testing::RecordedRequest&, int) {
        return ScriptedReply::Make(200, "OK", answer, "Content-Type: application/json\r\n");
    });
    Settings::setServerUrl(server.Url(""));
    int loaded = 0;
    Billing::OnLoaded().Listen(_handler, [&loaded] { ++loaded; });

    std::optional<std::string> reservation;
    // The balance of 1000 covers the cost of 200, so there is a reservation to follow through the
    // loads.
    Prices("1000", R"({"user":{"value":0},"playlists":[]})");
    ASSERT_TRUE(Billing::LockContentCost(Entry(20), reservation));

    Billing::LoadFromServer();
    ASSERT_TRUE(Pump([&loaded] { return loaded == 1; }));
    EXPECT_EQ(Billing::balance().ToString(), "1500.55");
    // 0.1 less 5 percent is exactly 0.095; the text would show any binary rounding.
    EXPECT_EQ(Billing::GetContentCost(Entry(20)).ToString(), "0.095");
    EXPECT_TRUE(Billing::HasLockedCost(*reservation)) << "a reload keeps the reservations";
    EXPECT_NE(
        engine::SecurePrefs::GetString(Billing::STORAGE_KEY).find("\"balance\":1500.55"), std::string::npos);

    // The HTTP status is still 200 here, so the failure has to be read from the status field of
    // the body.
    answer = "{\"status\":\"SERVER_ERROR\",\"data\":\"down\"}";
    Billing::LoadFromServer();
    ASSERT_TRUE(Pump([&loaded] { return loaded == 2; }));
    EXPECT_TRUE(Billing::balance().IsZero());
    EXPECT_TRUE(Billing::prices().empty());
    // Unlike a good reload, a failed load drops the reservations along with the prices and the
    // balance.
    EXPECT_FALSE(Billing::HasLockedCost(*reservation));

    // Data that is not billing counts as a failure too, with the reason in the log.
    answer = R"({"status":"SUCCESS","data":{"balance":"lots"}})";
    // Puts a balance back first, so the zero below comes from this failure and not from the one
    // before.
    Prices("5", R"({"user":{"value":0},"playlists":[]})");
    Billing::LoadFromServer();
    ASSERT_TRUE(Pump([&loaded] { return loaded == 3; }));
    EXPECT_TRUE(Billing::balance().IsZero());
    EXPECT_TRUE(_log.Contains("[Billing] Error loading billing data ["));
}

// A refused document changes nothing, not even in part. Some values would look valid if cut to 32
// bits: type 4294967297 would become 1 and discount 4294967301 would become 5. Likewise 12.9 would
// pass as 12 if its fraction were dropped.
TEST_F(BillingTest, RefusesDataWhoseNumbersDoNotFitAndKeepsTheOldBilling)
{
    struct Case {
        const char* name;
        const char* json;
    };
    const Case cases[] = {
        { "balance past 32-bit roubles", R"({"balance":2147483648})" },
        { "negative balance past 32-bit roubles", R"({"balance":-2147483648.5})" },
        { "balance with an exponent", R"({"balance":1e10})" },
        { "balance finer than the places kept", R"({"balance":0.000000001})" },
        { "price past 32-bit roubles", R"({"prices":[{"type":1,"category":2,"price":1e39}]})" },
        { "type past 32 bits", R"({"prices":[{"type":4294967297,"category":2,"price":1}]})" },
        { "fractional category", R"({"prices":[{"type":1,"category":2.5,"price":1}]})" },
        { "discount with a fraction", R"({"discounts":{"user":{"value":12.9}}})" },
        { "discount past 32 bits", R"({"discounts":{"user":{"value":4294967301}}})" },
        { "discount with an exponent", R"({"discounts":{"user":{"value":1e10}}})" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Sets known data again for each case, so the checks below speak for this refusal alone.
        Prices("100", R"({"user":{"value":0},"playlists":[]})");
        EXPECT_ANY_THROW(Billing::Deserialize(test.json));
        EXPECT_EQ(Billing::balance().ToString(), "100");
        EXPECT_EQ(Billing::prices().size(), 2u);
    }
    // The largest accepted amounts still make texts.
    Billing::Deserialize(R"({"balance":-2147483647.99999999})");
    EXPECT_EQ(Billing::balanceString(), "-2147483647,99 ₽");
}

TEST_F(BillingTest, AmountsKeepTheirPlacesInJson)
{
    SignIn(12);
    Billing::Deserialize(
        R"({"balance":100.00,"prices":[{"type":1,"category":2,"price":25.00}],"discounts":{"user":{"value":0},"playlists":[]}})");
    EXPECT_EQ(Billing::Serialize(),
        R"({"balance":100.00,"prices":[{"type":1,"category":2,"price":25.00}],"discounts":{"user":{"value":0},"playlists":[]}})");
    EXPECT_EQ(Billing::GetContentCost(Entry(20)).ToString(), "25.00");
}

// Compares the exact text, so the order of the members and the number of decimal places are part
// of the stored form.
TEST_F(BillingTest, StoredCopyRoundTripsExactly)
{
    Prices("1500.5",
        R"({"user":{"value":10,"expired":""},"playlists":[{"id":1,"discount":{"value":25,"expired":"2099-01-01 00:00:00"}}]})");
    ASSERT_TRUE(Billing::StorageSave());
    const std::string written = Billing::Serialize();
    EXPECT_EQ(written,
        R"({"balance":1500.5,"prices":[{"type":1,"category":2,"price":200},{"type":0,"category":1,"price":12.5}],)"
        R"("discounts":{"user":{"value":10,"expired":""},"playlists":[{"id":1,"discount":{"value":25,"expired":"2099-01-01 00:00:00"}}]}})");
    // Clears the data in memory, so what Serialize gives next must have come from storage.
    Billing::ResetForTesting();
    EXPECT_TRUE(Billing::StorageRead());
    EXPECT_EQ(Billing::Serialize(), written);
    Billing::StorageDelete();
    // Reading with nothing stored does more than return false: it also empties the data still in
    // memory, here the balance of 1500.5.
    EXPECT_FALSE(Billing::StorageRead());
    EXPECT_TRUE(Billing::balance().IsZero());
}

} // namespace
} // namespace podium
