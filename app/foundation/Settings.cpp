/*
 * Resolves the server address, language and link addresses from stored preferences and environment
 * variables. The server address is tried in a fixed order: the stored text, then the environment
 * value if it passes IsValidServerUrl, then the built-in one. That check and IsDottedIpv4 parse
 * the text by hand and just answer yes or no; the callers here log what they refuse and carry on.
 */
#include "foundation/Settings.h"

#include "engine/prefs/Prefs.h"
#include "foundation/Log.h"
#include "foundation/ThreadDispatcher.h"

#include <algorithm>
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
    // Read from the environment on each call, not cached, so a refused value can log its warning
    // more than once.
    if (const char* fromEnvironment = std::getenv(ServerUrlVariable)) {
        if (IsValidServerUrl(fromEnvironment))
            return fromEnvironment;
        if (Log::canWarning)
            Log::Warning(std::string("[Settings] ") + ServerUrlVariable
                + " is neither an https address nor an http one on this machine, without a trailing slash; "
                  "the"
                  " built-in default is used");
    }
    return PODIUM_DEFAULT_SERVER_URL;
}

namespace {

// A host (with an optional port) on this machine: 127.x.x.x, localhost or [::1].
bool IsLoopbackHost(std::string_view hostAndPort)
{
    std::string_view host = hostAndPort;
    // The bracketed form is matched before the cut at the first colon, which would leave just "["
    // of it. Index 5 is the character after the bracket, so "[::1]:8080" passes and "[::1]x" does
    // not.
    if (host.starts_with("[::1]"))
        return host.size() == 5 || host[5] == ':';
    if (const size_t colon = host.find(':'); colon != std::string_view::npos)
        host = host.substr(0, colon);
    if (host == "localhost")
        return true;
    if (!host.starts_with("127."))
        return false;
    int dots = 0;
    // Digits and dots only, so a name such as "127.example" is refused at its first letter.
    for (char character : host) {
        if (character == '.')
            ++dots;
        else if (character < '0' || character > '9')
            return false;
    }
    return dots == 3 && !host.ends_with('.') && host.find("..") == std::string_view::npos;
}

} // namespace

std::optional<std::vector<std::string>> Settings::linkAddresses()
{
    const char* text = std::getenv(LinkAddressesVariable);
    if (!text || !*text)
        return std::nullopt;
    std::vector<std::string> addresses;
    std::string_view rest(text);
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        std::string_view entry = rest.substr(0, comma);
        // Without a further comma the rest becomes empty and the loop ends; npos + 1 would wrap to
        // 0 and give the same text again forever.
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        while (!entry.empty() && entry.front() == ' ')
            entry.remove_prefix(1);
        while (!entry.empty() && entry.back() == ' ')
            entry.remove_suffix(1);
        if (entry.empty())
            continue;
        if (IsDottedIpv4(entry)) {
            // The check above admits one spelling of each address, so comparing the texts is
            // enough to find duplicates.
            if (std::find(addresses.begin(), addresses.end(), entry) == addresses.end())
                addresses.emplace_back(entry);
            continue;
        }
        if (Log::canWarning)
            Log::Warning(std::string("[Settings] ") + LinkAddressesVariable + " entry [" + std::string(entry)
                + "] is not a dotted IPv4 address; left out");
    }
    return addresses;
}

bool Settings::IsDottedIpv4(std::string_view text)
{
    int parts = 0;
    size_t position = 0;
    while (parts < 4) {
        size_t digits = 0;
        int value = 0;
        // Stops after a fourth digit: "1234" is then refused by its digit count, and value stays
        // at or below 9999 however long the text is.
        while (position < text.size() && text[position] >= '0' && text[position] <= '9' && digits < 4) {
            value = value * 10 + (text[position] - '0');
            ++position;
            ++digits;
        }
        // One to three digits, at most 255, and no leading zero (which some readers take as octal).
        if (digits == 0 || digits > 3 || value > 255 || (digits > 1 && text[position - digits] == '0'))
            return false;
        ++parts;
        // The fourth part takes no dot, so "1.2.3.4." stops at position 7 of 8 and fails the
        // length check at the end.
        if (parts == 4)
            break;
        if (position >= text.size() || text[position] != '.')
            return false;
        ++position;
    }
    return position == text.size();
}

bool Settings::IsValidServerUrl(std::string_view url)
{
    constexpr std::string_view secure = "https://";
    constexpr std::string_view plain = "http://";
    const bool isSecure = url.starts_with(secure);
    if ((!isSecure && !url.starts_with(plain)) || url.ends_with('/'))
        return false;
    const std::string_view rest = url.substr(isSecure ? secure.size() : plain.size());
    const size_t hostEnd = rest.find_first_of("/?#");
    const std::string_view host = rest.substr(0, hostEnd);
    if (host.empty())
        return false;
    // Plain HTTP only to a server on this machine (a local test or demo server): nothing leaves it.
    if (!isSecure && !IsLoopbackHost(host))
        return false;
    for (char character : url) {
        // Through unsigned char, since where char is signed a UTF-8 byte above 0x7f would be
        // negative and be refused as a control character.
        const auto byte = static_cast<unsigned char>(character);
        if (byte <= 0x20 || byte == 0x7f)
            return false;
    }
    // A query or fragment would be cut into by the paths appended to the base URL.
    return hostEnd == std::string_view::npos || rest[hostEnd] == '/';
}

void Settings::ResetForTesting()
{
    // These repeat the initial values in the header; a changed default has to be changed in both
    // places.
    isOperator = false;
    videoQuality = VideoQuality::Low;
    imageMaxSize = 4096;
    imageContentAutoNextDuration = 17;
    serverUrlLocal.reset();
}

} // namespace podium
