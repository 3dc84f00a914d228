/*
 * Creates usage events and converts them to and from JSON, and writes quiz results for the server.
 * A new event receives a payload object chosen by its type, which the caller then fills through
 * the data accessors. ToJson and FromJson go by which payload is present, not by the type, and
 * serve the stored queue as well as single events. Amounts pass through ExactJson instead of the
 * plain dump so that their digits survive.
 */
#include "content/accounts/SystemEvent.h"

#include "content/model/ExactJson.h"
#include "content/accounts/Guid.h"
#include "content/model/User.h"
#include "foundation/Globals.h"
#include "foundation/Helpers.h"

#include <stdexcept>

namespace podium {

SystemEvent::SystemEvent(SystemEventType type, const SystemEvent* sourceEvent)
    : time(Helpers::TimestampTimeZone())
    , type(type)
    , userId(Globals::user ? Globals::user->id : 0)
    , uid(Guid::NewGuid())
{
    // Only the uid is copied, so the source event need not outlive this one; a source without a
    // uid leaves sourceUid empty.
    if (sourceEvent)
        sourceUid = sourceEvent->uid;
    // The payload starts at its default values. A type without a case here gets none, and the
    // three data accessors then return null.
    switch (type) {
    case SystemEventType::ContentPlay:
        _data.contentPlay = std::make_shared<SystemEventData_ContentPlay>();
        break;
    case SystemEventType::ContentStop:
        _data.contentStop = std::make_shared<SystemEventData_ContentStop>();
        break;
    case SystemEventType::BalanceDecrease:
        _data.balanceDecrease = std::make_shared<SystemEventData_BalanceDecrease>();
        break;
    default:
        break;
    }
}

Json SystemEvent::ToJson() const
{
    Json object = Json::object();
    object["version"] = version;
    // An absent time, uid or source uid is left out of the object, unlike the absent values of
    // QuizResult, which are written explicitly.
    if (time)
        object["time"] = *time;
    object["type"] = static_cast<int32_t>(type);
    object["user_id"] = userId;
    if (uid)
        object["uid"] = *uid;
    if (sourceUid)
        object["source_uid"] = *sourceUid;
    // The data object is written even when it is empty. A play of content 7 from playlist 3 for 2
    // viewers puts one member into it, contentPlay, with playlist_id 3, content_id 7 and viewers
    // 2.
    Json data = Json::object();
    if (_data.contentPlay) {
        data["contentPlay"] = Json { { "playlist_id", _data.contentPlay->playlistId },
            { "content_id", _data.contentPlay->contentId }, { "viewers", _data.contentPlay->viewers } };
    }
    // A stop has no values of its own; the empty object alone tells FromJson to recreate the
    // payload.
    if (_data.contentStop)
        data["contentStop"] = Json::object();
    if (_data.balanceDecrease)
        data["balanceDecrease"] = Json { { "amount", _data.balanceDecrease->amount.ToJson() } };
    object["data"] = std::move(data);
    return object;
}

std::string SystemEvent::Serialize() const
{
    return ExactJson::Dump(ToJson());
}

SystemEvent::Ptr SystemEvent::FromJson(const Json& object)
{
    if (!object.is_object())
        throw std::invalid_argument(std::string("An event is a JSON ") + object.type_name());
    // The default constructor makes no uid and takes no time, so a stored event keeps the identity
    // it was created with instead of getting a new one.
    auto event = std::make_shared<SystemEvent>();
    ReadMember(object, "version", event->version);
    ReadMember(object, "time", event->time);
    ReadMember(object, "type", event->type);
    ReadMember(object, "user_id", event->userId);
    ReadMember(object, "uid", event->uid);
    ReadMember(object, "source_uid", event->sourceUid);
    // Missing data is accepted: the event is returned without a payload, so users of the accessors
    // must expect null.
    const auto data = object.find("data");
    if (data == object.end() || !data->is_object())
        return event;
    if (const auto play = data->find("contentPlay"); play != data->end() && play->is_object()) {
        event->_data.contentPlay = std::make_shared<SystemEventData_ContentPlay>();
        ReadMember(*play, "playlist_id", event->_data.contentPlay->playlistId);
        ReadMember(*play, "content_id", event->_data.contentPlay->contentId);
        ReadMember(*play, "viewers", event->_data.contentPlay->viewers);
    }
    if (const auto stop = data->find("contentStop"); stop != data->end() && stop->is_object())
        event->_data.contentStop = std::make_shared<SystemEventData_ContentStop>();
    if (const auto charge = data->find("balanceDecrease"); charge != data->end() && charge->is_object()) {
        event->_data.balanceDecrease = std::make_shared<SystemEventData_BalanceDecrease>();
        // A missing or null amount leaves the Decimal at its default value and does not reject the
        // event.
        if (const auto amount = charge->find("amount"); amount != charge->end() && !amount->is_null())
            event->_data.balanceDecrease->amount = Decimal::FromJson(*amount);
    }
    return event;
}

Json QuizResult::ToJson() const
{
    Json object = Json::object();
    // The namespace is needed because inside this member the plain name finds QuizResult::ToJson,
    // which takes no argument.
    object["device_id"] = podium::ToJson(deviceId);
    object["temp_name"] = podium::ToJson(tempName);
    object["corrects_num"] = correctsNum;
    object["time"] = time;
    object["rank"] = rank;
    return object;
}

std::string QuizResults::Serialize() const
{
    Json object = Json::object();
    object["quiz_id"] = quizId;
    object["user_id"] = userId;
    // No list and an empty list stay distinct: the first is written as null, the second as [].
    if (results) {
        Json list = Json::array();
        for (const auto& result : *results)
            list.push_back(result.ToJson());
        object["results"] = std::move(list);
    } else {
        object["results"] = nullptr;
    }
    return object.dump();
}

} // namespace podium
