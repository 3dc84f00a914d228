#pragma once

#include "content/accounts/StoredRecord.h"
#include "content/model/Decimal.h"
#include "content/model/Fwd.h"
#include "foundation/ContentEnums.h"
#include "foundation/SmartEvent.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace podium {

// The signed-in user's balance, the price list and the discounts of "get-billing-data": prices a
// playlist entry and reserves, charges and releases its cost while it plays. Amounts are exact
// Decimals in roubles. One instance in a static field, replaced wholesale by each load (reservations
// are carried over by a successful one). Main thread only; no lock.
class Billing : public StoredInstance<Billing> {
public:
    static constexpr const char* STORAGE_KEY = "Billing";

    struct Discount {
        int32_t _value { 0 }; // a percentage
        std::optional<std::string> expired; // the moment it ends; empty or absent: no end

        // The percentage while it has not expired; 0 after that, and 0 for a date that cannot be read.
        int32_t value() const;
    };
    struct PlaylistDiscount {
        int32_t id { 0 };
        Discount discount;
    };
    struct Discounts {
        Discount user;
        std::vector<PlaylistDiscount> playlists;
    };
    struct Price {
        ContentType type { ContentType::Image };
        int32_t category { 0 };
        Decimal price;
    };

    // Billing data replaced (load, stored copy).
    static SmartEvent<>& OnLoaded();
    // A charge changed the balance.
    static SmartEvent<>& OnBalanceChanged();

    static Decimal balance();
    static std::string balanceString() { return GetPriceString(balance(), true); }
    static std::string balanceStringUi() { return GetPriceStringUi(balance(), true, "ffffff"); }
    static const std::vector<Price>& prices();
    static const Discounts& discounts();

    // "12,34 ₽": whole roubles, a comma, two digits of kopecks (cut, not rounded). A negative amount is
    // "-" followed by the text of its absolute value.
    static std::string GetPriceString(const Decimal& price, bool addCurrencySymbol);
    // The same as rich text: the roubles opaque and bold in `color` (six hex digits), the rest at alpha 66.
    static std::string GetPriceStringUi(const Decimal& price, bool addCurrencySymbol, std::string_view color);

    static Decimal GetContentPrice(const PlaylistContentItem& item);
    static int32_t GetPlaylistDiscount(const PlaylistContentItem& item);
    static Decimal GetContentDiscountedPrice(const PlaylistContentItem& item);
    // 0 without a user, for an administrator, and for the user's own playlist or visual item.
    static Decimal GetContentCost(const PlaylistContentItem& item);
    // Every reservation plus this entry's cost is covered by the balance.
    static bool CheckContentCost(const PlaylistContentItem& item);
    // Reserves the entry's cost (a zero cost too); false and an empty id when a cost above 0 is not
    // covered.
    static bool LockContentCost(const PlaylistContentItem& item, std::optional<std::string>& id);
    // Charges a reservation once: the balance falls, billing is stored and OnBalanceChanged is sent.
    static void DebitContentCost(const std::optional<std::string>& id);
    static void FreeContentCost(const std::optional<std::string>& id);
    static bool HasLockedCost(const std::string& id);

    // Posts "get-billing-data"; success replaces and stores billing, failure empties it; then OnLoaded.
    static void LoadFromServer();

    static std::string Serialize();
    // Replaces billing from JSON, keeping the reservations; throws for text that is not billing data,
    // keeping the old instance.
    static void Deserialize(std::string_view json);

    // Replaces billing from the stored copy (or with an empty one), sends OnLoaded; true when a readable
    // copy existed.
    static bool StorageRead();

    static void ResetForTesting();

private:
    Decimal _balance;
    std::vector<Price> _prices;
    Discounts _discounts;
    std::map<std::string, Decimal> _lockedCosts; // reservation id -> cost; never written
};

} // namespace podium
