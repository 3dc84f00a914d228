/*
 * Keeps the server's parameters in one static instance and moves them between the server, the
 * encrypted store and the getters. LoadFromServer hands the answer to TakeServerAnswer, which
 * parses it with Deserialize and then stores the text that Serialize makes of the new instance.
 * StorageRead goes through the same Deserialize, so both sources obey the same rules. A getter
 * called before either of them creates an instance with default values.
 */
#include "content/accounts/ServerParams.h"

#include "content/accounts/StoredRecord.h"
#include "content/server/ContentServer.h"
#include "content/server/ContentServerRequestExt.h"
#include "foundation/Json.h"

#include <stdexcept>

namespace podium {

int32_t ServerParams::consoleOfflineTime()
{
    return instance()._consoleOfflineTime;
}

// The reference points into the current instance, which the next load or read destroys; do not
// hold it across one.
const std::vector<ServerParams::ContentFreeThreshold>& ServerParams::contentFreeThresholds()
{
    return instance()._contentFreeThresholds;
}

int32_t ServerParams::GetContentFreeThreshold(ContentType contentType)
{
    // The first match ends the search: with two entries of one type, 30 and then 60 seconds, the
    // answer is 30.
    for (const auto& threshold : instance()._contentFreeThresholds) {
        if (threshold.type == contentType)
            return threshold.time;
    }
    return 0;
}

void ServerParams::LoadFromServer()
{
    ContentServerRequestExt::OnComplete(
        ContentServer::GetParams(), [](bool success, const std::string&, const std::string& data) {
            TakeServerAnswer(success, data, "parameters");
        });
}

std::string ServerParams::Serialize()
{
    const ServerParams& params = instance();
    Json object = Json::object();
    object["console_offline_time"] = params._consoleOfflineTime;
    Json thresholds = Json::array();
    for (const auto& threshold : params._contentFreeThresholds)
        thresholds.push_back(
            Json { { "type", static_cast<int32_t>(threshold.type) }, { "time", threshold.time } });
    object["content_free_thresholds"] = std::move(thresholds);
    return object.dump();
}

void ServerParams::Deserialize(std::string_view json)
{
    const Json object = Json::parse(json);
    if (!object.is_object())
        throw std::invalid_argument(std::string("The parameters are a JSON ") + object.type_name());
    // Filled aside and installed by the last statement, so an exception on the way leaves the old
    // parameters in force.
    auto params = std::make_unique<ServerParams>();
    ReadMember(object, "console_offline_time", params->_consoleOfflineTime);
    if (const auto found = object.find("content_free_thresholds");
        found != object.end() && !found->is_null()) {
        if (!found->is_array())
            throw std::invalid_argument("\"content_free_thresholds\" is not a list");
        for (const auto& entry : *found) {
            // A null entry is skipped, whereas a list that is not an array rejects the whole text.
            if (entry.is_null())
                continue;
            ContentFreeThreshold threshold;
            ReadMember(entry, "type", threshold.type);
            ReadMember(entry, "time", threshold.time);
            params->_contentFreeThresholds.push_back(threshold);
        }
    }
    _instance = std::move(params);
}

bool ServerParams::StorageRead()
{
    return ReadStoredOrEmpty();
}

void ServerParams::ResetForTesting()
{
    _instance.reset();
}

} // namespace podium
