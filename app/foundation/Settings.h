#pragma once

#include "foundation/ContentEnums.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace podium {

// The app's settings: the content server's base URL and the interface language, both kept in the
// engine's preferences, and the fixed values of playback. Main thread only; no lock.
class Settings {
public:
    // The stored preference "serverUrl"; when it is absent, the default base URL (defaultServerUrl()).
    // A stored empty text is returned as it is: the user cleared the address on purpose.
    static std::string serverUrl();
    // Stores the value under "serverUrl" and saves the preferences at once.
    static void setServerUrl(std::string_view value);

    // The stored preference "language", or the empty text.
    static std::string language();
    static void setLanguage(std::string_view value);

    // The base URL used until the user stores one: the environment variable PODIUM_SERVER_URL when it
    // holds a valid address, else the build setting PODIUM_DEFAULT_SERVER_URL. The build setting has a
    // placeholder that names no real host, so a build nobody configured cannot reach a stranger's server.
    static std::string defaultServerUrl();
    // The addresses the presenter's link listens on and announces itself on, from the environment
    // variable PODIUM_LINK_ADDRESSES: dotted IPv4 addresses separated by commas ("127.0.0.1" keeps the
    // link on this machine). None when the variable is unset or empty: the link then listens on every
    // address and announces each network interface that is up. Entries that are not dotted IPv4
    // addresses are left out with a Warning; a variable with no usable entry gives an empty list, so
    // the link neither listens nor announces rather than fall back to every network.
    static std::optional<std::vector<std::string>> linkAddresses();
    static constexpr const char* LinkAddressesVariable = "PODIUM_LINK_ADDRESSES";
    // True for the canonical dotted text of an IPv4 address ("127.0.0.1"), nothing before or after it.
    static bool IsDottedIpv4(std::string_view text);

    // A secure web address without a trailing slash: "https://" + a host (and optional port and path);
    // or "http://" to a loopback host (127.x.x.x, localhost, [::1]), as the local demo server serves.
    static bool IsValidServerUrl(std::string_view url);

    // When set, a video item lists the files of every stream, not just the one it plays.
    static inline bool isOperator { false };
    // The highest stream quality a video item plays.
    static inline VideoQuality videoQuality { VideoQuality::Low };
    // The largest side, in pixels, an image is decoded to.
    static inline int32_t imageMaxSize { 4096 };
    // Seconds an image entry without sound stays before the next entry plays.
    static inline int32_t imageContentAutoNextDuration { 17 };
    // Unused: nothing reads or writes it.
    static inline std::optional<std::string> serverUrlLocal;

    // Bytes of the enciphered leading chunk of the older content file format.
    static constexpr int32_t CHUNK_CRYPT_SIZE = 2000;
    static constexpr int32_t USER_CODE_LENGTH_PRIVATE = 6;
    static constexpr int32_t USER_CODE_LENGTH_PUBLIC = 4;
    // The value of the request field "app".
    static constexpr const char* APP_ID = "ZADUVU_VIEWER";

    static constexpr const char* ServerUrlKey = "serverUrl";
    static constexpr const char* LanguageKey = "language";

    // Puts the fields back to their start values (the preferences are the store's own business).
    static void ResetForTesting();
};

} // namespace podium
