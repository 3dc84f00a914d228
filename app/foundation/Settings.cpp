#include "foundation/Settings.h"

#include "engine/prefs/Prefs.h"
#include "foundation/Log.h"
#include "foundation/ThreadDispatcher.h"

#include <cassert>
#include <cstdlib>

#ifndef PODIUM_DEFAULT_SERVER_URL
#error "PODIUM_DEFAULT_SERVER_URL must come from the build (app/foundation/CMakeLists.txt)"
#endif

namespace podium {

namespace {

constexpr const char* ServerUrlVariable = "PODIUM_SERVER_URL";

} // namespace

std::string Settings::serverUrl()
{
    assert(ThreadDispatcher::IsMainThread());
    if (auto stored = engine::Prefs::TryGetString(ServerUrlKey))
        return *stored;
    return defaultServerUrl();
}

void Settings::setServerUrl(std::string_view value)
{
    assert(ThreadDispatcher::IsMainThread());
    engine::Prefs::SetString(ServerUrlKey, value);
    engine::Prefs::Save();
}

std::string Settings::language()
{
    assert(ThreadDispatcher::IsMainThread());
    return engine::Prefs::GetString(LanguageKey, "");
}

void Settings::setLanguage(std::string_view value)
{
    assert(ThreadDispatcher::IsMainThread());
    engine::Prefs::SetString(LanguageKey, value);
    engine::Prefs::Save();
}

std::string Settings::defaultServerUrl()
{
    if (const char* fromEnvironment = std::getenv(ServerUrlVariable)) {
        if (IsValidServerUrl(fromEnvironment))
            return fromEnvironment;
        if (Log::canWarning)
            Log::Warning(std::string("[Settings] ") + ServerUrlVariable
                + " is not an https address without a trailing slash; the built-in default is used");
    }
    return PODIUM_DEFAULT_SERVER_URL;
}

bool Settings::IsValidServerUrl(std::string_view url)
{
    constexpr std::string_view scheme = "https://";
    if (!url.starts_with(scheme) || url.ends_with('/'))
        return false;
    const std::string_view rest = url.substr(scheme.size());
    const size_t hostEnd = rest.find_first_of("/?#");
    const std::string_view host = rest.substr(0, hostEnd);
    if (host.empty())
        return false;
    for (char character : url) {
        const auto byte = static_cast<unsigned char>(character);
        if (byte <= 0x20 || byte == 0x7f)
            return false;
    }
    // A query or fragment would be cut into by the paths appended to the base URL.
    return hostEnd == std::string_view::npos || rest[hostEnd] == '/';
}

void Settings::ResetForTesting()
{
    isOperator = false;
    videoQuality = VideoQuality::Low;
    imageMaxSize = 4096;
    imageContentAutoNextDuration = 17;
    serverUrlLocal.reset();
}

} // namespace podium
