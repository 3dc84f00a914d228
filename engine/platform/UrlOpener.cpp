/*
 * Keeps the requested links and the haptic state in one function-local static that both classes
 * share. Each class's ResetForTesting restores only its own fields, so a test that uses both must
 * call both.
 */
#include "engine/platform/UrlOpener.h"

#include "engine/core/LogSink.h"

#include <cstdint>

namespace engine {

namespace {

struct ServicesState {
    std::vector<std::string> openedUrls;
    bool hapticsEnabled { true };
    int32_t lightImpacts { 0 };
};

ServicesState& State()
{
    static ServicesState state;
    return state;
}

} // namespace

void UrlOpener::OpenUrl(std::string_view url)
{
    LogSink::Info("[Platform] OpenUrl [" + std::string(url) + "]");
    State().openedUrls.emplace_back(url);
}

// The reference is to the live list: later OpenUrl calls grow it and ResetForTesting empties it
// under the caller.
const std::vector<std::string>& UrlOpener::openedUrls()
{
    return State().openedUrls;
}

void UrlOpener::ResetForTesting()
{
    State().openedUrls.clear();
}

void Haptics::setEnabled(bool enabled)
{
    State().hapticsEnabled = enabled;
}

bool Haptics::enabled()
{
    return State().hapticsEnabled;
}

void Haptics::LightImpact()
{
    if (State().hapticsEnabled)
        ++State().lightImpacts;
}

int32_t Haptics::lightImpactCount()
{
    return State().lightImpacts;
}

void Haptics::ResetForTesting()
{
    State().hapticsEnabled = true;
    State().lightImpacts = 0;
}

} // namespace engine
