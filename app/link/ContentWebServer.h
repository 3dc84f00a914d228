#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace podium {

// A small HTTP server for the files of the app's data directory, with one byte range per request so
// that a media player on another device can seek: 200 for a whole file, 206 for a range, 404 for a
// missing file or a path that leads outside the directory, 500 when serving fails. Nothing in the app
// starts it.
//
// Static. Start and Stop on one thread (the main thread); requests are served on a few threads of
// its own, several at once; Stop cuts running transfers short and joins those threads. A process that
// exits while it runs stops it on the way out. When descriptors run out it waits before accepting
// again, and it closes connections that stay idle (DefaultIdleTimeout).
class ContentWebServer {
public:
    // Nothing when already running. Listens on every address of the device (port 0 picks a free
    // one); returns false when it cannot listen, which is logged.
    static bool Start(int32_t port);
    static void Stop();

    static bool isRunning();
    // The port being served (the chosen one after Start(0)).
    static int32_t port();

    // The file a request path names: the path is percent-decoded, must hold no NUL, and must resolve
    // (symbolic links followed) to a regular file strictly inside the root, compared by path component.
    static std::optional<std::filesystem::path> ResolveFile(
        const std::filesystem::path& root, std::string_view requestPath);

    // The path part of a request URL: what follows the first ":" + port, leading "/" removed; none
    // without the port text.
    static std::optional<std::string> RequestPath(std::string_view url, int32_t port);

    struct ByteRange {
        int64_t start;
        int64_t end; // included
    };
    // The range a "Range" header asks for, when it is one this server serves; none means the whole file.
    static std::optional<ByteRange> ParseRange(std::string_view header, int64_t length);

    // A connection that sends no request, or takes none of the answer's bytes, for this long is closed.
    static constexpr std::chrono::milliseconds DefaultIdleTimeout { 30'000 };

    static void SetBindAddressForTesting(std::string address);
    static void SetIdleTimeoutForTesting(std::chrono::milliseconds timeout);
    static void ResetForTesting();

private:
    // Stop without its line; true when the server was running.
    static bool StopServer();
};

} // namespace podium
