#pragma once

#include "foundation/Log.h"
#include "link/NetMessageSystem.h"

#include <optional>
#include <string>

namespace podium {

// The envelope of an outgoing message; none, with an Error line under the sender's tag, for a
// message that cannot be written (a mode outside its enumeration). Any thread.
inline std::optional<std::string> SerializeOrLog(
    const NetMessageSystem::INetMessage& message, const char* tag)
{
    try {
        return NetMessageSystem::NetMessageWrapper::Serialize(message);
    } catch (const NetMessageSystem::NetMessageError& failure) {
        if (Log::canError)
            Log::Error(
                std::string("[") + tag + "] [" + message.TypeName() + "] not sent [" + failure.what() + "]");
        return std::nullopt;
    }
}

} // namespace podium
