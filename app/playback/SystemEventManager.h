#pragma once

#include "content/accounts/SystemEvent.h"
#include "content/model/Decimal.h"
#include "content/model/Fwd.h"
#include "engine/core/Clock.h"
#include "foundation/SmartBehaviour.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace podium {

// Turns the playing of playlist entries into usage events and charges. When an entry starts
// (Events::Session::PlayContent) it reserves the entry's cost, queues a play event and uploads the
// queue; once the entry has played for the free time of its kind it charges the reservation and queues
// a charge event; when the entry closes (Events::Session::ContentClosed) it queues a stop event,
// releases what was not charged and uploads again. Every login uploads the queue too, so events
// recorded offline reach the server. At most one "add-events" request is in flight; events queued
// meanwhile go in one follow-up upload. One in the main scene; main thread only.
class SystemEventManager : public SmartBehaviour {
public:
    // One registered play.
    class PlayContentData {
    public:
        // Builds and queues the play event and logs the entry's pricing; billingId is the reservation.
        PlayContentData(int32_t networkUserId, const PlaylistContentItem& playlistContentItem,
            std::optional<std::string> billingId);

        SystemEvent::Ptr eventPlay;
        SystemEvent::Ptr eventStop;
        SystemEvent::Ptr eventBalanceDecrease;
        int32_t freeThreshold { 0 };
        std::optional<std::string> billingId;
        bool paid { false }; // charged, or nothing to charge

        // Whole seconds since the play was registered, on the monotonic clock: a change of the wall
        // clock neither charges early nor postpones a charge.
        int64_t duration() const;
        const Decimal& cost() const { return _cost; }
        const engine::LocalTime& dtStart() const { return _dtStart; }

        // Charges the reservation once and queues the charge event.
        void Pay();
        // Queues the stop event (once) and releases a reservation that was not charged.
        void Stop();
        // Queues a stop event when there is none, else moves its time to now.
        void UpdateStopTime();

    private:
        // Queues the stop event when there is none; true when it did.
        bool AddStopEvent();

        Decimal _cost;
        engine::LocalTime _dtStart;
        std::chrono::nanoseconds _steadyStart { 0 };
    };

    std::string TypeName() const override { return "SystemEventManager"; }

    bool isSending() const { return _isSending; }
    // The play registered for a network user, or null.
    const PlayContentData* playContentData(int32_t networkUserId) const;

protected:
    void OnStart() override;

private:
    void PlayContent(int32_t networkUserId, const std::shared_ptr<PlaylistContentItem>& playlistContentItem);
    void StopContent(int32_t networkUserId);
    void StopContentAll();
    void Tick();
    void SendEvents();

    std::map<int32_t, std::unique_ptr<PlayContentData>> _playContentData;
    bool _isSending { false };
};

} // namespace podium
