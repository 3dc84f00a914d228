#pragma once

#include "content/accounts/StoredRecord.h"
#include "foundation/ContentEnums.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace podium {

// The parameters the content server sends with "get-params", above all the free play time per kind of
// content after which usage accounting charges a paid entry. One instance in a static field, replaced
// wholesale by each answer; a failed load leaves an empty one (every kind free for 0 seconds). Main
// thread only; no lock.
class ServerParams : public StoredInstance<ServerParams> {
public:
    static constexpr const char* STORAGE_KEY = "ServerParams";

    struct ContentFreeThreshold {
        ContentType type { ContentType::Image };
        int32_t time { 0 }; // seconds; 0 charges as soon as the entry starts
    };

    static int32_t consoleOfflineTime();
    static const std::vector<ContentFreeThreshold>& contentFreeThresholds();
    // The time of the first entry of that type; 0 when none matches.
    static int32_t GetContentFreeThreshold(ContentType contentType);

    // Posts "get-params"; the answer replaces the parameters and is stored, a failure empties them.
    static void LoadFromServer();

    static std::string Serialize();
    // Replaces the parameters; throws for text that is not a parameters object, keeping the old ones.
    static void Deserialize(std::string_view json);

    // Replaces the parameters from the stored copy under "ServerParams", or with empty ones; true when a
    // readable copy existed.
    static bool StorageRead();

    static void ResetForTesting();

private:
    int32_t _consoleOfflineTime { 0 };
    std::vector<ContentFreeThreshold> _contentFreeThresholds;
};

} // namespace podium
