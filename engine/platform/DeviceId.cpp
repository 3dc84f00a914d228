/*
 * Produces the install's id on the first request and caches it for the rest of the process. Get
 * prefers an id derived from the machine id file and falls back to a random one kept in Prefs when
 * that file holds no usable id. Either way the result is 32 hex digits.
 */
#include "engine/platform/DeviceId.h"

#include "engine/core/LogSink.h"
#include "engine/platform/App.h"
#include "engine/prefs/Digest.h"
#include "engine/prefs/Prefs.h"

#include <fstream>
#include <optional>

namespace engine {

namespace {

constexpr size_t IdBytes = 16;

struct DeviceIdState {
    std::filesystem::path machineIdPath { "/etc/machine-id" };
    std::optional<std::string> cached;
};

DeviceIdState& State()
{
    static DeviceIdState state;
    return state;
}

// Upper-case digits are refused as well as a wrong length.
bool IsHexId(std::string_view text, size_t digits)
{
    if (text.size() != digits)
        return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// The machine id when the file holds a real one; an empty or "uninitialized" file (an image that
// has not booted yet) counts as none, or every such machine would share one id.
std::optional<std::string> ReadMachineId(const std::filesystem::path& path)
{
    std::ifstream stream(path);
    if (!stream)
        return std::nullopt;
    std::string line;
    // Only the first line counts. getline removes the newline but leaves a carriage return, which
    // would fail the length check.
    std::getline(stream, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    if (!IsHexId(line, 32))
        return std::nullopt;
    return line;
}

std::string StoredRandomId()
{
    // A stored value of the wrong form is treated as absent and overwritten below. 16 bytes make
    // 32 digits.
    if (auto stored = Prefs::TryGetString(DeviceId::PrefsKey); stored && IsHexId(*stored, IdBytes * 2))
        return *stored;
    const auto id = Digest::ToHex(Digest::RandomBytes(IdBytes));
    Prefs::SetString(DeviceId::PrefsKey, id);
    if (!Prefs::SaveKey(DeviceId::PrefsKey))
        LogSink::Warning("[DeviceId] The new device id could not be saved; it will change on the next run");
    return id;
}

} // namespace

std::string DeviceId::FromMachineId(std::string_view machineId, std::string_view appIdentifier)
{
    // The app identifier is the key and the machine id the message; swapping them would change
    // every derived id.
    const auto mac = Digest::HmacSha256(appIdentifier, machineId);
    return Digest::ToHex(std::span(mac.data(), IdBytes));
}

std::string DeviceId::Get()
{
    auto& state = State();
    if (state.cached)
        return *state.cached;
    if (auto machineId = ReadMachineId(state.machineIdPath))
        state.cached = FromMachineId(*machineId, App::identifier());
    else
        state.cached = StoredRandomId();
    return *state.cached;
}

void DeviceId::SetMachineIdPathForTesting(std::filesystem::path path)
{
    State().machineIdPath = std::move(path);
    // Without dropping the cached id, Get would never read the new path.
    State().cached.reset();
}

void DeviceId::ResetForTesting()
{
    State() = DeviceIdState {};
}

} // namespace engine
