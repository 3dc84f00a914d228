/*
 * Records plays as events in SystemEventDB, settles their cost through Billing and uploads the
 * queued events. PlayContent reserves the cost before it registers a play, Tick charges the play
 * once its free time is over, and StopContent closes it and drops it from the map. These steps
 * only add events to the shared queue; SendEvents uploads them and removes those the server
 * accepted. The _isSending flag keeps uploads from overlapping, and a successful one looks at the
 * queue again for events added meanwhile.
 */
#include "playback/SystemEventManager.h"

#include "content/accounts/Billing.h"
#include "content/model/ContentItem.h"
#include "content/server/ContentServer.h"
#include "content/server/ContentServerRequestExt.h"
#include "content/accounts/DateTimeText.h"
#include "content/model/Playlist.h"
#include "content/model/PlaylistContentItem.h"
#include "content/accounts/ServerParams.h"
#include "content/accounts/SystemEventDB.h"
#include "content/model/User.h"
#include "foundation/Events.h"
#include "foundation/Globals.h"
#include "foundation/Helpers.h"
#include "foundation/Log.h"
#include "foundation/ThreadDispatcher.h"

#include <cassert>
#include <fmt/format.h>

namespace podium {

namespace {

const char* Bool(bool value)
{
    return value ? "True" : "False";
}

std::string BillingIdText(const std::optional<std::string>& id)
{
    return id.value_or(std::string());
}

} // namespace

// The play event is created first because the charge and stop events are later built from a
// pointer to it. The price and discount figures serve only the log; the cost is what Pay records.
SystemEventManager::PlayContentData::PlayContentData(int32_t networkUserId,
    const PlaylistContentItem& playlistContentItem, std::optional<std::string> billingId)
    : billingId(std::move(billingId))
{
    const auto visual = playlistContentItem.visual();
    const auto playlist = playlistContentItem.playlist();
    eventPlay = std::make_shared<SystemEvent>(SystemEventType::ContentPlay, nullptr);
    eventPlay->dataContentPlay()->playlistId = playlistContentItem.playlistId;
    eventPlay->dataContentPlay()->contentId = playlistContentItem.visualId;
    eventPlay->dataContentPlay()->viewers = 1;

    const Decimal price = Billing::GetContentPrice(playlistContentItem);
    const int32_t discount = Billing::GetPlaylistDiscount(playlistContentItem);
    const Decimal discountedPrice = Billing::GetContentDiscountedPrice(playlistContentItem);
    _cost = Billing::GetContentCost(playlistContentItem);
    // An entry without a visual item gets a threshold of 0, though PlayContent turns such entries
    // away before this point.
    freeThreshold = visual ? ServerParams::GetContentFreeThreshold(visual->type) : 0;

    if (Log::canInfo) {
        const auto& user = Globals::user;
        // The constructor's billingId parameter hides the member and has already been moved from,
        // so the log must read this->billingId.
        Log::Info("[SystemEventManager] ContentPlay. " + fmt::format("Network user [{0}], ", networkUserId)
            + fmt::format(
                "User [id: {0}, is admin: {1}], ", user ? user->id : 0, Bool(user && user->isAdmin()))
            + fmt::format("Playlist [id: {0}, is owner: {1}], ", playlistContentItem.playlistId,
                Bool(playlist && playlist->isMine()))
            + fmt::format("Content [id: {0}, is owner: {1}], ", playlistContentItem.visualId,
                Bool(visual && visual->isMine()))
            + fmt::format("Price [{0}], ", price.ToString()) + fmt::format("Discount [{0}], ", discount)
            + fmt::format("Discounted price [{0}], ", discountedPrice.ToString())
            + fmt::format("Cost [{0}], ", _cost.ToString())
            + fmt::format("Free threshold [{0}] ", freeThreshold) + "Billing id ["
            + BillingIdText(this->billingId) + "]");
    }

    SystemEventDB::Add(eventPlay);
    // A play that costs nothing counts as paid from the start, so Pay returns at once and no
    // charge event is queued for it.
    paid = _cost.IsZero();
    _dtStart = DateTimeText::LocalNow();
    _steadyStart = DateTimeText::SteadyNow();
}

// The cast drops the fraction: after 29.9 seconds this is 29, so a threshold of 30 is not yet
// reached.
int64_t SystemEventManager::PlayContentData::duration() const
{
    return std::chrono::duration_cast<std::chrono::seconds>(DateTimeText::SteadyNow() - _steadyStart).count();
}

void SystemEventManager::PlayContentData::Pay()
{
    if (paid)
        return;
    // Set before the charge is made, so that a second call cannot queue another charge event or
    // debit again.
    paid = true;
    eventBalanceDecrease = std::make_shared<SystemEvent>(SystemEventType::BalanceDecrease, eventPlay.get());
    eventBalanceDecrease->dataBalanceDecrease()->amount = _cost;
    SystemEventDB::Add(eventBalanceDecrease);
    Billing::DebitContentCost(billingId);
    if (Log::canInfo)
        Log::Info("[SystemEventManager] BalanceDecrease. Billing id [" + BillingIdText(billingId) + "]");
}

// The stop event is added only if there is none yet, but the reservation goes to Billing on each
// call, whatever the paid flag says.
void SystemEventManager::PlayContentData::Stop()
{
    AddStopEvent();
    Billing::FreeContentCost(billingId);
    if (Log::canInfo)
        Log::Info("[SystemEventManager] ContentStop. Billing id [" + BillingIdText(billingId) + "]");
}

void SystemEventManager::PlayContentData::UpdateStopTime()
{
    // When AddStopEvent returns false the event already exists, so eventStop can be used here
    // without a check.
    if (!AddStopEvent())
        eventStop->time = Helpers::TimestampTimeZone();
}

bool SystemEventManager::PlayContentData::AddStopEvent()
{
    if (eventStop)
        return false;
    eventStop = std::make_shared<SystemEvent>(SystemEventType::ContentStop, eventPlay.get());
    SystemEventDB::Add(eventStop);
    return true;
}

const SystemEventManager::PlayContentData* SystemEventManager::playContentData(int32_t networkUserId) const
{
    const auto found = _playContentData.find(networkUserId);
    return found == _playContentData.end() ? nullptr : found->second.get();
}

void SystemEventManager::OnStart()
{
    // The stored events are read before any listener is set up, so the first upload already
    // includes what an earlier run left behind.
    SystemEventDB::Read();
    if (SystemEventDB::count() > 0 && Log::canInfo) {
        const auto age = std::chrono::duration_cast<std::chrono::minutes>(SystemEventDB::GetTimeSinceInit());
        // An age of 1565 minutes is logged as 1 day (1565 / 1440), 2 hours (26 % 24) and 5 minutes
        // (1565 % 60).
        Log::Info(
            fmt::format("[SystemEventManager] Found [{0}] events. Age [days: {1}, hours: {2}, minutes: {3}]",
                SystemEventDB::count(), age.count() / (60 * 24), age.count() / 60 % 24, age.count() % 60));
    }
    Events::LogIn().Listen(
        *this, [this](const UserPtr&) { SendEvents(); }, 0);
    // Plays started through the session events are registered under network user 0, and the close
    // handler below must use the same key to find them.
    Events::Session::PlayContent().Listen(
        *this, [this](const PlaylistContentItemPtr& item) { PlayContent(0, item); }, 0);
    Events::Session::ContentClosed().Listen(
        *this, [this] { StopContent(0); }, 0);
    InvokeRepeating("Tick", 1.0f, 1.0f, [this] { Tick(); });
}

void SystemEventManager::PlayContent(
    int32_t networkUserId, const std::shared_ptr<PlaylistContentItem>& playlistContentItem)
{
    assert(ThreadDispatcher::IsMainThread());
    // The user's previous play is stopped before the new cost is locked, so its reservation is
    // handed back first. This happens even when the new entry is null or is turned away further
    // down.
    if (_playContentData.count(networkUserId))
        StopContent(networkUserId);
    if (!playlistContentItem)
        return;
    if (!playlistContentItem->visual()) {
        // Nothing to price or to name in an event: the entry plays unrecorded.
        if (Log::canWarning)
            Log::Warning(
                fmt::format("[SystemEventManager] Entry [{0}] has no visual item; its play is not recorded",
                    playlistContentItem->id));
        return;
    }
    std::optional<std::string> billingId;
    // The lock fills in billingId, which the play keeps for the later debit or release. If it
    // fails, no play is registered and no event is queued.
    if (!Billing::LockContentCost(*playlistContentItem, billingId)) {
        if (Log::canInfo)
            Log::Info("[SystemEventManager] The cost of content is beyond the user balance");
        return;
    }
    auto play = std::make_unique<PlayContentData>(networkUserId, *playlistContentItem, billingId);
    // The reference is taken before the move because play is null afterwards; the object itself
    // stays where it is on the heap.
    PlayContentData& registered = *play;
    _playContentData[networkUserId] = std::move(play);
    // With no free time the charge is made at once instead of at the next tick, and its event is
    // queued before the upload below.
    if (registered.freeThreshold == 0)
        registered.Pay();
    SendEvents();
}

void SystemEventManager::StopContent(int32_t networkUserId)
{
    const auto found = _playContentData.find(networkUserId);
    if (found == _playContentData.end())
        return;
    // Stop must come before the erase, which destroys the play, and before the upload, so that the
    // stop event can go with it.
    found->second->Stop();
    _playContentData.erase(found);
    SendEvents();
}

void SystemEventManager::StopContentAll()
{
    for (auto& [networkUserId, play] : _playContentData)
        play->Stop();
    _playContentData.clear();
    SendEvents();
}

void SystemEventManager::Tick()
{
    if (_playContentData.empty())
        return;
    for (auto& [networkUserId, play] : _playContentData) {
        // With a threshold of 30, a play is passed over while its duration is 29 and charged on
        // the first tick that sees 30 or more.
        if (play->paid || play->duration() < play->freeThreshold)
            continue;
        play->Pay();
        SendEvents();
    }
    SystemEventDB::Save();
}

void SystemEventManager::SendEvents()
{
    if (SystemEventDB::count() == 0 || _isSending)
        return;
    _isSending = true;
    // This snapshot is what gets uploaded and later removed. Events queued while the request runs
    // are not in it and so stay for the next upload.
    const auto sent = SystemEventDB::list();
    if (Log::canInfo)
        Log::Info(fmt::format("[SystemEventManager] Sending [{0}] events...", sent.size()));
    ContentServer::RequestPtr request;
    try {
        request = ContentServer::AddEvents(sent, /*showError=*/true);
    } catch (const std::exception& error) {
        // Nobody is signed in to carry the token: the events stay queued for the next login.
        _isSending = false;
        if (Log::canError)
            Log::Error(std::string("[SystemEventManager] The events cannot be sent [") + error.what() + "]");
        return;
    }
    ContentServerRequestExt::OnComplete(
        request, [alive = Liveness(), this, sent](bool success, const std::string&, const std::string&) {
            // Accepted events leave the queue even when the scene is gone: the server has them.
            if (success)
                SystemEventDB::Remove(sent);
            if (alive.expired())
                return;
            // Members may be touched only after the liveness check above. The follow-up runs only
            // on success: after a failure the events wait for the next login, play, charge or
            // stop, which avoids an endless chain of retries.
            _isSending = false;
            if (success)
                SendEvents();
        });
}

} // namespace podium
