/*
 * Keeps the balance, prices and discounts in one shared instance and works out what playing a
 * playlist entry costs. LockContentCost reserves that cost under a new id; DebitContentCost then
 * takes it from the balance, or FreeContentCost drops it, and both end the reservation.
 * Deserialize builds a whole new instance before swapping it in, so a failed read changes nothing.
 */
#include "content/accounts/Billing.h"

#include "content/accounts/DateTimeText.h"
#include "content/accounts/Guid.h"
#include "content/accounts/StoredRecord.h"
#include "content/model/ContentItem.h"
#include "content/model/ExactJson.h"
#include "content/model/Playlist.h"
#include "content/model/PlaylistContentItem.h"
#include "content/model/User.h"
#include "content/server/ContentServer.h"
#include "content/server/ContentServerRequestExt.h"
#include "foundation/Globals.h"

#include <fmt/format.h>
#include <stdexcept>

namespace podium {

namespace {

// The sign stands apart because whole is 0 for an amount such as -0.50, and an integer zero cannot
// carry it.
struct PriceParts {
    bool negative { false };
    int64_t whole { 0 };
    int64_t kopecks { 0 };
};

// Cuts the absolute value, so -12.349 gives negative, 12 and 34. An amount below one kopeck, such
// as -0.004, drops its sign and shows as 0,00 rather than -0,00.
PriceParts Split(const Decimal& price)
{
    const Decimal magnitude = price.Abs();
    const int64_t whole = magnitude.Truncate();
    const int64_t kopecks = ((magnitude - Decimal(whole)) * Decimal(100)).Truncate();
    return { price.IsNegative() && (whole != 0 || kopecks != 0), whole, kopecks };
}

// The price texts show whole roubles as a 32-bit number, and amounts are summed, discounted and
// charged: an amount from outside is refused when it is read unless its whole part fits 32 bits and it
// has at most MaxAmountPlaces decimal places, so no later text or sum can fail on it.
constexpr int32_t MaxAmountPlaces = 8;

Decimal ReadAmount(const Json& value, std::string_view key)
{
    const Decimal amount = Decimal::FromJson(value);
    // The limit is 2147483648, exclusive and applied to the absolute value: 2147483647.99 passes,
    // -2147483648 does not. The shift is done in 64 bits because the result does not fit an
    // int32_t.
    if (amount.scale() > MaxAmountPlaces || amount.Abs() >= Decimal(int64_t { 1 } << 31))
        throw std::out_of_range("\"" + std::string(key) + "\" is out of range: " + amount.ToString());
    return amount;
}

// Anything but an object gives the default discount: 0 percent with no end.
Billing::Discount ReadDiscount(const Json& object)
{
    Billing::Discount discount;
    if (!object.is_object())
        return discount;
    ReadMember(object, "value", discount._value);
    ReadMember(object, "expired", discount.expired);
    return discount;
}

Json WriteDiscount(const Billing::Discount& discount)
{
    Json object = Json::object();
    object["value"] = discount._value;
    if (discount.expired)
        object["expired"] = *discount.expired;
    return object;
}

} // namespace

int32_t Billing::Discount::value() const
{
    if (!expired || expired->empty())
        return _value;
    const auto parsed = DateTimeText::Parse(*expired);
    if (!parsed)
        return 0;
    // The comparison is strict, so at the exact moment of expiry the discount is already 0. A date
    // without a zone counts as UTC.
    return parsed->AsUtc() > DateTimeText::UtcNowTicks() ? _value : 0;
}

// The channel is created on first use and never deleted, so subscriptions do not depend on the
// instance, which each load replaces.
SmartEvent<>& Billing::OnLoaded()
{
    static auto* channel = new SmartEvent<>();
    return *channel;
}

SmartEvent<>& Billing::OnBalanceChanged()
{
    static auto* channel = new SmartEvent<>();
    return *channel;
}

Decimal Billing::balance()
{
    return instance()._balance;
}

// The reference points into the current instance. Do not hold it across a load, which destroys
// that instance.
const std::vector<Billing::Price>& Billing::prices()
{
    return instance()._prices;
}

const Billing::Discounts& Billing::discounts()
{
    return instance()._discounts;
}

std::string Billing::GetPriceString(const Decimal& price, bool addCurrencySymbol)
{
    const PriceParts parts = Split(price);
    return fmt::format("{}{},{:02}{}", parts.negative ? "-" : "", parts.whole, parts.kopecks,
        addCurrencySymbol ? " ₽" : "");
}

std::string Billing::GetPriceStringUi(const Decimal& price, bool addCurrencySymbol, std::string_view color)
{
    const PriceParts parts = Split(price);
    return fmt::format("<color=#{0}ff><b>{1}{2}</b></color><color=#{0}66>,{3:02}{4}</color>", color,
        parts.negative ? "-" : "", parts.whole, parts.kopecks, addCurrencySymbol ? " ₽" : "");
}

// The first price matching both type and category wins. An entry without a visual item, or with no
// matching price, costs 0.
Decimal Billing::GetContentPrice(const PlaylistContentItem& item)
{
    const auto visual = item.visual();
    if (!visual)
        return Decimal();
    for (const auto& price : instance()._prices) {
        if (price.type == visual->type && price.category == visual->category)
            return price.price;
    }
    return Decimal();
}

// The two discounts do not add up; the larger applies: 10 for the playlist and 25 for the user
// give 25. Only the first entry with the playlist's id counts, even if it has expired.
int32_t Billing::GetPlaylistDiscount(const PlaylistContentItem& item)
{
    const Discounts& discounts = instance()._discounts;
    int32_t playlistDiscount = 0;
    for (const auto& discount : discounts.playlists) {
        if (discount.id == item.playlistId) {
            playlistDiscount = discount.discount.value();
            break;
        }
    }
    return std::max(playlistDiscount, discounts.user.value());
}

// A price of 200 with a 25 percent discount comes to 200 - 50 = 150.
Decimal Billing::GetContentDiscountedPrice(const PlaylistContentItem& item)
{
    const Decimal price = GetContentPrice(item);
    return price - Decimal::Percent(price, GetPlaylistDiscount(item));
}

Decimal Billing::GetContentCost(const PlaylistContentItem& item)
{
    if (!Globals::user || Globals::user->isAdmin())
        return Decimal();
    if (const auto playlist = item.playlist(); playlist && playlist->isMine())
        return Decimal();
    if (const auto visual = item.visual(); visual && visual->isMine())
        return Decimal();
    return GetContentDiscountedPrice(item);
}

// Reserved costs are still part of the balance, so they are counted against it here: with a
// balance of 100 and 70 reserved, a cost of 30 passes and 31 does not.
bool Billing::CheckContentCost(const PlaylistContentItem& item)
{
    Decimal reserved;
    for (const auto& [id, cost] : instance()._lockedCosts)
        reserved += cost;
    return reserved + GetContentCost(item) <= instance()._balance;
}

bool Billing::LockContentCost(const PlaylistContentItem& item, std::optional<std::string>& id)
{
    const Decimal cost = GetContentCost(item);
    // A zero cost skips the check, which could refuse it: a load may bring a balance lower than
    // the reservations it carries over.
    if (!cost.IsZero() && !CheckContentCost(item)) {
        id.reset();
        return false;
    }
    // Each reservation gets a fresh id, so the same entry can be reserved twice and each cost
    // settled separately.
    id = Guid::NewGuid();
    instance()._lockedCosts[*id] = cost;
    return true;
}

// Charges the amount that was reserved, even if prices or discounts have changed since. Erasing
// the reservation is what makes a second call with the same id do nothing.
void Billing::DebitContentCost(const std::optional<std::string>& id)
{
    if (!id)
        return;
    Billing& billing = instance();
    const auto found = billing._lockedCosts.find(*id);
    if (found == billing._lockedCosts.end())
        return;
    // The cost is read before the erase, which invalidates the iterator. Both changes come before
    // the save and the event, so listeners never see the cost charged and still reserved.
    billing._balance -= found->second;
    billing._lockedCosts.erase(found);
    StorageSave();
    OnBalanceChanged().Send();
}

// The balance was not touched by the reservation, so there is nothing to give back or store. An id
// that is empty, unknown or already debited changes nothing.
void Billing::FreeContentCost(const std::optional<std::string>& id)
{
    if (id)
        instance()._lockedCosts.erase(*id);
}

bool Billing::HasLockedCost(const std::string& id)
{
    return instance()._lockedCosts.count(id) > 0;
}

void Billing::LoadFromServer()
{
    ContentServerRequestExt::OnComplete(
        ContentServer::GetBillingData(), [](bool success, const std::string&, const std::string& data) {
            TakeServerAnswer(success, data, "billing data");
            // Sent after the answer is taken, on failure too, so listeners must read the data
            // rather than take the event as a sign of success.
            OnLoaded().Send();
        });
}

std::string Billing::Serialize()
{
    const Billing& billing = instance();
    Json object = Json::object();
    object["balance"] = billing._balance.ToJson();
    Json prices = Json::array();
    for (const auto& price : billing._prices) {
        // The type is written as its number, not by name.
        prices.push_back(Json { { "type", static_cast<int32_t>(price.type) }, { "category", price.category },
            { "price", price.price.ToJson() } });
    }
    object["prices"] = std::move(prices);
    Json playlists = Json::array();
    for (const auto& discount : billing._discounts.playlists)
        playlists.push_back(Json { { "id", discount.id }, { "discount", WriteDiscount(discount.discount) } });
    Json discounts = Json::object();
    discounts["user"] = WriteDiscount(billing._discounts.user);
    discounts["playlists"] = std::move(playlists);
    object["discounts"] = std::move(discounts);
    return ExactJson::Dump(object);
}

void Billing::Deserialize(std::string_view json)
{
    const Json object = ExactJson::Parse(json);
    if (!object.is_object())
        throw std::invalid_argument(std::string("Billing data is a JSON ") + object.type_name());
    // Everything is read into a separate instance, so a throw below leaves the current billing and
    // its reservations as they were.
    auto billing = std::make_unique<Billing>();
    if (const auto found = object.find("balance"); found != object.end() && !found->is_null())
        billing->_balance = ReadAmount(*found, "balance");
    if (const auto found = object.find("prices"); found != object.end() && !found->is_null()) {
        if (!found->is_array())
            throw std::invalid_argument("\"prices\" is not a list");
        for (const auto& entry : *found) {
            // An entry that is not an object is skipped, while an amount out of range refuses the
            // whole text.
            if (!entry.is_object())
                continue;
            Price price;
            ReadMember(entry, "type", price.type);
            ReadMember(entry, "category", price.category);
            if (const auto amount = entry.find("price"); amount != entry.end() && !amount->is_null())
                price.price = ReadAmount(*amount, "price");
            billing->_prices.push_back(price);
        }
    }
    // Discounts are read more leniently than prices: a member of the wrong kind here is ignored,
    // where "prices" that is not a list throws.
    if (const auto found = object.find("discounts"); found != object.end() && found->is_object()) {
        if (const auto user = found->find("user"); user != found->end())
            billing->_discounts.user = ReadDiscount(*user);
        if (const auto list = found->find("playlists"); list != found->end() && list->is_array()) {
            for (const auto& entry : *list) {
                if (!entry.is_object())
                    continue;
                PlaylistDiscount discount;
                ReadMember(entry, "id", discount.id);
                if (const auto inner = entry.find("discount"); inner != entry.end())
                    discount.discount = ReadDiscount(*inner);
                billing->_discounts.playlists.push_back(discount);
            }
        }
    }
    // Moved only once nothing more can throw on the input; done earlier, a failed read would lose
    // the reservations. Without them, ids already handed out could no longer be debited.
    if (_instance)
        billing->_lockedCosts = std::move(_instance->_lockedCosts);
    _instance = std::move(billing);
}

bool Billing::StorageRead()
{
    const bool existed = ReadStoredOrEmpty();
    OnLoaded().Send();
    return existed;
}

void Billing::ResetForTesting()
{
    // Dropping the instance leaves the static channels alive, so they are reset separately.
    _instance.reset();
    OnLoaded().ResetForTesting();
    OnBalanceChanged().ResetForTesting();
}

} // namespace podium
