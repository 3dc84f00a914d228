#pragma once

#include "content/model/Decimal.h"
#include "foundation/ContentEnums.h"
#include "foundation/Json.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace podium {

// The typed data of usage events.
struct SystemEventDataBase {
    virtual ~SystemEventDataBase() = default;
};

struct SystemEventData_ContentPlay : SystemEventDataBase {
    int32_t playlistId { 0 };
    int32_t contentId { 0 };
    int32_t viewers { 0 };
};

struct SystemEventData_ContentStop : SystemEventDataBase { };

struct SystemEventData_BalanceDecrease : SystemEventDataBase {
    Decimal amount;
};

// Exactly one member is set, the one of the event's type (none for BalanceIncrease).
struct SystemEventData {
    std::shared_ptr<SystemEventData_ContentPlay> contentPlay;
    std::shared_ptr<SystemEventData_ContentStop> contentStop;
    std::shared_ptr<SystemEventData_BalanceDecrease> balanceDecrease;
};

// One usage event for the content server: what was played, stopped or charged, when and by whom. Held
// by std::shared_ptr; the queue (SystemEventDB) compares events by identity. Main thread only.
class SystemEvent {
public:
    using Ptr = std::shared_ptr<SystemEvent>;

    // The reader's constructor: version 1 and empty data; the JSON gives the rest.
    SystemEvent() = default;
    // A new event now, by the signed-in user (0 without one), following `sourceEvent` when given.
    SystemEvent(SystemEventType type, const SystemEvent* sourceEvent);

    int32_t version { 1 };
    std::optional<std::string> time; // local time of creation, ISO 8601 with seven fractional digits
    SystemEventType type { SystemEventType::ContentPlay };
    int32_t userId { 0 };
    std::optional<std::string> uid;
    std::optional<std::string> sourceUid;

    SystemEventData_ContentPlay* dataContentPlay() const { return _data.contentPlay.get(); }
    SystemEventData_ContentStop* dataContentStop() const { return _data.contentStop.get(); }
    SystemEventData_BalanceDecrease* dataBalanceDecrease() const { return _data.balanceDecrease.get(); }

    // Compact JSON; an amount is written with its exact digits.
    std::string Serialize() const;
    Json ToJson() const;
    // From a value read by ExactJson; throws for a value that is not an event object.
    static Ptr FromJson(const Json& object);

private:
    SystemEventData _data;
};

// One participant's quiz result, and the body of "quiz-results".
struct QuizResult {
    std::optional<std::string> deviceId;
    std::optional<std::string> tempName;
    int32_t correctsNum { 0 };
    int32_t time { 0 };
    int32_t rank { 0 };

    Json ToJson() const;
};

struct QuizResults {
    int32_t quizId { 0 };
    int32_t userId { 0 };
    std::optional<std::vector<QuizResult>> results;

    std::string Serialize() const;
};

} // namespace podium
