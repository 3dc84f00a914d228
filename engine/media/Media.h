#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {

class MediaPlayer;

// Where players come from. The active back end installs a factory (the FFmpeg one on the desktop);
// the factory belongs to the live Engine and goes with it. Without one, players come from the fallback
// factory: a test program's scripted fakes (engine/testing), or else players that play nothing and
// report every accepted Open as a LoadFailed error. Main thread only.
class Media {
public:
    using PlayerFactory = std::function<std::unique_ptr<MediaPlayer>(const std::string& name)>;

    // The app makes two, "video" and "audio", and owns them. Never null on the main thread.
    static std::unique_ptr<MediaPlayer> CreatePlayer(const std::string& name);

    // Null goes back to the fallback.
    static void SetPlayerFactory(PlayerFactory factory);
    static bool hasPlayerFactory();
    // For every engine of the process; null goes back to the players that play nothing.
    static void SetFallbackFactory(PlayerFactory factory);
};

} // namespace engine
