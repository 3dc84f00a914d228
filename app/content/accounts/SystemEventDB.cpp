/*
 * Queues usage events in memory and mirrors the queue into the encrypted store after each change.
 * Add appends an event; a sender takes a copy from list() and passes the accepted events to
 * Remove. The batch time runs alongside: it starts with the first event of an empty queue,
 * restarts when some events are removed and is cleared with the last one. Read swaps in the stored
 * queue, so it belongs before the first Add of a run; events added earlier would be dropped from
 * memory.
 */
#include "content/accounts/SystemEventDB.h"

#include "content/accounts/DateTimeText.h"
#include "content/accounts/StoredRecord.h"
#include "content/model/ExactJson.h"
#include "engine/prefs/SecurePrefs.h"
#include "foundation/Log.h"

#include <algorithm>
#include <stdexcept>

namespace podium {

namespace {

// Gives no time for a missing or non-text value and for the year-1 date. Any other text that does
// not parse throws, which makes the whole record unreadable. A time without an offset is taken
// with offset 0.
std::optional<engine::LocalTime> ReadInitTime(const Json& object)
{
    const auto found = object.find("initTime");
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    const std::string& text = found->get_ref<const std::string&>();
    // The year-1 date stands for "no batch".
    if (text.rfind("0001-01-01", 0) == 0)
        return std::nullopt;
    const auto parsed = DateTimeText::Parse(text);
    if (!parsed)
        throw std::invalid_argument("\"initTime\" is not a date and time");
    return engine::LocalTime { parsed->wallSinceEpoch, parsed->offset.value_or(std::chrono::seconds(0)) };
}

} // namespace

SystemEventDB& SystemEventDB::instance()
{
    if (!_instance)
        _instance = std::make_unique<SystemEventDB>();
    return *_instance;
}

size_t SystemEventDB::count()
{
    return instance()._events.size();
}

std::vector<SystemEvent::Ptr> SystemEventDB::list()
{
    return instance()._events;
}

std::optional<engine::LocalTime> SystemEventDB::initTime()
{
    return instance()._initTime;
}

void SystemEventDB::Add(const SystemEvent::Ptr& statisticEvent)
{
    if (!statisticEvent)
        return;
    SystemEventDB& queue = instance();
    // Tested before the event is appended, so only the first event of a batch sets the clock;
    // later ones leave it running.
    if (queue._events.empty())
        queue._initTime = DateTimeText::LocalNow();
    queue._events.push_back(statisticEvent);
    Save();
}

std::string SystemEventDB::Serialize()
{
    const SystemEventDB& queue = instance();
    Json object = Json::object();
    // ZeroDate fills the place of an unset time, so the member is present in either case.
    object["initTime"]
        = queue._initTime ? DateTimeText::FormatLocal(*queue._initTime) : DateTimeText::ZeroDate;
    Json events = Json::array();
    for (const auto& event : queue._events)
        events.push_back(event->ToJson());
    object["events"] = std::move(events);
    return ExactJson::Dump(object);
}

void SystemEventDB::Save()
{
    // After a failed write the events stay in memory, and the next change tries to store the full
    // queue again.
    if (!engine::SecurePrefs::SetString(KEY, Serialize()) && Log::canError)
        Log::Error(
            "[SystemEventDB] The event queue could not be stored [" + std::to_string(count()) + " events]");
}

void SystemEventDB::Remove(const std::vector<SystemEvent::Ptr>& events)
{
    SystemEventDB& queue = instance();
    const size_t before = queue._events.size();
    // Pointers are compared, not contents: the objects must come from list() or from the Add call.
    // An event parsed anew with the same uid would not match.
    std::erase_if(queue._events, [&events](const SystemEvent::Ptr& queued) {
        return std::find(events.begin(), events.end(), queued) != events.end();
    });
    // Nothing matched, so neither the batch clock nor the stored copy is touched.
    if (queue._events.size() == before)
        return;
    // With 5 events queued and 3 removed, the remaining 2 form a new batch that starts now.
    if (!queue._events.empty()) {
        queue._initTime = DateTimeText::LocalNow();
        Save();
        return;
    }
    queue._initTime.reset();
    engine::SecurePrefs::DeleteKey(KEY);
}

void SystemEventDB::Read()
{
    // Filled aside, because the callback may throw halfway through the list.
    auto queue = std::make_unique<SystemEventDB>();
    // Its charge events must reach the server some day: an unreadable record is moved aside whole, and
    // while that fails the store refuses every save of the key, so no new queue replaces it.
    const bool read = ReadStoredRecord("SystemEventDB", KEY, [&](std::string_view stored) {
        const Json object = ExactJson::Parse(stored);
        if (!object.is_object())
            throw std::invalid_argument(std::string("the queue is a JSON ") + object.type_name());
        queue->_initTime = ReadInitTime(object);
        if (const auto events = object.find("events"); events != object.end() && !events->is_null()) {
            if (!events->is_array())
                throw std::invalid_argument("\"events\" is not a list");
            for (const auto& event : *events) {
                if (!event.is_null())
                    queue->_events.push_back(SystemEvent::FromJson(event));
            }
        }
        // Without a batch time GetTimeSinceInit would keep returning zero for these events, so
        // their clock starts at the moment of reading.
        if (!queue->_events.empty() && !queue->_initTime)
            queue->_initTime = DateTimeText::LocalNow();
    });
    // The failed attempt may have left some events in the local queue; a fresh one drops them.
    if (!read)
        queue = std::make_unique<SystemEventDB>();
    _instance = std::move(queue);
}

engine::Ticks SystemEventDB::GetTimeSinceInit()
{
    const SystemEventDB& queue = instance();
    if (queue._events.empty() || !queue._initTime)
        return engine::Ticks(0);
    // Local time minus its offset is UTC: a batch begun at 15:00 with offset +3 h started at 12:00
    // UTC, so at 12:10 UTC the result is 10 minutes.
    const engine::Ticks start = queue._initTime->sinceEpoch
        - std::chrono::duration_cast<engine::Ticks>(queue._initTime->utcOffset);
    return DateTimeText::UtcNowTicks() - start;
}

void SystemEventDB::ResetForTesting()
{
    _instance.reset();
}

} // namespace podium
