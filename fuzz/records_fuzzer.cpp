// The stored records' readers on arbitrary text: the first byte picks the record ("User", "Billing",
// "ServerParams" or one usage event of "Events"), the rest is the stored JSON.

#include "FuzzSupport.h"
#include "content/accounts/Billing.h"
#include "content/model/ExactJson.h"
#include "content/accounts/ServerParams.h"
#include "content/accounts/SystemEvent.h"
#include "content/model/User.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    podium::fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view json(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        switch (data[0] % 4) {
        case 0:
            if (const auto user = podium::User::Deserialize(json))
                user->Serialize();
            break;
        case 1:
            podium::Billing::Deserialize(json);
            podium::Billing::Serialize();
            break;
        case 2:
            podium::ServerParams::Deserialize(json);
            podium::ServerParams::Serialize();
            break;
        default: {
            const auto object = podium::ExactJson::Parse(json);
            if (object.is_array()) {
                for (const auto& event : object)
                    podium::SystemEvent::FromJson(event)->Serialize();
            } else {
                podium::SystemEvent::FromJson(object)->Serialize();
            }
            break;
        }
        }
    } catch (const std::exception&) {
        // An unreadable record is a clean failure; only memory errors and crashes are findings.
    }
    return 0;
}
